// relops/tuples.cpp: appending and listing tuples, and the set of relation names in use.
#include <iostream>

#include "factbase/globals.h"
#include "relops/relops.h"

namespace KalcModule {
namespace {
SetHandle relNamesHandle = 0;
}  // namespace

// Takes its arguments in (source, relation, target) order and passes them to appendTuple in
// (relation, source, target) order.
void insertDB(NameNum source, NameNum relation, NameNum target) {
  Globals::appendTuple(relation, source, target);
}

// Writes the relation's tuple positions, in table order, into positions[1 .. count] and returns
// count; positions needs room for count + 1 entries.
int32_t collectRelIndex(NameNum relation, std::vector<int32_t>& positions) {
  const auto& rel = Globals::DBRel();
  const int32_t size = Globals::DBSize();
  int32_t count = 0;
  for (int32_t i = 1; i <= size; ++i)
    if (rel[i] == relation) positions[++count] = i;
  return count;
}

SetHandle relNames() { return relNamesHandle; }
void setRelNames(SetHandle h) { relNamesHandle = h; }

// Only tuples after position from are scanned (from = 0 covers the whole table); their relation
// names are added to the set in name-number order.
void findRelationNames(int32_t from) {
  const int32_t names = nameTab::nameCount();
  auto& marks = Globals::nameTemp1();
  std::fill(marks.begin() + 1, marks.begin() + 1 + names, 0);
  const auto& rel = Globals::DBRel();
  const int32_t size = Globals::DBSize();
  for (int32_t i = from + 1; i <= size; ++i) marks[rel[i]] = 1;
  for (NameNum j = 1; j <= names; ++j)
    if (marks[j]) sets::insertIntoSet(relNamesHandle, j);
  if (Globals::verbal()) {
    std::cout << "Relations are: \n";
    sets::putSet(std::cout, relNamesHandle);
  }
}

bool isRel(std::string_view text) {
  return sets::isMember(nameTab::nameNum(text), relNamesHandle);
}

// Relabels only when the last counts[from] tuples all carry from, i.e. the relation forms the
// table's tail; otherwise it returns -1 and changes nothing.
int32_t relabelTrailingTuples(NameNum from, NameNum to) {
  auto& rel = Globals::DBRel();
  auto& counts = Globals::relCount();
  const int32_t n = counts[from], size = Globals::DBSize();
  for (int32_t i = size - n + 1; i <= size; ++i)
    if (rel[i] != from) return -1;
  for (int32_t i = size - n + 1; i <= size; ++i) rel[i] = to;
  counts[from] -= n;
  counts[to] += n;
  return n;
}

// Empties the relation-name set but keeps its handle.
void clearDB() {
  Globals::setDBSize(0);
  Globals::clearRelCounts();
  sets::clearSet(relNamesHandle);
}
}  // namespace KalcModule
