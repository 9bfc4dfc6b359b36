// display/treegraph.cpp: the adjacency lists, the contain tree's roots and the cycle marks.
#include "display/treegraph.h"

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <vector>

#include "factbase/globals.h"
#include "factbase/predef.h"

namespace {
// The adjacency arrays, held here so that a step along a list is an indexed load in this file
// rather than a call into Globals per step.
struct Lists {
  std::vector<int32_t>& outHead = Globals::nameTemp1();
  std::vector<int32_t>& inHead = Globals::nameTemp2();
  std::vector<int32_t>& outLink = Globals::DBSortTemp1();
  std::vector<int32_t>& inLink = Globals::DBSortTemp2();
};

const Lists& lists() {
  static const Lists held;
  return held;
}

// By name number: the entity was on a path the depth guard stopped. Sized by the first mark:
// most displays meet no cycle.
std::vector<uint8_t> cycledMarks;
}  // namespace

namespace TreeGraph {
void build() {
  const int32_t names = nameTab::nameCount();
  auto& outHead = Globals::nameTemp1();
  auto& inHead = Globals::nameTemp2();
  auto& outLink = Globals::DBSortTemp1();
  auto& inLink = Globals::DBSortTemp2();
  std::fill(outHead.begin(), outHead.begin() + names + 1, 0);
  std::fill(inHead.begin(), inHead.begin() + names + 1, 0);
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  // From the last tuple to the first, each put in front: every list ends up in table order.
  for (int32_t i = Globals::DBSize(); i >= 1; --i) {
    outLink[i] = outHead[src[i]];
    outHead[src[i]] = i;
    inLink[i] = inHead[trg[i]];
    inHead[trg[i]] = i;
  }
  cycledMarks.clear();
}

Arrays arrays() {
  return {lists().outHead.data(), lists().inHead.data(), lists().outLink.data(),
          lists().inLink.data()};
}

int32_t firstOut(NameNum e) { return lists().outHead[e]; }
int32_t nextOut(int32_t tuple) { return lists().outLink[tuple]; }
int32_t nextIn(int32_t tuple) { return lists().inLink[tuple]; }

bool hasChild(NameNum e) {
  const auto& rel = Globals::DBRel();
  for (int32_t t = firstOut(e); t != 0; t = nextOut(t))
    if (rel[t] == Predef::taContain) return true;
  return false;
}

bool findContainRoot(NameNum& root, int32_t& roots) {
  const int32_t names = nameTab::nameCount();
  const NameNum* const rel = Globals::DBRel().data();
  const Arrays a = arrays();
  // A root has children and no parent; the lists answer both without another pass over the
  // table. Most names have no tuple of their own out: they are done with one load.
  auto isRoot = [rel, a](NameNum e) {
    if (a.outHead[e] == 0) return false;
    for (int32_t t = a.inHead[e]; t != 0; t = a.inLink[t])
      if (rel[t] == Predef::taContain) return false;
    for (int32_t t = a.outHead[e]; t != 0; t = a.outLink[t])
      if (rel[t] == Predef::taContain) return true;
    return false;
  };
  root = 0;
  roots = 0;
  for (NameNum e = 1; e <= names; ++e)
    if (isRoot(e) && ++roots == 1) root = e;
  if (roots == 0) {
    std::cerr << "***Error: Can't show contain tree. There is no root.\n";
    return false;
  }
  if (roots > 1) {
    std::cerr << "***Error: More than one root (" << roots << " roots) in contain tree\n";
    int32_t k = 0;
    for (NameNum e = root; e <= names; ++e)
      if (isRoot(e))
        std::cerr << "   *** Root #" << std::setw(2) << ++k << ": " << nameTab::numName(e) << "\n";
  }
  return true;
}

bool cycled(NameNum e) {
  return static_cast<size_t>(e) < cycledMarks.size() && cycledMarks[e] != 0;
}

void markCycled(NameNum e) {
  if (cycledMarks.empty()) cycledMarks.assign(static_cast<size_t>(nameTab::nameCount()) + 1, 0);
  cycledMarks[e] = 1;
}
}  // namespace TreeGraph
