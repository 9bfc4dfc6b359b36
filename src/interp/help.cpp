// interp/help.cpp: the help menu and the help file (not built yet: reported).
#include <iostream>

#include "interp/kalcmod_internal.h"

namespace KalcModule {
void putHelp() { std::cerr << "***Sorry, help is not available in this build\n"; }
void putAllOfHelpToFile(const std::string&) {
  std::cerr << "***Sorry, help is not available in this build\n";
}
}  // namespace KalcModule
