// relops/relops.h: the operations of the command module that compute relations and sets on the
// tuple table: deletion and compaction, merge and comparison, composition and projection, closure,
// and the derived relations and sets. A relation is the bag of tuples carrying one relation name
// number; every operation appends its result at the end of the table under the result's name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "factbase/nametab.h"
#include "factbase/sets.h"

namespace KalcModule {
// ---- tupledel.cpp: deletion and compaction. Survivors keep their order; none of these
// changes relNames.
// Removes every tuple of relation at positions from .. DBSize; returns the new DBSize.
int32_t deleteRelationTuples(NameNum relation, int32_t from);
// Removes, among positions from .. DBSize, every tuple equal (relation, source, target) to a
// later one of the range: the last of each group survives. from = 0 or > DBSize: nothing.
void deleteDuplicateTuples(int32_t from);
void removeSetFromDB(SetHandle s);                                         // delset
void removeSetsFromDB(SetHandle s1, SetHandle s2, std::string_view keep);  // delsetset(keep)
void sliceSetFromDB(SetHandle s);                                          // slice
void wsliceSetFromDB(SetHandle s);                                         // wslice

// ---- relmerge.cpp: intersection ("^"), difference ("-") and the seven comparisons.
void relMerge(std::string_view op, NameNum result, NameNum left, NameNum right, bool& leftHasExtra,
              bool& rightHasExtra);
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
// ---- closround.cpp: the same two computed round by round (semi-naive iteration in the
// table): the model the tests compare the closure with.
void transitiveClosureByRounds(NameNum result, NameNum relation);
void reflexiveTransitiveClosureByRounds(NameNum result, NameNum relation);
// (e, e) under result for every name e at an end of tuples 1 .. upTo, in name order: what the
// reflexive closures add.
void appendIdentity(NameNum result, int32_t upTo);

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
