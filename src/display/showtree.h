// display/showtree.h: the containment-tree display of the command module: the display settings,
// the adjacency lists every display walks, one entity (show, oshow), the whole tree or a subtree
// (showtree, puttoc) and one relation.
#pragma once
#include <cstdint>
#include <string>

#include "factbase/nametab.h"

namespace KalcModule {
constexpr int32_t noLimit = -1;
constexpr int32_t maxHiddenAttributes = 100;
constexpr int32_t maxTreeDepth = 99;

// ---- Display settings; reset restores layout, labels and the hidden list, not the brackets.
bool showLayout();
void setShowLayout(bool on);
bool showLabel();
void setShowLabel(bool on);
bool showBrackets();
void setShowBrackets(bool on);
int32_t hiddenAttributeCount();
NameNum hiddenAttribute(int32_t i);  // 1 .. hiddenAttributeCount
// Appends r to the hidden list; false (nothing changes) when it already holds 100 names.
bool hideAttribute(NameNum r);
// Removes every occurrence of r, the others keeping their order.
void unhideAttribute(NameNum r);

// ---- Adjacency lists in Globals' scratch arrays, valid until another operation uses them:
// nameTemp1[e] / nameTemp2[e] head e's outgoing / incoming tuples, linked through
// DBSortTemp1 / DBSortTemp2 in ascending table order; 0 ends a list. Every name must be
// interned before the lists are built.
void threadRels();
int32_t firstOut(NameNum e);
int32_t nextOut(int32_t tuple);
int32_t nextIn(int32_t tuple);
bool hasChild(NameNum e);
// Entities on a path the depth guard stopped (a contain cycle), cleared by threadRels: the
// recursive displays do not follow such an entity back round the cycle a second time.
bool cycled(NameNum e);
void markCycled(NameNum e);

// ---- Displays. showNode writes through the output layer inside showtoc and to standard
// output otherwise; oshowNode always writes to standard output, names unquoted. Both need the
// adjacency lists. A depth limit of noLimit shows every level.
void showNode(NameNum e, int32_t depth, int32_t limit, bool listChildren, bool recursive,
              bool showParents, bool firstChild);
void oshowNode(NameNum e, int32_t depth, int32_t limit, bool listChildren, bool recursive,
               bool showParents, bool firstChild);
// The roots of the contain tree (names in a contain tuple without a parent), lowest name number
// first: false after "There is no root"; with several, their list goes to standard error. Needs
// the adjacency lists.
bool findContainRoot(NameNum& root, int32_t& roots);
// The tree below root (0: the contain tree's root) into file; "stdOutput" is the standard error
// stream.
void showtoc(const std::string& file, NameNum root, int32_t limit);
// Every tuple of relation r in table order, to standard output.
void showRel(NameNum r);
void putShowOption();

// ---- Formatting, to standard output (putEdgeIndent, putLabel).
void putEdgeIndent(int32_t code, int32_t level);
void putLabel(NameNum e);
}  // namespace KalcModule
