// relops/relops.h: the operations of the command module that compute relations and sets on the
// tuple table: appending and listing tuples, the relation names in use, deletion and
// compaction, merge and comparison, composition and projection, closure, and the derived
// relations and sets. A relation is the bag of tuples carrying one relation name number; every
// operation appends its result at the end of the table under the result's name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "factbase/nametab.h"
#include "factbase/sets.h"

namespace KalcModule {
// ---- tuples.cpp: the table operations and the relation names in use.
// Appends (relation, source, target) as tuple DBSize + 1, growing the table when full. Note the
// argument order: source first.
void insertDB(NameNum source, NameNum relation, NameNum target);
// Writes into positions[1 .. count] the position of every tuple of relation, in table order;
// returns count. One pass over the table.
int32_t collectRelIndex(NameNum relation, std::vector<int32_t>& positions);
// The set of relation names in use (handle 1, made at start).
SetHandle relNames();
void setRelNames(SetHandle h);
// Records the relation names of tuples from + 1 .. DBSize in relNames, in name-number order;
// with verbal on, prints "Relations are: " and the set.
void findRelationNames(int32_t from);
// Interns text and tells whether that name is in relNames.
bool isRel(std::string_view text);
// Empties the tuple table and relNames (names stay interned).
void clearDB();
// When the tuples of relation `from` are exactly the last ones of the table, gives them relation
// `to` where they stand and returns how many there were; otherwise changes nothing and returns
// -1. relNames is left alone. The table then looks as if from's tuples had been appended under
// `to` and from's deleted, without the copy.
int32_t relabelTrailingTuples(NameNum from, NameNum to);

// ---- tupledel.cpp: deletion and compaction. Survivors keep their order; none of these
// changes relNames.
// Removes every tuple of relation at positions from .. DBSize; returns the new DBSize.
int32_t deleteRelationTuples(NameNum relation, int32_t from);
// Removes, among positions from .. DBSize, every tuple equal (relation, source, target) to a
// later one of the range: the last of each group survives. from = 0 or > DBSize: nothing.
void deleteDuplicateTuples(int32_t from);
void removeSetFromDB(SetHandle s);                                     // delset
void removeSetsFromDB(SetHandle s1, SetHandle s2, std::string_view keep);  // delsetset(keep)
void sliceSetFromDB(SetHandle s);                                      // slice
void wsliceSetFromDB(SetHandle s);                                     // wslice

// ---- relmerge.cpp: intersection ("^"), difference ("-") and the seven comparisons.
void relMerge(std::string_view op, NameNum result, NameNum left, NameNum right,
              bool& leftHasExtra, bool& rightHasExtra);
bool relComparison(std::string_view op, NameNum left, NameNum right);

// ---- relcomp.cpp: composition and projections.
// Appends left o right under result (which carries no tuples yet) and registers result.
void relComposition(NameNum result, NameNum left, NameNum right);
// s . R and R . s: new sets (owned by the caller); "***Sorry, '<R>' is not a relation" when R is
// no relation.
SetHandle srcDotRel(SetHandle s, std::string_view relation);
SetHandle relDotTrg(std::string_view relation, SetHandle s);

// ---- closur2.cpp: transitive and reflexive-transitive closure, appended under result.
void transitiveClosure2(NameNum result, NameNum relation);
void reflexiveTransitiveClosure(NameNum result, NameNum relation);

// ---- derived.cpp: derived relations and sets.
void assignRelSubtractID(std::string_view target, std::string_view relation);
// Appends A X B under relation, removes duplicates among the appended tuples, registers it.
void addCrossProduct(SetHandle a, NameNum relation, SetHandle b);
SetHandle newENTSet();
SetHandle doGrep(SetHandle s, std::string_view pattern);
void limitPattern(std::string_view pattern);
SetHandle findNodesInSubtree(std::string_view node);
SetHandle findNodesOfKind(std::string_view kind);
}  // namespace KalcModule
