// display/showedge.cpp: the edges between two subtrees of the contain tree.
#include "display/showedge.h"

#include <iostream>

#include "display/showtree.h"
#include "factbase/globals.h"
#include "factbase/predef.h"

namespace KalcModule {
int32_t showedge(NameNum s, NameNum t, int32_t depth) {
  // contain is expected to be acyclic; on a cycle the pairs would repeat for ever.
  if (depth > maxTreeDepth) {
    std::cerr << "***Error: Stopping with excessive tree depth: " << depth << "\n";
    return 0;
  }
  const std::string_view sText = nameTab::numName(s), tText = nameTab::numName(t);
  std::cout << "###showedge: src, trg: " << sText << "=" << s << " " << tText << "=" << t << "\n";
  putEdgeIndent(-1, depth);
  std::cout << sText << " ++> " << tText << "\n";
  const auto& rel = Globals::DBRel();
  const auto& trg = Globals::DBTrg();
  const NameNum contain = Predef::taContain;
  int32_t count = 0;
  const bool sParent = hasChild(s), tParent = hasChild(t);
  if (sParent) {
    for (int32_t cs = firstOut(s); cs != 0; cs = nextOut(cs)) {
      if (rel[cs] != contain) continue;
      if (!tParent) {
        count += showedge(trg[cs], t, depth + 1);
        continue;
      }
      for (int32_t ct = firstOut(t); ct != 0; ct = nextOut(ct))
        if (rel[ct] == contain) count += showedge(trg[cs], trg[ct], depth + 1);
    }
  } else if (tParent) {
    for (int32_t ct = firstOut(t); ct != 0; ct = nextOut(ct))
      if (rel[ct] == contain) count += showedge(s, trg[ct], depth + 1);
  }
  for (int32_t e = firstOut(s); e != 0; e = nextOut(e)) {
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
