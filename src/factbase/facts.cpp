// factbase/facts.cpp: tuple appending and listing, and the relation names in use.
#include "factbase/facts.h"

#include <algorithm>
#include <bit>
#include <iostream>
#include <vector>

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
  // One bit a name: the marks stay in the cache while the tuples stream past, and no
  // name-sized work array is taken (it would then grow with every load that follows).
  const int32_t names = nameTab::nameCount();
  std::vector<uint64_t> marks(static_cast<size_t>(names) / 64 + 1);
  const auto& rel = Globals::DBRel();
  const int32_t size = Globals::DBSize();
  for (int32_t i = from + 1; i <= size; ++i) {
    const auto r = static_cast<uint32_t>(rel[i]);
    marks[r / 64] |= uint64_t{1} << (r % 64);
  }
  for (size_t w = 0; w < marks.size(); ++w)
    for (uint64_t bits = marks[w]; bits != 0; bits &= bits - 1)
      sets::insertIntoSet(
          relNamesHandle,
          static_cast<NameNum>(w * 64 + static_cast<size_t>(std::countr_zero(bits))));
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
