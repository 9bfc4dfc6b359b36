// display/showedge.h: the edges between two subtrees of the contain tree (showedge).
#pragma once
#include <cstdint>

#include "factbase/nametab.h"

namespace KalcModule {
// Writes the pair lines of s and t and of all pairs of their descendants, in post-order, to
// standard output and returns the number of tuples found from s's subtree into t's. Needs the
// adjacency lists (threadRels). Stops at the tree displays' depth guard.
int32_t showedge(NameNum s, NameNum t, int32_t depth);
// The command: lists built, pairs written, "No edges from <S> to <T>" when none was found.
void showedgeCommand(NameNum s, NameNum t);
}  // namespace KalcModule
