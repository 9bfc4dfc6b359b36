// factbase/facts.cpp: tuple appending and listing, and the relation names in use.
#include "factbase/facts.h"

#include <algorithm>
#include <iostream>

#include "factbase/globals.h"

namespace {
SetHandle relNamesHandle = 0;
}  // namespace

namespace Facts {
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  Globals::init();
  nameTab::init();
  sets::init();
  relNamesHandle = sets::newEmptySet();
  findRelationNames(0);
}

void insertDB(NameNum source, NameNum relation, NameNum target) {
  Globals::appendTuple(relation, source, target);
}

int32_t collectRelIndex(NameNum relation, std::vector<int32_t>& positions) {
  const auto& rel = Globals::DBRel();
  const int32_t size = Globals::DBSize();
  int32_t count = 0;
  for (int32_t i = 1; i <= size; ++i)
    if (rel[i] == relation) positions[++count] = i;
  return count;
}

SetHandle relNames() { return relNamesHandle; }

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

bool isRel(std::string_view text) { return sets::isMember(nameTab::nameNum(text), relNamesHandle); }

void clearDB() {
  Globals::clearTuples();
  sets::clearSet(relNamesHandle);
}
}  // namespace Facts
