// eval/parser.cpp: the expression parser (not built yet: reported).
#include <iostream>

#include "interp/kalcmod_internal.h"

namespace KalcModule {
void parseExpression(TokenArray& t, int32_t n, bool& ok) {
  ok = true;
  std::cerr << "***Sorry, expressions are not available in this build: ";
  for (int32_t i = 1; i <= n; ++i) std::cerr << t[i] << " ";
  std::cerr << "\n";
}
void parseAssignment(TokenArray& t, int32_t n, bool& ok) { parseExpression(t, n, ok); }
void parseDollarAssignment(TokenArray& t, int32_t n, bool& ok) { parseExpression(t, n, ok); }
void assignOpCommands(TokenArray&, int32_t, bool& ok) { ok = false; }
void EvalExpression(const std::string&) {}
}  // namespace KalcModule
