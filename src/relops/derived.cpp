// relops/derived.cpp: relations and sets built directly from the tuple table or from sets: a
// relation without its loops, the cross product of two sets, all entities, name selection by
// pattern, the nodes below a node in the containment tree, the entities of a kind.
#include <iomanip>
#include <iostream>
#include <string>

#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/predef.h"
#include "factbase/text.h"
#include "relops/relops.h"

namespace KalcModule {
namespace {
// Clears the marks of nameTemp1 over every name and hands them out.
std::vector<int32_t>& clearedMarks() {
  auto& marks = Globals::nameTemp1();
  std::fill(marks.begin() + 1, marks.begin() + 1 + nameTab::nameCount(), 0);
  return marks;
}

SetHandle setOfMarks(const std::vector<int32_t>& marks) {
  const SetHandle s = sets::newEmptySet();
  sets::array2list(marks, nameTab::nameCount(), s);
  return s;
}
}  // namespace

void assignRelSubtractID(std::string_view targetText, std::string_view relationText) {
  // Interning may move the text a view points into: keep copies.
  const std::string target(targetText), relation(relationText);
  const NameNum t = nameTab::nameNum(target);
  const NameNum r = nameTab::nameNum(relation);
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  const bool progress = Globals::progress();
  const int32_t n = Globals::DBSize();
  int32_t added = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (rel[i] != r || src[i] == trg[i]) continue;
    const NameNum s = src[i], x = trg[i];
    Globals::appendTuple(t, s, x);
    if (progress && Text::atProgressStep(++added))
      std::cout << "    " << std::setw(4) << added << " " << nameTab::numName(x) << " "
                << nameTab::numName(s) << "\n";
  }
  if (Globals::verbal())
    std::cout << "Added " << Globals::DBSize() - n << " tuples for " << target << ". DBSize is "
              << Globals::DBSize() << "\n";
  sets::insertIntoSet(Facts::relNames(), t);
}

void addCrossProduct(SetHandle a, NameNum relation, SetHandle b) {
  const int32_t first = Globals::DBSize() + 1;
  for (int32_t ca = sets::firstLoc(a); ca != 0; ca = sets::nextLoc(ca)) {
    const NameNum x = sets::element(ca);
    for (int32_t cb = sets::firstLoc(b); cb != 0; cb = sets::nextLoc(cb))
      Globals::appendTuple(relation, x, sets::element(cb));
  }
  // Only the product's own tuples are compared: duplicates elsewhere in the table belong to
  // other relations' owners and stay.
  deleteDuplicateTuples(first);
  sets::insertIntoSet(Facts::relNames(), relation);
}

SetHandle newENTSet() {
  auto& marks = clearedMarks();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  const int32_t size = Globals::DBSize();
  for (int32_t i = 1; i <= size; ++i) marks[src[i]] = marks[trg[i]] = 1;
  return setOfMarks(marks);
}

SetHandle doGrep(SetHandle s, std::string_view pattern) {
  if (pattern == ".*") return sets::copySet(s);
  if (pattern.size() > 1 && pattern.front() == '^' && pattern.back() == '$') {
    const NameNum e = nameTab::nameNum(pattern.substr(1, pattern.size() - 2));
    return sets::isMember(e, s) ? sets::newSingletonSet(e) : sets::newEmptySet();
  }
  if (!pattern.empty() && pattern.front() == '^')
    return sets::subsetWithPrefix(pattern.substr(1), s);
  if (!pattern.empty() && pattern.back() == '$')
    return sets::subsetWithSuffix(pattern.substr(0, pattern.size() - 1), s);
  limitPattern(pattern);
  return sets::subsetWithSubstring(pattern, s);
}

void limitPattern(std::string_view pattern) {
  for (const char c : {'*', '[', ']'})
    if (pattern.find(c) != std::string_view::npos)
      std::cout << "Sorry, 'grep' doesn't support '" << c << "'\n";
}

SetHandle findNodesInSubtree(std::string_view nodeText) {
  const SetHandle result = sets::newEmptySet();
  const NameNum node = nameTab::nameNum(nodeText);
  const NameNum containPlus = nameTab::nameNum("$contain+");
  const NameNum contain = nameTab::nameNum("contain");
  transitiveClosure2(containPlus, contain);
  auto& marks = clearedMarks();
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  const int32_t size = Globals::DBSize();
  for (int32_t i = 1; i <= size; ++i)
    if (rel[i] == containPlus && src[i] == node) marks[trg[i]] = 1;
  sets::array2list(marks, nameTab::nameCount(), result);
  deleteRelationTuples(containPlus, 1);
  return result;
}

SetHandle findNodesOfKind(std::string_view kindText) {
  const SetHandle result = sets::newEmptySet();
  const NameNum kind = nameTab::nameNum(kindText);
  auto& marks = clearedMarks();
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  const int32_t size = Globals::DBSize();
  for (int32_t i = 1; i <= size; ++i)
    if (rel[i] == Predef::taINSTANCE && trg[i] == kind) marks[src[i]] = 1;
  sets::array2list(marks, nameTab::nameCount(), result);
  return result;
}
}  // namespace KalcModule
