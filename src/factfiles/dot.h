// factfiles/dot.h: module Dot, pictures of the fact base as Graphviz DOT files: the edges of
// relations, and the contain tree below an entity as nested clusters. Written through the
// output layer of TAOutput, so an output that cannot be opened is reported there.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "factbase/nametab.h"

namespace Dot {
void init();

struct Counts {
  int32_t nodes = 0, edges = 0, clusters = 0;
  // Names that Graphviz cannot read back exactly (see quoteID); each is also warned about.
  int32_t inexact = 0;
};

// A name as a DOT ID that Graphviz reads back as exactly that name. Graphviz keeps backslashes
// in IDs as they stand (only a backslash before a double quote or a line feed is an escape), so
// the name goes in double quotes with each double quote escaped and everything else as it is.
// That cannot carry an odd run of backslashes before a double quote, a line feed or the end; such
// a name goes in angle brackets (an HTML-like ID, taken literally) when its angle brackets nest.
// Failing both, the offending runs get one more backslash and exact is set to false.
std::string quoteID(std::string_view name, bool& exact);
// A text as a quoted label: Graphviz reads labels with escapes ("\\" a backslash, "\n" a line
// break, "\N" the node's name), so backslashes, double quotes and line feeds are escaped.
std::string quoteLabel(std::string_view text);

// The edges of the given relations (each relation once, tuples in table order, repeated tuples
// drawn once) as one digraph. Every entity is declared once, in order of first use, with the
// label attribute of the fact base (the relation "@_label") as its label where it has one;
// with relationLabels each edge is labelled with its relation's name. False when the file could
// not be opened (nothing is written then).
bool writeRelations(const std::string& fileName, const std::vector<NameNum>& relations,
                    bool relationLabels, Counts& counts);
// The contain tree below top: an entity that contains others is a cluster holding them, any
// other entity a node; labels as above. An entity contained twice (or in a cycle) is drawn
// once, inside the first container opened that lists it. With a depth limit d (0 or more; -1
// for none) the tree goes d levels below top, as showtree's does: an entity d levels down is a
// node, whatever it contains. False when the file could not be opened.
bool writeContainTree(const std::string& fileName, std::string_view top, Counts& counts,
                      int32_t depthLimit = -1);
}  // namespace Dot
