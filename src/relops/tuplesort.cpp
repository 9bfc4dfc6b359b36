// relops/tuplesort.cpp: stable radix sorts of tuple positions with their keys carried along.
#include "relops/tuplesort.h"

#include <algorithm>
#include <array>
#include <new>

#include "factbase/facts.h"
#include "factbase/globals.h"

namespace {
const int32_t bufferStep = 1'000'000;
const int digitBits = 11;  // 2,048 buckets: the counts of all passes stay in the cache
const int32_t buckets = 1 << digitBits;
const int maxPasses = 9;  // three 31-bit name numbers

struct {
  std::vector<uint64_t> buffer[3];  // 0: the sorts' own work space; 1, 2: the callers'
} state;

std::vector<uint64_t>& sized(std::vector<uint64_t>& v, int32_t n) {
  if (static_cast<int64_t>(v.size()) < static_cast<int64_t>(n) + 1) {
    const int64_t steps = (static_cast<int64_t>(n) + bufferStep) / bufferStep;
    try {
      // Storage prepared before it is first written: tens of megabytes touched page by page
      // cost more than the sort that first needs them.
      Globals::resizeArray(v, static_cast<size_t>(steps * bufferStep));
    } catch (const std::bad_alloc&) {
      Globals::outOfMemory("***Error: Kalc can't allocate memory for sorting tuples");
    }
  }
  return v;
}

// One pass of the sort: which digit it takes, from the key or from the tuple's relation.
struct Pass {
  int shift;
  bool fromRelation;
};

int bitsOfNames() {
  int bits = 1;
  while (bits < 31 && (int64_t{1} << bits) <= nameTab::nameCount()) ++bits;
  return bits;
}

// Stable LSD radix sort of (keys, list)[1 .. n] over the given passes, least significant
// first. The counts of every pass are taken in one read; a pass whose digit is the same for
// every entry changes nothing and is skipped.
void radixSort(std::vector<int32_t>& list, int32_t n, std::vector<uint64_t>& keys,
               const Pass* passes, int passCount) {
  if (n <= 1) return;
  static std::array<std::array<int32_t, buckets>, maxPasses> counts;
  const auto& rel = Globals::DBRel();
  const uint64_t mask = buckets - 1;
  for (int p = 0; p < passCount; ++p) counts[p].fill(0);
  for (int32_t i = 1; i <= n; ++i) {
    const uint64_t k = keys[i];
    for (int p = 0; p < passCount; ++p) {
      const uint64_t v = passes[p].fromRelation ? static_cast<uint64_t>(rel[list[i]]) : k;
      ++counts[p][(v >> passes[p].shift) & mask];
    }
  }
  auto& spareKeys = sized(state.buffer[0], n);
  auto& spareList = Globals::DBSortTemp1();
  std::vector<uint64_t>* fromKeys = &keys;
  std::vector<uint64_t>* toKeys = &spareKeys;
  std::vector<int32_t>* fromList = &list;
  std::vector<int32_t>* toList = &spareList;
  for (int p = 0; p < passCount; ++p) {
    auto& count = counts[p];
    if (*std::max_element(count.begin(), count.end()) == n) continue;
    // count becomes the last slot before each bucket's first entry (slots from 1).
    int32_t start = 0;
    for (int32_t d = 0; d < buckets; ++d) {
      const int32_t c = count[d];
      count[d] = start;
      start += c;
    }
    const auto& fk = *fromKeys;
    const auto& fl = *fromList;
    auto& tk = *toKeys;
    auto& tl = *toList;
    const int shift = passes[p].shift;
    if (passes[p].fromRelation) {
      for (int32_t i = 1; i <= n; ++i) {
        const int32_t q = ++count[(static_cast<uint64_t>(rel[fl[i]]) >> shift) & mask];
        tk[q] = fk[i];
        tl[q] = fl[i];
      }
    } else {
      for (int32_t i = 1; i <= n; ++i) {
        const int32_t q = ++count[(fk[i] >> shift) & mask];
        tk[q] = fk[i];
        tl[q] = fl[i];
      }
    }
    std::swap(fromKeys, toKeys);
    std::swap(fromList, toList);
  }
  if (fromList != &list) {
    std::copy(fromKeys->begin() + 1, fromKeys->begin() + 1 + n, keys.begin() + 1);
    std::copy(fromList->begin() + 1, fromList->begin() + 1 + n, list.begin() + 1);
  }
}

void gather(const std::vector<int32_t>& list, int32_t n, std::vector<uint64_t>& keys,
            const std::vector<NameNum>& hi, const std::vector<NameNum>& lo) {
  for (int32_t i = 1; i <= n; ++i) keys[i] = TupleSort::key(hi[list[i]], lo[list[i]]);
}
}  // namespace

namespace TupleSort {
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  Globals::init();
  nameTab::init();
}

void sortPositions(std::vector<int32_t>& list, int32_t n, std::vector<uint64_t>& keys,
                   const std::vector<NameNum>& hi, const std::vector<NameNum>& lo, bool byBoth) {
  gather(list, n, keys, hi, lo);
  const int bits = bitsOfNames();
  Pass passes[maxPasses];
  int count = 0;
  if (byBoth)
    for (int s = 0; s < bits; s += digitBits) passes[count++] = {s, false};
  for (int s = 0; s < bits; s += digitBits) passes[count++] = {32 + s, false};
  radixSort(list, n, keys, passes, count);
}

bool sortByTriple(std::vector<int32_t>& list, int32_t n, std::vector<uint64_t>& keys) {
  const int bits = bitsOfNames();
  Pass passes[maxPasses];
  int count = 0;
  if (3 * bits <= 64) {
    // The whole triple in one key: no pass reads the relation of a tuple at random.
    const auto& rel = Globals::DBRel();
    const auto& src = Globals::DBSrc();
    const auto& trg = Globals::DBTrg();
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t t = list[i];
      keys[i] = static_cast<uint64_t>(rel[t]) << (2 * bits) |
                static_cast<uint64_t>(src[t]) << bits | static_cast<uint64_t>(trg[t]);
    }
    for (int s = 0; s < 3 * bits; s += digitBits) passes[count++] = {s, false};
    radixSort(list, n, keys, passes, count);
    return true;
  }
  gather(list, n, keys, Globals::DBSrc(), Globals::DBTrg());
  for (int s = 0; s < bits; s += digitBits) passes[count++] = {s, false};
  for (int s = 0; s < bits; s += digitBits) passes[count++] = {32 + s, false};
  for (int s = 0; s < bits; s += digitBits) passes[count++] = {s, true};
  radixSort(list, n, keys, passes, count);
  return false;
}

std::vector<uint64_t>& keyBuffer(int which, int32_t n) { return sized(state.buffer[which], n); }

Sorted collectSorted(NameNum relation, int which, const std::vector<NameNum>& hi,
                     const std::vector<NameNum>& lo, bool byBoth) {
  auto& list = which == 1 ? Globals::DBOpTemp1() : Globals::DBOpTemp2();
  const int32_t n = Facts::collectRelIndex(relation, list);
  auto& keys = keyBuffer(which, n);
  sortPositions(list, n, keys, hi, lo, byBoth);
  return {list, keys, n};
}

void releaseBuffers() {
  for (auto& b : state.buffer) std::vector<uint64_t>().swap(b);
}
}  // namespace TupleSort
