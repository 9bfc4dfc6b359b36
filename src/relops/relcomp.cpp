// relops/relcomp.cpp: composition and projection (not built yet: reported as unavailable).
#include <iostream>

#include "relops/relops.h"

namespace KalcModule {
void relComposition(NameNum, NameNum, NameNum) {
  std::cerr << "***Sorry, composition is not available in this build\n";
}
SetHandle srcDotRel(SetHandle, std::string_view) {
  std::cerr << "***Sorry, projection is not available in this build\n";
  return sets::newEmptySet();
}
SetHandle relDotTrg(std::string_view, SetHandle) {
  std::cerr << "***Sorry, projection is not available in this build\n";
  return sets::newEmptySet();
}
}  // namespace KalcModule
