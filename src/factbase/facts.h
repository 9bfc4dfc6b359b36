// factbase/facts.h: module Facts, the fact base as the rest of the system sees it: appending
// and listing tuples, emptying the table, and the set relNames of the relation names in use.
// The tuple table itself (and every change of it) is module Globals'.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "factbase/nametab.h"
#include "factbase/sets.h"

namespace Facts {
// Creates relNames (the first set made, so it is handle 1) and records the relation names of
// the (empty) table.
void init();
// Appends (relation, source, target) as tuple DBSize + 1, growing the table when full. Note the
// argument order: source first. It is the tuple sink the fact-file readers are handed.
void insertDB(NameNum source, NameNum relation, NameNum target);
// Writes into positions[1 .. count] the position of every tuple of relation, in table order;
// returns count. One pass over the table.
int32_t collectRelIndex(NameNum relation, std::vector<int32_t>& positions);
// The set of relation names in use. It belongs to the fact base: no set variable holds it and
// the release of unused sets must spare it.
SetHandle relNames();
// Records the relation names of tuples from + 1 .. DBSize in relNames, in name-number order;
// with verbal on, prints "Relations are: " and the set.
void findRelationNames(int32_t from);
// Interns text and tells whether that name is in relNames.
bool isRel(std::string_view text);
// Empties the tuple table and relNames (names stay interned).
void clearDB();
}  // namespace Facts
