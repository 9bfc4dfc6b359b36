// eval/asgnop.h: what the two halves of the elementary assignments share: the ways of binding
// a result, reading operands, and the progress and report lines.
#pragma once
#include <string>
#include <string_view>

#include "eval/assign.h"
#include "eval/values.h"

namespace KalcModule {
namespace asgnop {
// The elementary assignment forms, in the order in which they are tried: matchForm in
// asgnop.cpp tests them in exactly this order, and the first that matches runs. Keep the order
// and matchForm in step. runRelationForm (asgnop.cpp) runs the forms that compute relations from
// the tuple table and hands every other form to runValueForm (valforms.cpp); each switch names
// every form, so the compiler reports a form that neither runs.
enum class AsgnForm {
  none,
  relUnion,           // 1
  relDifference,      // 2
  relIntersection,    // 3
  relComposition,     // 4
  head,               // 5
  tail,               // 6
  stc,                // 7
  rel2tripleset,      // 8
  inverse,            // 9
  setDotRel,          // 10
  relDotSet,          // 11
  edgesOf,            // 12
  edgesTo,            // 13
  closure,            // 14
  reflexiveClosure,   // 15
  emptyRel,           // 16
  domain,             // 17
  range,              // 18
  entities,           // 19
  id,                 // 20
  emptySet,           // 21
  allDomain,          // 22
  allRange,           // 23
  allEntities,        // 24
  relNameSet,         // 25
  setNameSet,         // 26
  stringNameSet,      // 27
  identity,           // 28
  negation,           // 29
  booleanNot,         // 30
  setCount,           // 31
  setTotal,           // 32
  setAverage,         // 33
  setMax,             // 34
  setMin,             // 35
  dollar,             // 36
  getenv,             // 37
  sysexec,            // 38
  sysexec2,           // 39
  shellQuote,         // 40
  pick,               // 41
  relCount,           // 42
  arithmetic,         // 43
  outdegree,          // 44
  indegree,           // 45
  setGrep,            // 46
  grep,               // 47
  setIn,              // 48
  in,                 // 49
  setIs,              // 50
  is,                 // 51
  relComparison,      // 52
  numberComparison,   // 53
  setComparison,      // 54
  stringComparison,   // 55
  booleanConnective,  // 56
  cat,                // 57
  triple2relname,     // 58
  setUnion,           // 59
  setConstructor,     // 60
  setDifference,      // 61
  setIntersection,    // 62
  crossProduct,       // 63
  prefix,             // 64
  suffix,             // 65
  relCopy,            // 66
  quotedString,       // 67
  stringCopy,         // 68
  literalString,      // 69
  setCopy,            // 70
  setOfWord,          // 71
};

// The kinds of the operand tokens, as the dispatch asks for them. By default the evaluator's own
// (the relations, set variables and string variables in use); the SQL writer answers for the
// values of the script it translates. isRel interns what it tests, as the dispatch always did.
struct OperandKinds {
  virtual bool isRel(const std::string& w) const;
  virtual bool isSetVar(const std::string& w) const;
  virtual bool isStringVar(const std::string& w) const;
  virtual bool isNumeric(const std::string& w) const;  // a numeric string
  virtual bool isBool(const std::string& w) const;     // a boolean string
  virtual ~OperandKinds() = default;
};
// The first form (in AsgnForm's order) that tokens[1 .. n] match, or none. The conditions are
// tested in the order written, so their side effects happen in that order. Quoted literals are
// told by their text alone.
AsgnForm matchForm(const TokenArray& tokens, int32_t n, const OperandKinds& kinds);

// A form that reached a switch that does not run it: an internal fault, never a user's.
[[noreturn]] void unhandledForm(AsgnForm form);

// The tokens of one elementary assignment: t = tokens[1], tokens[2] is "=".
struct Form {
  TokenArray& tok;
  int32_t n;
  const std::string& t() const { return tok[1]; }
};

// A value that could not be had, its error already written: the statement stops there, its
// target is not assigned and nothing after it in the statement runs (no command either).
struct ValueFailed {};
// The target of a statement stopped by a failed value is marked until it is next assigned a
// string, and so is a text cut short by "cat"; copies and catenations of a marked value are
// marked. A command built from one is refused, never run with an earlier or a partial value.
void markFailed(std::string_view target);
bool failedValue(std::string_view name);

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

// Runs one of the forms on sets, strings, numbers, booleans and the system (those whose results
// are not relations computed from the tuple table).
void runValueForm(AsgnForm form, Form& f);
}  // namespace asgnop
}  // namespace KalcModule
