// relops/closround.cpp: transitive closure by semi-naive iteration held in the tuple table itself,
// and the reflexive-transitive closure on top of it: the way the closure was computed before
// closur2.cpp, round by round. It gives the same tuples in the same order and stays as the
// model the tests hold the closure to; nothing else calls it.
//
// During the computation the table holds, after the tuples that were there before the call:
// the closure so far (relation "S "), the pairs first found in the last iteration (the delta,
// "U ") and, within an iteration, the candidates the delta joined with R produced ("P ").
// Only the delta is joined with R; candidates already in the closure are produced and then
// thrown away with the other working tuples. Whether a pair is in the closure is looked up in
// a table of pairs by value, so an iteration costs its delta and its candidates, never the
// size of the closure so far: a long chain stays linear in its result.
#include <algorithm>
#include <iostream>
#include <new>

#include "factbase/busy.h"
#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/interrupt.h"
#include "relops/relops.h"
#include "relops/tuplesort.h"

namespace {
// Every pair found so far (the closure and the delta), by value, in an open-addressing table.
// A key holds two name numbers, each at least 1, so no key is 0, the empty slot.
struct {
  std::vector<uint64_t> slots, spare;  // kept between calls while small (releasePairs)
  uint64_t capacity = 0;               // a power of two; slots[0 .. capacity - 1] are in use
  int logCapacity = 0;
  uint64_t used = 0;
  // The pairs chosen as the next delta, in the order chosen (from the end of the table), and
  // their count; kept to check the delta against when it joins the closure.
  std::vector<uint64_t> chosen;
  int32_t chosenCount = 0;
} pairs;

inline uint64_t slotOf(uint64_t key) {
  return (key * 0x9E37'79B9'7F4A'7C15ull) >> (64 - pairs.logCapacity);
}

// The slot holding key, or the empty slot where it belongs.
inline uint64_t findSlot(uint64_t key) {
  uint64_t i = slotOf(key);
  while (pairs.slots[i] != 0 && pairs.slots[i] != key) i = (i + 1) & (pairs.capacity - 1);
  return i;
}

// Makes slots[0 .. capacity - 1] an empty table of at least the given capacity.
void sizePairs(uint64_t capacity) {
  int log = 10;
  while ((uint64_t{1} << log) < capacity) ++log;
  pairs.capacity = uint64_t{1} << log;
  pairs.logCapacity = log;
  pairs.used = 0;
  if (pairs.slots.size() < pairs.capacity) {
    // The old entries are not kept: fresh storage, prepared before it is first written.
    std::vector<uint64_t> fresh;
    try {
      Globals::resizeArray(fresh, pairs.capacity);
    } catch (const std::bad_alloc&) {
      Globals::outOfMemory("***Error: Kalc can't allocate memory for the transitive closure");
    }
    pairs.slots.swap(fresh);
    return;
  }
  std::fill(pairs.slots.begin(), pairs.slots.begin() + static_cast<int64_t>(pairs.capacity), 0);
}

// Doubles the table once it is 70% full. Slots are the hash's leading bits, so an entry of
// old slot i lands near new slot 2i: placing them in slot order runs through both tables
// nearly in sequence.
void growPairs() {
  if (pairs.used * 10 < pairs.capacity * 7) return;
  pairs.slots.swap(pairs.spare);
  const uint64_t oldCapacity = pairs.capacity;
  sizePairs(oldCapacity * 2);
  for (uint64_t i = 0; i < oldCapacity; ++i) {
    const uint64_t entry = pairs.spare[i];
    if (entry != 0) {
      pairs.slots[findSlot(entry)] = entry;
      ++pairs.used;
    }
  }
}

// The probes of a pass are independent: asking for a slot some tuples ahead lets the memory
// fetches overlap.
const int32_t lookAhead = 16;
inline void prefetchSlot(NameNum source, NameNum target) {
  __builtin_prefetch(&pairs.slots[slotOf(TupleSort::key(source, target))], 1);
}

inline void insertAt(uint64_t slot, uint64_t entry) {
  pairs.slots[slot] = entry;
  ++pairs.used;
  growPairs();
}

void choose(uint64_t pair) {
  if (static_cast<int64_t>(pairs.chosen.size()) <= pairs.chosenCount) {
    try {
      pairs.chosen.resize(pairs.chosen.size() + 1'000'000);
    } catch (const std::bad_alloc&) {
      Globals::outOfMemory("***Error: Kalc can't allocate memory for the transitive closure");
    }
  }
  pairs.chosen[pairs.chosenCount++] = pair;
}

// A delta pair already in the closure means the table was corrupted: nothing may be computed
// from it any more. Called when the delta differs from the pairs chosen for it. The message
// tells whether the first such pair, in pair order, is the delta's last.
void checkDelta(int32_t deltaStart, int32_t g) {
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  std::vector<uint64_t> chosen(pairs.chosen.begin(), pairs.chosen.begin() + pairs.chosenCount);
  std::sort(chosen.begin(), chosen.end());
  uint64_t lastPair = 0, firstClash = ~uint64_t{0};
  for (int32_t p = deltaStart; p < deltaStart + g; ++p) {
    const uint64_t pair = TupleSort::key(src[p], trg[p]);
    lastPair = std::max(lastPair, pair);
    const uint64_t slot = findSlot(pair);
    if (pairs.slots[slot] == 0)
      insertAt(slot, pair);  // keep the table in step with what the closure now holds
    else if (!std::binary_search(chosen.begin(), chosen.end(), pair))
      firstClash = std::min(firstClash, pair);
  }
  if (firstClash == ~uint64_t{0}) return;
  std::cout << (firstClash < lastPair ? "###ERROR: Bug in Transitive Closure (1)\n"
                                      : "###ERROR: Bug in Transitive Closure (2)\n");
  Globals::stopNow(255);
}

// The table of pairs is kept for the next closure while it is small; a large one (a closure
// of millions of pairs) is given back rather than held for the rest of the run.
void releasePairs() {
  const size_t keep = size_t{1} << 20;  // 8 MiB of slots
  if (pairs.slots.capacity() > keep) std::vector<uint64_t>().swap(pairs.slots);
  if (pairs.spare.capacity() > keep) std::vector<uint64_t>().swap(pairs.spare);
  if (pairs.chosen.capacity() > keep) std::vector<uint64_t>().swap(pairs.chosen);
  pairs.capacity = 0;
  pairs.used = 0;
}

}  // namespace

namespace KalcModule {
void transitiveClosureByRounds(NameNum result, NameNum relation) {
  const NameNum closureName = nameTab::nameNum("S ");
  const NameNum deltaName = nameTab::nameNum("U ");
  const NameNum candidateName = nameTab::nameNum("P ");
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  auto& rList = Globals::DBOpTemp1();  // R, by source, for the whole call
  auto& list = Globals::DBOpTemp2();   // the delta, by target
  Busy::Scope busy("closure");

  const int32_t m = Facts::collectRelIndex(relation, rList);
  const int32_t base = Globals::DBSize();
  // R's listed positions are in table order: copying through them is the scan of the table.
  for (int32_t k = 1; k <= m; ++k) Globals::appendTuple(deltaName, src[rList[k]], trg[rList[k]]);
  deleteDuplicateTuples(base + 1);
  auto& rKeys = TupleSort::keyBuffer(1, m);  // source << 32 | target
  TupleSort::sortPositions(rList, m, rKeys, src, trg, false);
  int32_t g = Globals::DBSize() - base;  // the delta's size
  int32_t c = 0;                         // the closure's size
  sizePairs(4 * static_cast<uint64_t>(g));

  // An interrupted closure leaves its tuples to the caller's clean-up; the table of pairs
  // goes back as after a finished one.
  struct ReleaseOnExit {
    ~ReleaseOnExit() { releasePairs(); }
  } releaser;
  uint32_t steps = 0;
  int32_t rounds = 0;
  while (g > 0) {
    Busy::round(++rounds, c);
    Interrupt::poll();
    // Join the delta, by target, with R, by source: the merge join of composition.
    const int32_t deltaStart = base + c + 1;
    for (int32_t k = 1; k <= g; ++k) list[k] = deltaStart + k - 1;
    auto& dKeys = TupleSort::keyBuffer(2, g);  // target << 32 | source
    TupleSort::sortPositions(list, g, dKeys, trg, src, false);
    const int32_t top = Globals::DBSize();
    TupleSort::mergeJoin(dKeys, g, rKeys, m,
                         [&](NameNum x, NameNum z) { Globals::appendTuple(candidateName, x, z); });

    // The delta joins the closure. Its pairs were chosen, from the end of the table, as not
    // yet found; compaction has kept their order, so the delta read from its first tuple is the
    // chosen list read backwards. The first delta, R's pairs, enters the table of pairs here.
    const int32_t deltaEnd = deltaStart + g - 1;
    if (c == 0) {
      for (int32_t p = deltaStart; p <= deltaEnd; ++p) {
        if (p + lookAhead <= deltaEnd) prefetchSlot(src[p + lookAhead], trg[p + lookAhead]);
        const uint64_t pair = TupleSort::key(src[p], trg[p]);
        const uint64_t slot = findSlot(pair);
        if (pairs.slots[slot] == 0) insertAt(slot, pair);
      }
    } else {
      bool asChosen = pairs.chosenCount == g;
      for (int32_t p = deltaStart; asChosen && p <= deltaEnd; ++p)
        asChosen = TupleSort::key(src[p], trg[p]) == pairs.chosen[deltaEnd - p];
      if (!asChosen) checkDelta(deltaStart, g);
    }
    for (int32_t p = deltaStart; p <= deltaEnd; ++p) Globals::relabelTuple(p, closureName);
    c += g;

    // Of each group of equal candidates not yet found, the last one appended becomes a delta
    // tuple: walking from the end, the first copy met is chosen and enters the table of pairs.
    g = 0;
    pairs.chosenCount = 0;
    for (int32_t p = Globals::DBSize(); p > top; --p) {
      Interrupt::step(steps);
      if (p - lookAhead > top) prefetchSlot(src[p - lookAhead], trg[p - lookAhead]);
      const uint64_t pair = TupleSort::key(src[p], trg[p]);
      const uint64_t slot = findSlot(pair);
      if (pairs.slots[slot] != 0) continue;
      insertAt(slot, pair);
      choose(pair);
      Globals::relabelTuple(p, deltaName);
      ++g;
    }
    deleteRelationTuples(candidateName, top + 1);
  }

  // Every candidate of the last iteration was dropped: the closure ends the table.
  for (int32_t p = base + 1; p <= base + c; ++p) Globals::relabelTuple(p, result);
  if (Globals::verbal())
    std::cout << "   Added " << c << " tuples. DBSize is " << Globals::DBSize() << "\n";
}

void appendIdentity(NameNum result, int32_t upTo) {
  const int32_t names = nameTab::nameCount();
  auto& marks = Globals::nameTemp1();
  std::fill(marks.begin() + 1, marks.begin() + 1 + names, 0);
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  for (int32_t i = 1; i <= upTo; ++i) marks[src[i]] = marks[trg[i]] = 1;
  for (NameNum e = 1; e <= names; ++e)
    if (marks[e]) Globals::appendTuple(result, e, e);
}

void reflexiveTransitiveClosureByRounds(NameNum result, NameNum relation) {
  const int32_t oldSize = Globals::DBSize();
  transitiveClosureByRounds(result, relation);
  appendIdentity(result, oldSize);
  // The range starts at the old fact base's last tuple: it carries another relation than the
  // fresh result, so only appended tuples can go.
  deleteDuplicateTuples(oldSize);
}
}  // namespace KalcModule
