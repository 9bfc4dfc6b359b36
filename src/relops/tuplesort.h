// relops/tuplesort.h: module TupleSort, the stable sorts of tuple-position lists that the
// relational operations use, with each tuple's sort key carried beside its position.
//
// The order is exactly that of successive stable pigeon-hole passes (least significant column
// first): ascending name numbers, equal keys in their earlier order. The work is a
// least-significant-digit radix sort on 64-bit keys of two name numbers, so the merges and
// joins that follow read the keys in sequence instead of fetching every tuple's columns from
// the table at random. Work space: DBSortTemp1 and the module's own key buffer.
#pragma once
#include <cstdint>
#include <vector>

#include "factbase/interrupt.h"
#include "factbase/nametab.h"

namespace TupleSort {
void init();

// The key of a tuple: hi << 32 | lo, for two of its columns.
inline uint64_t key(NameNum hi, NameNum lo) {
  return static_cast<uint64_t>(hi) << 32 | static_cast<uint32_t>(lo);
}
inline NameNum high(uint64_t k) { return static_cast<NameNum>(k >> 32); }
inline NameNum low(uint64_t k) { return static_cast<NameNum>(k & 0xffff'ffffu); }

// Sets keys[i] := key(hi[list[i]], lo[list[i]]) for i in 1 .. n, then sorts list[1 .. n] and
// keys[1 .. n] together, stably, by the high half only (byBoth false: lo is carried along) or
// by the whole key (byBoth true: the order by (hi, lo)). keys: at least n + 1 entries.
void sortPositions(std::vector<int32_t>& list, int32_t n, std::vector<uint64_t>& keys,
                   const std::vector<NameNum>& hi, const std::vector<NameNum>& lo, bool byBoth);
// Sorts list[1 .. n] (tuple positions) stably into the order by (relation, source, target).
// When the three name numbers fit into one key (the names in use need at most 21 bits), keys[i]
// holds the whole triple of list[i] and the result is true: equal keys are equal tuples.
// Otherwise keys[i] = key(source, target) and the result is false.
bool sortByTriple(std::vector<int32_t>& list, int32_t n, std::vector<uint64_t>& keys);

// The tuples of one relation, sorted: positions in list[1 .. n], keys beside them in keys[1 .. n].
struct Sorted {
  std::vector<int32_t>& list;
  std::vector<uint64_t>& keys;
  int32_t n;
};
// Collects the positions of relation's tuples in table order and sorts them by sortPositions(hi,
// lo, byBoth). which = 1 takes DBOpTemp1 and keyBuffer(1), which = 2 DBOpTemp2 and keyBuffer(2).
Sorted collectSorted(NameNum relation, int which, const std::vector<NameNum>& hi,
                     const std::vector<NameNum>& lo, bool byBoth);

// The merge join of two lists sorted by the high halves of their keys: for each key present on
// both sides, in increasing order, every left entry of its run with every right entry of its
// run, each side in its sorted order, calls emit(low of the left key, low of the right key).
// left and right are 1-based with m and n entries.
template <class Emit>
void mergeJoin(const std::vector<uint64_t>& left, int32_t m, const std::vector<uint64_t>& right,
               int32_t n, Emit emit) {
  int32_t j = 1, i = 1;  // j over the left list, i over the right list
  uint32_t steps = 0;
  while (j <= m && i <= n) {
    const NameNum leftKey = high(left[j]), rightKey = high(right[i]);
    if (leftKey < rightKey) {
      while (j <= m && high(left[j]) < rightKey) ++j;
      continue;
    }
    if (rightKey < leftKey) {
      while (i <= n && high(right[i]) < leftKey) ++i;
      continue;
    }
    int32_t k = j, last = i;
    while (k < m && high(left[k + 1]) == leftKey) ++k;
    while (last < n && high(right[last + 1]) == leftKey) ++last;
    for (int32_t a = j; a <= k; ++a)
      for (int32_t b = i; b <= last; ++b) {
        Interrupt::step(steps);
        emit(low(left[a]), low(right[b]));
      }
    j = k + 1;
    i = last + 1;
  }
}

// Key arrays for the callers (which = 1 or 2), with at least n + 1 entries; they grow in
// steps of 1,000,000 entries and hold nothing between two operations.
std::vector<uint64_t>& keyBuffer(int which, int32_t n);
// Gives back the key arrays (the callers' and the sorts' own); they are made again when asked.
void releaseBuffers();
}  // namespace TupleSort
