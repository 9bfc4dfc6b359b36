// factfiles/tascan.cpp: the fact-base scanner.
#include "factfiles/tascan.h"

#include "factbase/predef.h"

namespace {
struct {
  NameNum leftParenName = 0;  // the quoted "(": an unquoted one is Predef::taLeftParen
} state;
}  // namespace

namespace TAScan {
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  Predef::init();
  Reset();
}

void Reset() {
  nameTab::nameNum("=");
  state.leftParenName = nameTab::nameNum("(");
  nameTab::nameNum(")");
  nameTab::nameNum("{");
  nameTab::nameNum("}");
}
}  // namespace TAScan
