// eval/parser.h: the recursive-descent expression parser. It builds no tree: whenever it has an
// operator and its operands it runs one elementary assignment (target "=" operands) whose target
// is a fresh temporary, and passes the temporary's name upward as the sub-expression's value.
#pragma once
#include <string>

#include "eval/assign.h"
#include "eval/values.h"

namespace KalcModule {
// The tokens of one statement with a reading position and one token of look-ahead.
struct Cursor {
  const TokenArray* tokens = nullptr;
  int32_t count = 0;
  int32_t position = 1;  // next token to fetch
  std::string current, lookAhead;
};

// current := look-ahead; look-ahead := the next token, or "### EOF ###" past the last.
void advance(Cursor& c);
// Starts a cursor so that current is tokens[1].
void startCursor(Cursor& c, const TokenArray& tokens, int32_t count);
// Parses an expression from current on (the loosest level: and, &); returns its value's name.
std::string ands(Cursor& c, bool& ok);
// Runs one elementary assignment; writes "***Error: Bad syntax: " with its tokens when no form
// accepts it.
void evalCommand(TokenArray& tokens, int32_t count, bool& ok);

// Who gives the parser's elementary assignments their meaning. The evaluator does, unless a
// runner is installed: the SQL writer takes the same assignments, in the same order and with
// the same temporaries, to write a query instead of computing. release is called, as freeIfTemp
// would be, for every operand once its assignment has consumed it.
struct FormRunner {
  virtual void run(TokenArray& tokens, int32_t count, bool& ok) = 0;
  virtual void release(const std::string& name) = 0;

 protected:
  ~FormRunner() = default;
};
// Installs runner (nullptr: the evaluator again); returns the one it replaces.
FormRunner* setFormRunner(FormRunner* runner);
}  // namespace KalcModule
