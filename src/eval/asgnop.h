// eval/asgnop.h: what the two halves of the elementary assignments share: the ways of binding
// a result, reading operands, and the progress and report lines.
#pragma once
#include <string>
#include <string_view>

#include "eval/assign.h"
#include "eval/values.h"

namespace KalcModule {
namespace asgnop {
// The tokens of one elementary assignment: t = tokens[1], tokens[2] is "=".
struct Form {
  TokenArray& tok;
  int32_t n;
  const std::string& t() const { return tok[1]; }
};

void bindRelation(std::string_view t);                        // t's name into relNames
void bindSet(std::string_view t, SetHandle h);                // t becomes (or stays) a set variable
void bindString(std::string_view t, std::string_view value);  // t becomes a string variable

// The numeric value of a numeric string (a number literal or a string variable holding one).
double numericValue(std::string_view text);
// The truth of a boolean string.
bool truth(std::string_view text);
// "true" or "false".
const char* boolText(bool b);
// A string result longer than 255 characters keeps its first 255, with a warning naming what.
std::string keepStringSize(std::string value, const char* what);

// The copy of a relation (target = value) for a temporary value that the caller frees right
// after. When value's tuples end the table they take the target's name where they stand: the
// table, relNames and the report are then as the copy and the freeing would leave them, but a
// large value is never held twice. Returns false and changes nothing when they do not end the
// table, when value is not only a relation, or when progress lines (the copy's own) are on; the
// caller then copies and frees.
bool moveTempRelation(std::string_view target, std::string_view value);

// Runs one of the forms on sets, strings, numbers, booleans and the system (the numbers of the
// form table in asgnop.cpp whose results are not relations computed from the tuple table).
void runValueForm(int formNumber, Form& f);
}  // namespace asgnop
}  // namespace KalcModule
