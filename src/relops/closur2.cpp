// relops/closur2.cpp: transitive closure by semi-naive iteration held in the tuple table itself,
// and the reflexive-transitive closure on top of it.
//
// During the computation the table holds, after the tuples that were there before the call:
// the closure so far (relation "S "), the pairs first found in the last iteration (the delta,
// "U ") and, within an iteration, the candidates the delta joined with R produced ("P ").
// Only the delta is joined with R; candidates already in the closure are produced and then
// thrown away with the other working tuples.
#include <iostream>

#include "factbase/globals.h"
#include "factbase/pigeon.h"
#include "relops/relops.h"

namespace KalcModule {
namespace {
inline int comparePairs(const std::vector<NameNum>& src, const std::vector<NameNum>& trg,
                        int32_t p, int32_t q) {
  if (src[p] != src[q]) return src[p] < src[q] ? -1 : 1;
  if (trg[p] != trg[q]) return trg[p] < trg[q] ? -1 : 1;
  return 0;
}

void sortBy(const std::vector<NameNum>& keys, std::vector<int32_t>& list, int32_t n) {
  Pigeon::PigeonHoleSort(keys, n, list, Globals::DBSortTemp1(), Globals::nameTemp1(),
                         Globals::DBSortTemp2());
}

// Moves tuple p to relation `to`, keeping the per-relation counts in step.
inline void relabel(std::vector<NameNum>& rel, std::vector<int32_t>& counts, int32_t p,
                    NameNum to) {
  --counts[rel[p]];
  ++counts[to];
  rel[p] = to;
}
}  // namespace

void transitiveClosure2(NameNum result, NameNum relation) {
  const NameNum closureName = nameTab::nameNum("S ");
  const NameNum deltaName = nameTab::nameNum("U ");
  const NameNum candidateName = nameTab::nameNum("P ");
  auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  auto& counts = Globals::relCount();
  auto& rList = Globals::DBOpTemp1();      // R, by source, for the whole call
  auto& list = Globals::DBOpTemp2();       // the delta, then the candidates
  auto& closure = Globals::DBOpTemp3();    // the closure so far, by (source, target)
  auto& merged = Globals::DBSortTemp1();

  const int32_t m = collectRelIndex(relation, rList);
  const int32_t base = Globals::DBSize();
  // R's listed positions are in table order: copying through them is the scan of the table.
  for (int32_t k = 1; k <= m; ++k)
    Globals::appendTuple(deltaName, src[rList[k]], trg[rList[k]]);
  sortBy(src, rList, m);
  deleteDuplicateTuples(base + 1);
  int32_t g = Globals::DBSize() - base;  // the delta's size
  int32_t c = 0;                         // the closure's size

  while (g > 0) {
    const int32_t deltaStart = base + c + 1;
    for (int32_t k = 1; k <= g; ++k) list[k] = deltaStart + k - 1;
    sortBy(trg, list, g);

    // Join the delta (by target) with R (by source): the merge join of composition.
    const int32_t top = Globals::DBSize();
    int32_t j = 1, i = 1;
    while (j <= g && i <= m) {
      const NameNum leftKey = trg[list[j]], rightKey = src[rList[i]];
      if (leftKey < rightKey) {
        while (j <= g && trg[list[j]] < rightKey) ++j;
        continue;
      }
      if (rightKey < leftKey) {
        while (i <= m && src[rList[i]] < leftKey) ++i;
        continue;
      }
      int32_t k = j, last = i;
      while (k < g && trg[list[k + 1]] == leftKey) ++k;
      while (last < m && src[rList[last + 1]] == leftKey) ++last;
      for (int32_t a = j; a <= k; ++a) {
        const NameNum x = src[list[a]];
        for (int32_t b = i; b <= last; ++b)
          Globals::appendTuple(candidateName, x, trg[rList[b]]);
      }
      j = k + 1;
      i = last + 1;
    }

    // The delta is ordered by target with ties in position order, so one pass by source
    // orders it by (source, target). Merge it into the closure list.
    sortBy(src, list, g);
    int32_t a = 1, b = 1, out = 0;
    while (a <= g || b <= c) {
      if (b > c || (a <= g && comparePairs(src, trg, list[a], closure[b]) < 0)) {
        relabel(rel, counts, list[a], closureName);
        merged[++out] = list[a++];
      } else if (a > g || comparePairs(src, trg, list[a], closure[b]) > 0) {
        merged[++out] = closure[b++];
      } else {
        // A delta pair is never in the closure unless the table was corrupted; nothing may be
        // computed from it any more.
        std::cout << (a < g ? "###ERROR: Bug in Transitive Closure (1)\n"
                            : "###ERROR: Bug in Transitive Closure (2)\n");
        Globals::stopNow(255);
      }
    }
    c += g;
    std::copy(merged.begin() + 1, merged.begin() + 1 + c, closure.begin() + 1);

    // Candidates: the last of each group of equal new pairs becomes the next delta.
    const int32_t q = Globals::DBSize() - top;
    for (int32_t k = 1; k <= q; ++k) list[k] = top + k;
    sortBy(trg, list, q);
    sortBy(src, list, q);
    g = 0;
    b = 1;
    for (a = 1; a <= q; ++a) {
      const int32_t p = list[a];
      if (a < q && comparePairs(src, trg, p, list[a + 1]) == 0) continue;
      while (b <= c && comparePairs(src, trg, closure[b], p) < 0) ++b;
      if (b <= c && comparePairs(src, trg, closure[b], p) == 0) continue;
      relabel(rel, counts, p, deltaName);
      ++g;
    }
    deleteRelationTuples(candidateName, top + 1);
  }

  // Every candidate of the last iteration was dropped: the closure ends the table.
  for (int32_t p = base + 1; p <= base + c; ++p) relabel(rel, counts, p, result);
  if (Globals::verbal())
    std::cout << "   Added " << c << " tuples. DBSize is " << Globals::DBSize() << "\n";
}

void reflexiveTransitiveClosure(NameNum result, NameNum relation) {
  const int32_t oldSize = Globals::DBSize();
  transitiveClosure2(result, relation);
  const int32_t names = nameTab::nameCount();
  auto& marks = Globals::nameTemp1();
  std::fill(marks.begin() + 1, marks.begin() + 1 + names, 0);
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  for (int32_t i = 1; i <= oldSize; ++i) marks[src[i]] = marks[trg[i]] = 1;
  for (NameNum e = 1; e <= names; ++e)
    if (marks[e]) Globals::appendTuple(result, e, e);
  // The range starts at the old fact base's last tuple: it carries another relation than the
  // fresh result, so only appended tuples can go.
  deleteDuplicateTuples(oldSize);
}
}  // namespace KalcModule
