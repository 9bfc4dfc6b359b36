// relops/relmerge.cpp: relation merge and comparison (not built yet: reported as unavailable).
#include <iostream>

#include "relops/relops.h"

namespace KalcModule {
void relMerge(std::string_view op, NameNum, NameNum, NameNum, bool& leftHasExtra,
              bool& rightHasExtra) {
  std::cerr << "***Sorry, relation operator '" << op << "' is not available in this build\n";
  leftHasExtra = rightHasExtra = false;
}
bool relComparison(std::string_view op, NameNum left, NameNum right) {
  bool l = false, r = false;
  relMerge(op, -1, left, right, l, r);
  return false;
}
}  // namespace KalcModule
