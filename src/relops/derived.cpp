// relops/derived.cpp: derived relations and sets (not built yet: reported as unavailable).
#include <iostream>

#include "relops/relops.h"

namespace KalcModule {
namespace {
SetHandle unavailable(const char* what) {
  std::cerr << "***Sorry, '" << what << "' is not available in this build\n";
  return sets::newEmptySet();
}
}  // namespace
void assignRelSubtractID(std::string_view, std::string_view) { unavailable("R - ID"); }
void addCrossProduct(SetHandle, NameNum, SetHandle) { unavailable("X"); }
SetHandle newENTSet() { return unavailable("ENT"); }
SetHandle doGrep(SetHandle, std::string_view) { return unavailable("grep"); }
void limitPattern(std::string_view) {}
SetHandle findNodesInSubtree(std::string_view) { return unavailable("in"); }
SetHandle findNodesOfKind(std::string_view) { return unavailable("is"); }
}  // namespace KalcModule
