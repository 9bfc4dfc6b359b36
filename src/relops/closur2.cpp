// relops/closur2.cpp: transitive closure (not built yet: reported as unavailable).
#include <iostream>

#include "relops/relops.h"

namespace KalcModule {
void transitiveClosure2(NameNum, NameNum) {
  std::cerr << "***Sorry, closure is not available in this build\n";
}
void reflexiveTransitiveClosure(NameNum, NameNum) {
  std::cerr << "***Sorry, closure is not available in this build\n";
}
}  // namespace KalcModule
