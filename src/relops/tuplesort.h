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
// As sortPositions by (source, target), then stably by relation: the order by (relation,
// source, target); keys[i] = key(source, target).
void sortByTriple(std::vector<int32_t>& list, int32_t n, std::vector<uint64_t>& keys);

// Key arrays for the callers (which = 1 or 2), with at least n + 1 entries; they grow in
// steps of 1,000,000 entries and hold nothing between two operations.
std::vector<uint64_t>& keyBuffer(int which, int32_t n);
}  // namespace TupleSort
