// relops/relmerge.cpp: intersection, difference and the comparisons of two relations, by one
// sort-and-merge of their tuple positions ordered by (source, target).
#include <iostream>

#include "factbase/facts.h"
#include "factbase/globals.h"
#include "relops/relops.h"
#include "relops/tuplesort.h"

namespace KalcModule {
void relMerge(std::string_view op, NameNum result, NameNum left, NameNum right, bool& leftHasExtra,
              bool& rightHasExtra) {
  leftHasExtra = rightHasExtra = false;
  const bool difference = op == "-", intersection = op == "^";
  // Both lists by (source, target), equal pairs in table order; the pairs themselves come
  // along as keys, so the merge compares keys and never reads the table.
  const TupleSort::Sorted l =
      TupleSort::collectSorted(left, 1, Globals::DBSrc(), Globals::DBTrg(), true);
  const TupleSort::Sorted r =
      TupleSort::collectSorted(right, 2, Globals::DBSrc(), Globals::DBTrg(), true);
  const auto& lk = l.keys;
  const auto& rk = r.keys;
  const int32_t m = l.n, n = r.n;
  const int32_t before = Globals::DBSize();
  int32_t i = 1, j = 1;
  while (i <= m && (difference || j <= n)) {
    // Each left tuple the right side lacks is taken on its own, so a difference keeps the
    // left side's duplicates.
    while (i <= m && (j > n || lk[i] < rk[j])) {
      leftHasExtra = true;
      if (difference) Globals::appendTuple(result, TupleSort::high(lk[i]), TupleSort::low(lk[i]));
      ++i;
    }
    if (i > m) break;
    while (j <= n && rk[j] < lk[i]) {
      rightHasExtra = true;
      ++j;
    }
    if (j <= n && lk[i] == rk[j]) {
      const uint64_t pair = lk[i];
      while (i <= m && lk[i] == pair) ++i;
      while (j <= n && rk[j] == pair) ++j;
      if (intersection) Globals::appendTuple(result, TupleSort::high(pair), TupleSort::low(pair));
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
  sets::insertIntoSet(Facts::relNames(), result);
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
