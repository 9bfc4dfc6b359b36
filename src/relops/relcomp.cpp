// relops/relcomp.cpp: composition (a sort-merge join of two relations on the tuple table) and
// the two projections of a set through a relation (one scan against a mark array each).
#include <iostream>

#include "factbase/busy.h"
#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/text.h"
#include "relops/relops.h"
#include "relops/tuplesort.h"

namespace KalcModule {
namespace {
// s . R (forward) or R . s: the names reached from the marked end of R's tuples.
SetHandle project(SetHandle s, std::string_view relationText, bool forward) {
  const std::string relation(relationText);  // interning may move the text the view is into
  const NameNum r = nameTab::nameNum(relation);
  const SetHandle result = sets::newEmptySet();
  if (!sets::isMember(r, Facts::relNames())) {
    std::cerr << "***Sorry, '" << relation << "' is not a relation\n";
    return result;
  }
  const int32_t names = nameTab::nameCount();
  auto& from = Globals::nameTemp1();
  auto& reached = Globals::nameTemp2();
  sets::list2array(s, from, names);
  std::fill(reached.begin() + 1, reached.begin() + 1 + names, 0);
  const auto& rel = Globals::DBRel();
  const auto& near = forward ? Globals::DBSrc() : Globals::DBTrg();
  const auto& far = forward ? Globals::DBTrg() : Globals::DBSrc();
  const int32_t size = Globals::DBSize();
  for (int32_t i = 1; i <= size; ++i)
    if (rel[i] == r && from[near[i]]) reached[far[i]] = 1;
  sets::array2list(reached, names, result);
  return result;
}
}  // namespace

void relComposition(NameNum result, NameNum left, NameNum right) {
  const int32_t oldSize = Globals::DBSize();
  Busy::Scope busy("composition");
  // Left by target carrying its source, right by source carrying its target: the join reads
  // only these keys.
  const TupleSort::Sorted l =
      TupleSort::collectSorted(left, 1, Globals::DBTrg(), Globals::DBSrc(), false);
  const TupleSort::Sorted r =
      TupleSort::collectSorted(right, 2, Globals::DBSrc(), Globals::DBTrg(), false);

  const bool progress = Globals::progress();
  int32_t added = 0;
  TupleSort::mergeJoin(l.keys, l.n, r.keys, r.n, [&](NameNum x, NameNum z) {
    Globals::appendTuple(result, x, z);
    if (progress && Text::atProgressStep(++added))
      std::cout << Text::progressLine(added, nameTab::numName(x), nameTab::numName(z));
  });
  if (Globals::verbal())
    std::cout << "   Added " << Globals::DBSize() - oldSize << " tuples. DBSize is "
              << Globals::DBSize() << "\n";
  sets::insertIntoSet(Facts::relNames(), result);
  deleteDuplicateTuples(oldSize + 1);
}

SetHandle srcDotRel(SetHandle s, std::string_view relation) { return project(s, relation, true); }

SetHandle relDotTrg(std::string_view relation, SetHandle s) { return project(s, relation, false); }
}  // namespace KalcModule
