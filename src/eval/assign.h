// eval/assign.h: the assignment statement and the expression evaluator as the interpreter uses
// them: x := expn, $ x := expn, a bare expression, and one elementary assignment.
#pragma once
#include <cstdint>

#include "eval/values.h"

namespace KalcModule {
void parseAssignment(TokenArray& tokens, int32_t count, bool& ok);
void parseDollarAssignment(TokenArray& tokens, int32_t count, bool& ok);
void parseExpression(TokenArray& tokens, int32_t count, bool& ok);
// One elementary assignment: tokens[2] is "="; ok is false when no form matches.
void assignOpCommands(TokenArray& tokens, int32_t count, bool& ok);

// The value of tokens[1 .. n] reported through the host's result callbacks (EvalRegistry).
void evalForHost(TokenArray& tokens, int32_t n);
}  // namespace KalcModule
