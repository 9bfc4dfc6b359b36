// display/showtree.h: the containment-tree display of the command module: the display settings,
// one entity (show, oshow), the whole tree or a subtree (showtree, puttoc) and one relation. The
// graph the displays walk is TreeGraph's (display/treegraph.h).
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

// Builds the graph every display walks (TreeGraph: the adjacency lists, the contain tree's
// roots, the cycle marks) and the display's own tables for it. Every name must be interned
// before.
void threadRels();

// ---- Displays. showNode writes through the output layer inside showtoc and to standard
// output otherwise; oshowNode always writes to standard output, names unquoted. Both need the
// lists of threadRels. A depth limit of noLimit shows every level.
struct NodeOptions {
  bool listChildren = false;  // the children by name, below the entity's lines
  bool recursive = false;     // the children displayed in turn, down to the limit
  bool showParents = false;   // a line for each container
  bool firstChild = true;     // opens its level ("[" rather than ">")
};
void showNode(NameNum e, int32_t depth, int32_t limit, NodeOptions o);
void oshowNode(NameNum e, int32_t depth, int32_t limit, NodeOptions o);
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
