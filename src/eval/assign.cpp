// eval/assign.cpp: the statements built on expressions: x := expr, $ v := expr, a bare
// expression whose value is printed, and evaluation for a host through the result callbacks.
// Each one brackets its temporaries with a mark and frees them on every path.
#include <exception>
#include <iostream>

#include "eval/asgnop.h"
#include "eval/parser.h"
#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/numtext.h"
#include "relops/relops.h"
#include "runtime/evalreg.h"
#include "runtime/msg.h"

namespace KalcModule {
namespace {
// Ends the statement's temporaries however the evaluation ends.
struct TempMark {
  TempMark() { pushTempMark(); }
  ~TempMark() noexcept(false) {
    if (std::uncaught_exceptions() == 0) {
      clearAndPopTemps();
      return;
    }
    try {
      clearAndPopTemps();
    } catch (...) {
      // Already unwinding from a fatal error: that one is reported.
    }
  }
};
}  // namespace

void parseAssignment(TokenArray& tokens, int32_t count, bool& ok) {
  ok = true;
  const std::string target = tokens[1];
  if (isTempName(target) || numText::isNumber(target) || isQuoted(target)) {
    std::cerr << "***Error: Assignment to: " << target << "\n";
    return;
  }
  Cursor c;
  startCursor(c, tokens, count);
  advance(c);
  advance(c);  // current is the first token after ":="
  TempMark mark;
  std::string value;
  try {
    value = ands(c, ok);
  } catch (const asgnop::ValueFailed&) {
    asgnop::markFailed(target);
    return;
  }
  if (Facts::isRel(target)) {
    const NameNum r = nameTab::nameNum(target);
    sets::deleteFromSet(Facts::relNames(), r);
    deleteRelationTuples(r, 1);
  }
  if (asgnop::moveTempRelation(target, value)) {
    ok = true;
  } else {
    TokenArray copy;
    copy[1] = target;
    copy[2] = "=";
    copy[3] = value;
    evalCommand(copy, 3, ok);
    freeIfTemp(value);
  }
  if (c.current != eofToken) {
    Msg::ErrBegin("***Syntax error in Kalc command: ");
    for (int32_t i = 1; i <= count; ++i) Msg::ErrMid(tokens[i] + " ");
    Msg::ErrEnd("");
  }
}

void parseDollarAssignment(TokenArray& tokens, int32_t count, bool& ok) {
  ok = true;
  const std::string& v = tokens[2];
  if (!isSTRINGVar(v)) {
    std::cerr << "***Error. Syntax error: in $ " << v << " := ...\n";
    return;
  }
  TokenArray direct;
  direct[1] = evalSTRING(v, true);
  for (int32_t i = 3; i <= count; ++i) direct[i - 1] = tokens[i];
  parseAssignment(direct, count - 1, ok);
}

void parseExpression(TokenArray& tokens, int32_t count, bool& ok) {
  ok = true;
  Cursor c;
  startCursor(c, tokens, count);
  TempMark mark;
  std::string value;
  try {
    value = ands(c, ok);
  } catch (const asgnop::ValueFailed&) {
    return;
  }
  TokenArray line;
  line[1] = value;
  runLoneLine(line);  // prints the value's relation, set or string (or the lone word)
  freeIfTemp(value);
  if (c.current != eofToken) {
    std::cerr << "***Error. Bad syntax in Kalc command: ";
    for (int32_t i = 1; i <= count; ++i) std::cerr << tokens[i] << " ";
    std::cerr << "\n";
  }
}

void evalForHost(TokenArray& tokens, int32_t n) {
  if (n == 0) {
    EvalRegistry::putNoValue();
    return;
  }
  if (Globals::echoCommands()) {
    std::cout << "COMMAND: ";
    for (int32_t i = 1; i <= n; ++i) std::cout << tokens[i] << " ";
    std::cout << "\n";
  }
  Cursor c;
  startCursor(c, tokens, n);
  TempMark mark;
  bool ok = true;
  std::string value;
  try {
    value = ands(c, ok);
  } catch (const asgnop::ValueFailed&) {
    EvalRegistry::putNoValue();
    return;
  }
  if (Facts::isRel(value))
    putRelValue(value);
  else if (sets::isSetVar(value))
    putSetVarValue(value);
  else if (isSTRINGVar(value))
    EvalRegistry::putStringValue(STRINGVarValue(findSTRINGVar(value)));
  else
    EvalRegistry::putNoValue();
  freeIfTemp(value);
}
}  // namespace KalcModule
