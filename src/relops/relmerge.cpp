// relops/relmerge.cpp: intersection, difference and the comparisons of two relations, by one
// sort-and-merge of their tuple positions ordered by (source, target).
#include <iostream>

#include "factbase/globals.h"
#include "factbase/pigeon.h"
#include "relops/relops.h"

namespace KalcModule {
namespace {
// -1, 0 or 1 as the pair of tuple p is below, equal to or above that of tuple q.
inline int comparePairs(const std::vector<NameNum>& src, const std::vector<NameNum>& trg,
                        int32_t p, int32_t q) {
  if (src[p] != src[q]) return src[p] < src[q] ? -1 : 1;
  if (trg[p] != trg[q]) return trg[p] < trg[q] ? -1 : 1;
  return 0;
}

// Orders list[1 .. n] by (source, target): target first, then source, both stable.
void sortByPair(std::vector<int32_t>& list, int32_t n) {
  auto& work = Globals::DBSortTemp1();
  auto& links = Globals::DBSortTemp2();
  auto& heads = Globals::nameTemp1();
  Pigeon::PigeonHoleSort(Globals::DBTrg(), n, list, work, heads, links);
  Pigeon::PigeonHoleSort(Globals::DBSrc(), n, list, work, heads, links);
}
}  // namespace

void relMerge(std::string_view op, NameNum result, NameNum left, NameNum right,
              bool& leftHasExtra, bool& rightHasExtra) {
  leftHasExtra = rightHasExtra = false;
  const bool difference = op == "-", intersection = op == "^";
  auto& l = Globals::DBOpTemp1();
  auto& r = Globals::DBOpTemp2();
  const int32_t m = collectRelIndex(left, l);
  const int32_t n = collectRelIndex(right, r);
  sortByPair(l, m);
  sortByPair(r, n);
  // Appending may move the arrays' storage, never these vector objects: index through them.
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  const int32_t before = Globals::DBSize();
  int32_t i = 1, j = 1;
  while (i <= m && (difference || j <= n)) {
    // Each left tuple the right side lacks is taken on its own, so a difference keeps the
    // left side's duplicates.
    while (i <= m && (j > n || comparePairs(src, trg, l[i], r[j]) < 0)) {
      leftHasExtra = true;
      if (difference) Globals::appendTuple(result, src[l[i]], trg[l[i]]);
      ++i;
    }
    if (i > m) break;
    while (j <= n && comparePairs(src, trg, l[i], r[j]) > 0) {
      rightHasExtra = true;
      ++j;
    }
    if (j <= n && comparePairs(src, trg, l[i], r[j]) == 0) {
      const int32_t p = l[i];
      while (i <= m && comparePairs(src, trg, l[i], p) == 0) ++i;
      while (j <= n && comparePairs(src, trg, r[j], p) == 0) ++j;
      if (intersection) Globals::appendTuple(result, src[p], trg[p]);
    }
  }
  if (!difference && !intersection) {
    if (i <= m) leftHasExtra = true;
    if (j <= n) rightHasExtra = true;
    return;
  }
  if (Globals::verbal())
    std::cout << "   Added " << Globals::DBSize() - before << " tuples. DBSize is "
              << Globals::DBSize() << "\n";
  sets::insertIntoSet(relNames(), result);
}

bool relComparison(std::string_view op, NameNum left, NameNum right) {
  bool leftHasExtra = false, rightHasExtra = false;
  relMerge(op, -1, left, right, leftHasExtra, rightHasExtra);
  if (op == "==" || op == "=") return !leftHasExtra && !rightHasExtra;
  if (op == "~=") return leftHasExtra || rightHasExtra;
  if (op == "<") return rightHasExtra && !leftHasExtra;
  if (op == "<=") return !leftHasExtra;
  if (op == ">") return leftHasExtra && !rightHasExtra;
  return !rightHasExtra;  // ">="
}
}  // namespace KalcModule
