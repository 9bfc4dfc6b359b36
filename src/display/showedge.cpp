// display/showedge.cpp: the edges between two subtrees of the contain tree.
#include "display/showedge.h"

#include <array>
#include <iostream>

#include "display/showtree.h"
#include "display/treegraph.h"
#include "factbase/globals.h"
#include "factbase/predef.h"

namespace {
// The two ends of the pairs from the first one down to the pair being shown, by depth.
std::array<NameNum, KalcModule::maxTreeDepth + 1> sPath, tPath;

// Whether e, a child on one side, leads back round a cycle the depth guard has stopped.
bool onCycle(NameNum e, const std::array<NameNum, KalcModule::maxTreeDepth + 1>& path,
             int32_t depth) {
  if (!TreeGraph::cycled(e)) return false;
  for (int32_t d = 0; d <= depth; ++d)
    if (path[d] == e) return true;
  return false;
}
}  // namespace

namespace KalcModule {
int32_t showedge(NameNum s, NameNum t, int32_t depth) {
  // contain is expected to be acyclic; on a cycle the pairs would repeat for ever.
  if (depth > maxTreeDepth) {
    std::cerr << "***Error: Stopping with excessive tree depth: " << depth << "\n";
    // Once the guard has stopped a cycle, its later ways in are not followed again: with two
    // children inside a cycle the pairs would multiply at every level.
    for (int32_t d = 0; d < depth; ++d) {
      TreeGraph::markCycled(sPath[d]);
      TreeGraph::markCycled(tPath[d]);
    }
    return 0;
  }
  sPath[depth] = s;
  tPath[depth] = t;
  const std::string_view sText = nameTab::numName(s), tText = nameTab::numName(t);
  std::cout << "###showedge: src, trg: " << sText << "=" << s << " " << tText << "=" << t << "\n";
  putEdgeIndent(-1, depth);
  std::cout << sText << " ++> " << tText << "\n";
  const auto& rel = Globals::DBRel();
  const auto& trg = Globals::DBTrg();
  const NameNum contain = Predef::taContain;
  int32_t count = 0;
  const bool sParent = TreeGraph::hasChild(s), tParent = TreeGraph::hasChild(t);
  if (sParent) {
    for (int32_t cs = TreeGraph::firstOut(s); cs != 0; cs = TreeGraph::nextOut(cs)) {
      if (rel[cs] != contain || onCycle(trg[cs], sPath, depth)) continue;
      if (!tParent) {
        count += showedge(trg[cs], t, depth + 1);
        continue;
      }
      for (int32_t ct = TreeGraph::firstOut(t); ct != 0; ct = TreeGraph::nextOut(ct))
        if (rel[ct] == contain && !onCycle(trg[ct], tPath, depth))
          count += showedge(trg[cs], trg[ct], depth + 1);
    }
  } else if (tParent) {
    for (int32_t ct = TreeGraph::firstOut(t); ct != 0; ct = TreeGraph::nextOut(ct))
      if (rel[ct] == contain && !onCycle(trg[ct], tPath, depth))
        count += showedge(s, trg[ct], depth + 1);
  }
  for (int32_t e = TreeGraph::firstOut(s); e != 0; e = TreeGraph::nextOut(e)) {
    if (trg[e] != t) continue;
    putEdgeIndent(-2, depth);
    std::cout << sText << " > " << nameTab::numName(rel[e]) << " > " << tText << "\n";
    ++count;
  }
  putEdgeIndent(count, depth);
  std::cout << sText << " --> " << tText << "\n";
  return count;
}

void showedgeCommand(NameNum s, NameNum t) {
  threadRels();
  if (showedge(s, t, 0) == 0)
    std::cout << "No edges from " << nameTab::numName(s) << " to " << nameTab::numName(t) << "\n";
}
}  // namespace KalcModule
