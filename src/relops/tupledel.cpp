// relops/tupledel.cpp: tuple deletion. Every deletion walks a range once, decides per tuple
// whether it stays, and moves the survivors down in their order.
#include <algorithm>
#include <iomanip>
#include <iostream>

#include "factbase/globals.h"
#include "factbase/interrupt.h"
#include "factbase/text.h"
#include "relops/relops.h"
#include "relops/tuplesort.h"

namespace KalcModule {
namespace {
template <class Keep>
int32_t compact(int32_t from, Keep keep) {
  return Globals::compactTuples(from, keep);
}

void progressLine(int32_t j) {
  std::cout << "    " << std::setw(4) << j << " " << Globals::DBSrc()[j] << " "
            << Globals::DBRel()[j] << " " << Globals::DBTrg()[j] << "\n";
}

// Deletes every tuple j for which doomed(j) holds, in one pass over the table, with a progress
// line at every progress step and, under verbal, the count.
template <class Doomed>
void deleteWhere(Doomed doomed) {
  const bool progress = Globals::progress();
  const int32_t removed = compact(1, [&](int32_t j) {
    if (progress && Text::atProgressStep(j)) progressLine(j);
    return !doomed(j);
  });
  if (Globals::verbal())
    std::cout << "Deleted " << removed << " tuples. DBSize is " << Globals::DBSize() << "\n";
}

// deleteWhere with the members of s marked: a tuple goes when doomed(whether its source is a
// member, whether its target is).
template <class Doomed>
void deleteByMembers(SetHandle s, Doomed doomed) {
  auto& marks = Globals::nameTemp1();
  sets::list2array(s, marks, nameTab::nameCount());
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  deleteWhere([&](int32_t j) { return doomed(marks[src[j]] != 0, marks[trg[j]] != 0); });
}
}  // namespace

int32_t deleteRelationTuples(NameNum relation, int32_t from) {
  const auto& counts = Globals::relCount();
  if (counts[relation] == 0) return Globals::DBSize();
  // The relation's lowest position, found from the end: freeing a relation whose tuples lie
  // near the end of the table costs only that tail.
  const auto& rel = Globals::DBRel();
  int32_t seen = 0, lowest = Globals::DBSize() + 1;
  for (int32_t i = Globals::DBSize(); i >= from && i >= 1 && seen < counts[relation]; --i)
    if (rel[i] == relation) {
      ++seen;
      lowest = i;
    }
  compact(lowest, [&](int32_t j) { return rel[j] != relation; });
  return Globals::DBSize();
}

void deleteDuplicateTuples(int32_t from) {
  const int32_t size = Globals::DBSize();
  if (from <= 0 || from > size) return;
  const int32_t n = size - from + 1;
  const auto& rel = Globals::DBRel();
  auto& list = Globals::DBOpTemp2();
  bool oneRelation = true;
  for (int32_t k = 1; k <= n; ++k) {
    list[k] = from + k - 1;
    oneRelation = oneRelation && rel[list[k]] == rel[from];
  }
  // By (relation, source, target), equal tuples in increasing position order. The usual range,
  // one operation's result, has a single relation and needs no pass for it.
  auto& keys = TupleSort::keyBuffer(1, n);
  bool sameRelation = oneRelation;  // equal keys mean equal relations too
  if (oneRelation)
    TupleSort::sortPositions(list, n, keys, Globals::DBSrc(), Globals::DBTrg(), true);
  else
    sameRelation = TupleSort::sortByTriple(list, n, keys);
  // Mark all but the last of each group of equal tuples. The mark is kept apart from the tuple
  // so that its relation still counts when it goes.
  auto& doomed = Globals::DBSortTemp1();
  std::fill(doomed.begin() + from, doomed.begin() + size + 1, 0);
  for (int32_t k = 1; k < n; ++k)
    if (keys[k] == keys[k + 1] && (sameRelation || rel[list[k]] == rel[list[k + 1]]))
      doomed[list[k]] = 1;
  // The last point where Ctrl-C can stop it with the table untouched.
  Interrupt::poll();
  compact(from, [&](int32_t j) { return doomed[j] == 0; });
}

void removeSetFromDB(SetHandle s) {
  deleteByMembers(s, [](bool source, bool target) { return source || target; });
}

// The pair and slice deletions test membership through mark arrays rather than walking the
// sets for every tuple: the same tuples go, in one pass over the table.
void removeSetsFromDB(SetHandle s1, SetHandle s2, std::string_view keep) {
  const NameNum kept = nameTab::nameNum(keep);
  auto& from = Globals::nameTemp1();
  auto& to = Globals::nameTemp2();
  sets::list2array(s1, from, nameTab::nameCount());
  sets::list2array(s2, to, nameTab::nameCount());
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  deleteWhere([&](int32_t j) { return rel[j] != kept && from[src[j]] && to[trg[j]]; });
}

void sliceSetFromDB(SetHandle s) {
  deleteByMembers(s, [](bool source, bool target) { return !source || !target; });
}

void wsliceSetFromDB(SetHandle s) {
  deleteByMembers(s, [](bool source, bool target) { return !source && !target; });
}
}  // namespace KalcModule
