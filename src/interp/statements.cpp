// interp/statements.cpp: the statements if, loop and for (not built yet: reported).
#include <iostream>

#include "interp/kalcmod_internal.h"

namespace KalcModule {
namespace {
int32_t depth = 0;
}  // namespace
int32_t forStmtDepth() { return depth; }
void ifStatement(const std::string&, int, std::string& ending, TokenArray&, int32_t) {
  std::cerr << "***Sorry, 'if' is not available in this build\n";
  ending = "EOF";
}
void loopStatement(const std::string&, int, std::string& ending, TokenArray& t, int32_t) {
  std::cerr << "***Sorry, '" << t[1] << "' is not available in this build\n";
  ending = "EOF";
}
}  // namespace KalcModule
