// display/treegraph.h: module TreeGraph, the graph the displays walk: every tuple linked into
// the adjacency lists of its two ends, the roots of the contain tree, and the marks of the
// entities on a contain cycle that the depth guard stopped.
//
// The lists live in Globals' scratch arrays and are valid until another operation uses them:
// nameTemp1[e] / nameTemp2[e] head e's outgoing / incoming tuples, linked through DBSortTemp1 /
// DBSortTemp2 in ascending table order; 0 ends a list. Every name must be interned before the
// lists are built.
#pragma once
#include <cstdint>

#include "factbase/nametab.h"

namespace TreeGraph {
// Builds the lists of the table as it stands, and clears the cycle marks.
void build();
// The lists' arrays, for a walk that steps along them with plain loads; nothing resizes them
// while the lists are valid.
struct Arrays {
  const int32_t *outHead, *inHead, *outLink, *inLink;
};
Arrays arrays();
int32_t firstOut(NameNum e);
int32_t nextOut(int32_t tuple);
int32_t nextIn(int32_t tuple);
// Whether e contains something.
bool hasChild(NameNum e);
// The roots of the contain tree (names in a contain tuple without a parent), lowest name number
// first: false after "There is no root"; with several, their list goes to standard error.
bool findContainRoot(NameNum& root, int32_t& roots);
// Entities on a path the depth guard stopped (a contain cycle), cleared by build: the recursive
// displays do not follow such an entity back round the cycle a second time.
bool cycled(NameNum e);
void markCycled(NameNum e);
}  // namespace TreeGraph
