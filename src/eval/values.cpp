// eval/values.cpp: the value model. A relation is a name in relNames, a set a set variable,
// a string a string variable; anything else is a literal. This file holds the string variables, the
// conversions operations apply to their operands, the temporaries of a statement, and the printing
// of values for the commands and for a host.
#include "eval/values.h"

#include <array>
#include <iostream>
#include <utility>
#include <vector>

#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/numtext.h"
#include "factbase/sets.h"
#include "factbase/text.h"
#include "relops/relops.h"
#include "runtime/evalreg.h"
#include "runtime/runstatus.h"

namespace KalcModule {
namespace {
// makeSTRINGVar stops the run with code 255 once 100 string variables exist, and pushTempMark
// stops it once 100 marks are open.
const int32_t maxSTRINGVars = 100;
const int32_t maxTempMarks = 100;

// String variables are known outside by their 1-based position in STRINGVars, with 0 meaning
// absent. Each pushTempMark saves the current tempCount on tempMarkStack, and tempMarkTop counts
// the saved entries.
struct {
  // Erasing a variable shifts every later one down by one, so a position from findSTRINGVar is
  // only good until the next clearSTRINGVar.
  std::vector<std::pair<std::string, std::string>> STRINGVars;  // (name, value), creation order
  int32_t tempCount = 0;
  std::array<int32_t, maxTempMarks> tempMarkStack{};
  int32_t tempMarkTop = 0;
} state;

// The text a set operand stands for when it is not a set variable.
std::string singletonText(std::string_view text) {
  // A string variable gives its value; any other text is returned as written, with any quotes
  // kept. For example, x holding "a" gives a, and 'b' stays 'b'.
  const int32_t p = findSTRINGVar(text);
  return p > 0 ? state.STRINGVars[p - 1].second : std::string(text);
}

// The warning for an operand taken as a one-element set. A bare word there, neither a string
// variable, a quoted name nor a relation, is most often a misspelled relation or set variable,
// so under --strict it stops the run like an error: a check with a typo must not pass.
void singletonWarning(std::string_view text, const std::string& v, const char* end) {
  std::cerr << "***Warning: '" << v << "' is assumed to be singleton set" << end << "\n";
  // The warning always prints, but under --strict only a bare word records an error.
  if (RunStatus::strict() && findSTRINGVar(text) == 0 && !isQuoted(text) && !Facts::isRel(text))
    RunStatus::noteError();
}

void eraseAll(std::string& s, std::string_view pair) {
  // Each search starts again from the beginning and erases only the backslash. So \" becomes ",
  // and a run of backslashes before a quote is removed completely.
  for (size_t at = s.find(pair); at != std::string::npos; at = s.find(pair)) s.erase(at, 1);
}

// The heading and closing lines that verbal adds around a listed relation.
void relHeading(std::string_view name) {
  // A temporary is listed with a bare heading instead of its tmp# name.
  if (isTempName(name))
    std::cout << "Relation:\n";
  else
    std::cout << "Relation " << name << ":\n";
}
void relClosing(int32_t tuples) {
  if (tuples > 0)
    std::cout << "        " << tuples << " tuples\n";
  else
    std::cout << "    Relation is empty\n";
}

// The source is padded to 14 columns so the targets line up.
void putTuple(NameNum src, NameNum trg) {
  std::cout << "    " << Text::padRight(nameTab::numName(src), 14) << " " << nameTab::numName(trg)
            << "\n";
}
}  // namespace

bool isQuoted(std::string_view t) {
  // Both ends must carry the same quote character, so 'a" is not quoted. A single quote character
  // alone is also not quoted.
  return t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front();
}

// Returns the 1-based position of the first variable with this name. makeSTRINGVar does not check
// for an existing name, so a later duplicate is never found.
int32_t findSTRINGVar(std::string_view name) {
  for (size_t i = 0; i < state.STRINGVars.size(); ++i)
    if (state.STRINGVars[i].first == name) return static_cast<int32_t>(i) + 1;
  return 0;
}

bool isSTRINGVar(std::string_view name) { return findSTRINGVar(name) > 0; }
// p must be a position above 0 from findSTRINGVar; no range check is made here.
const std::string& STRINGVarValue(int32_t p) { return state.STRINGVars[p - 1].second; }
const std::string& STRINGVarName(int32_t p) { return state.STRINGVars[p - 1].first; }
int32_t STRINGVarsSize() { return static_cast<int32_t>(state.STRINGVars.size()); }

// A quoted number is neither a number literal nor a variable, so it is not numeric.
bool isNumeric(std::string_view text) {
  if (numText::isNumber(text)) return true;
  const int32_t p = findSTRINGVar(text);
  return p > 0 && numText::isNumber(STRINGVarValue(p));
}

// Only the exact words true and false count, either literally or as the stored value of a string
// variable.
bool isBOOL(std::string_view text) {
  if (text == "true" || text == "false") return true;
  const int32_t p = findSTRINGVar(text);
  return p > 0 && (STRINGVarValue(p) == "true" || STRINGVarValue(p) == "false");
}

void makeSTRINGVar(std::string_view name, std::string_view value) {
  // The limit is checked before the append; only the value is cut to strSize characters, not the
  // name.
  if (STRINGVarsSize() == maxSTRINGVars) {
    std::cout << "Sorry, out of room for new string variable " << name << "\n";
    Globals::stop(255);
  }
  state.STRINGVars.emplace_back(std::string(name), std::string(value.substr(0, strSize)));
}

void assignExistingSTRINGVar(std::string_view name, std::string_view value) {
  // The variable must already exist, because the position found is used without a check.
  state.STRINGVars[findSTRINGVar(name) - 1].second = std::string(value.substr(0, strSize));
}

void clearSTRINGVar(std::string_view name) {
  const int32_t p = findSTRINGVar(name);
  // Deleting an unknown name reports an error and changes nothing.
  if (p == 0) {
    std::cerr << "***Error: Attempt to delete non-existent string var: " << name << "\n";
    return;
  }
  state.STRINGVars.erase(state.STRINGVars.begin() + (p - 1));
}

void clearSTRINGVars() { state.STRINGVars.clear(); }

std::string unquote(std::string_view text) {
  // Drops the first and last characters without checking them; callers pass text that isQuoted
  // accepted.
  std::string s(text.substr(1, text.size() >= 2 ? text.size() - 2 : 0));
  // For example, 'it\'s' becomes it's.
  eraseAll(s, "\\\"");
  eraseAll(s, "\\'");
  return s;
}

// A variable wins over a literal, and a quoted literal over a bare word. Only the bare-word case
// can warn.
std::string evalSTRING(std::string_view text, bool warn) {
  const int32_t p = findSTRINGVar(text);
  if (p > 0) return STRINGVarValue(p);
  if (isQuoted(text)) return unquote(text);
  if (warn) std::cerr << "***Warning: Treating '" << text << "' as a string literal\n";
  return std::string(text);
}

// isNew is true when handle is a fresh singleton built here. It is false when handle is the
// variable's own stored set, which is not a copy.
void evalSet(std::string_view text, SetHandle& handle, bool& isNew) {
  if (sets::isSetVar(text)) {
    handle = sets::findSetValue(text);
    isNew = false;
    return;
  }
  const std::string v = singletonText(text);
  handle = sets::newSingletonSet(nameTab::nameNum(v));
  isNew = true;
  singletonWarning(text, v, ".");
}

// Always returns a new set: a copy for a set variable. The caller can then change or free it
// without touching the variable.
SetHandle evalSetAsTempCanWarn(std::string_view text, bool warn) {
  if (sets::isSetVar(text)) return sets::copySet(sets::findSetValue(text));
  const std::string v = singletonText(text);
  if (warn) singletonWarning(text, v, "");
  return sets::newSingletonSet(nameTab::nameNum(v));
}

// Unlike evalSet, a bare word gives no warning. A set variable or relation is reported as an
// error: the set variable still yields its own set, and a relation yields an empty set.
void evalStringAsSingleton(std::string_view text, SetHandle& handle, bool& isNew) {
  if (sets::isSetVar(text)) {
    std::cerr << "***Error: '" << text << " should be a string value\n";
    handle = sets::findSetValue(text);
    isNew = false;
    return;
  }
  if (Facts::isRel(text)) {
    std::cerr << "***Error: '" << text << " should be a string value\n";
    handle = sets::newEmptySet();
    isNew = true;
    return;
  }
  handle = sets::newSingletonSet(nameTab::nameNum(singletonText(text)));
  isNew = true;
}

// Both error cases give a new empty set, so the result can always be freed as a temporary.
SetHandle evalStringAsSingletonTemp(std::string_view text) {
  if (sets::isSetVar(text) || Facts::isRel(text)) {
    std::cerr << "***Error: '" << text << " should be a string value\n";
    return sets::newEmptySet();
  }
  return sets::newSingletonSet(nameTab::nameNum(singletonText(text)));
}

bool isTempName(std::string_view name) { return name.substr(0, Globals::lenTempPrefix) == "tmp#"; }

// The counter is increased before use, so after tempCount 3 the next name is tmp#4.
std::string newTemp() { return "tmp#" + std::to_string(++state.tempCount); }

void pushTempMark() {
  if (state.tempMarkTop == maxTempMarks) {
    std::cerr << "***Error: Overflow of tempMarkStack\n";
    Globals::stop(255);
  }
  // Temporaries made after this point get numbers above the saved count.
  state.tempMarkStack[state.tempMarkTop++] = state.tempCount;
}

// Needs a matching pushTempMark first. With a mark of 2 and tempCount 5, it frees tmp#3 to tmp#5
// and resets the count to 2, so the next temporary is tmp#3 again.
void clearAndPopTemps() {
  const int32_t m = state.tempMarkStack[state.tempMarkTop - 1];
  for (int32_t i = m + 1; i <= state.tempCount; ++i) freeIfTemp("tmp#" + std::to_string(i));
  state.tempCount = m;
  --state.tempMarkTop;
  // Runs after the temporaries are dropped from relNames, so their sets can be found unused.
  sets::freeUnusedSets(Facts::relNames());
}

void freeIfTemp(std::string_view name) {
  // A temporary is checked as a string variable, then a relation, then a set variable, and only
  // the first kind found is freed.
  if (!isTempName(name)) return;
  if (isSTRINGVar(name)) {
    clearSTRINGVar(name);
  } else if (Facts::isRel(name)) {
    const NameNum r = nameTab::nameNum(name);
    // The relation leaves relNames and its tuples are deleted.
    sets::deleteFromSet(Facts::relNames(), r);
    deleteRelationTuples(r, 1);
  } else if (sets::isSetVar(name)) {
    sets::deleteSetVar(name);
  }
}

int32_t tempCount() { return state.tempCount; }
int32_t tempMarkTop() { return state.tempMarkTop; }

void putRel(std::string_view name) {
  const bool verbal = Globals::verbal();
  if (verbal) relHeading(name);
  const NameNum r = nameTab::nameNum(name);
  auto& rel = Globals::DBRel();
  auto& src = Globals::DBSrc();
  auto& trg = Globals::DBTrg();
  const int32_t size = Globals::DBSize();
  int32_t printed = 0;
  // The store is 1-based up to DBSize; tuples print in storage order after one scan of the whole
  // store.
  for (int32_t i = 1; i <= size; ++i)
    if (rel[i] == r) {
      putTuple(src[i], trg[i]);
      ++printed;
    }
  if (verbal) relClosing(printed);
}

// begin is the 1-based ordinal among this relation's tuples. With begin 3, count 2 and 10 tuples,
// the 3rd and 4th print and the summary says "Sampled 2 of 10".
void putRelSample(std::string_view name, int32_t begin, int32_t count) {
  if (Globals::verbal()) std::cout << "Relation " << name << ":\n";
  const NameNum r = nameTab::nameNum(name);
  auto& rel = Globals::DBRel();
  const int32_t size = Globals::DBSize();
  int32_t number = 0, printed = 0;
  // Every slot is scanned even after count tuples have printed, so the total is exact.
  for (int32_t i = 1; i <= size; ++i) {
    if (rel[i] != r) continue;
    ++number;
    if (number >= begin && printed < count) {
      putTuple(Globals::DBSrc()[i], Globals::DBTrg()[i]);
      ++printed;
    }
  }
  // The summary line prints whether or not verbal is set.
  if (number > 0)
    std::cout << "        Sampled " << printed << " of " << number << " tuples\n";
  else
    std::cout << "    Relation is empty\n";
}

void putSetVar(std::string_view name) {
  if (!sets::isSetVar(name)) {
    std::cerr << "***" << name << " is not a set\n";
    return;
  }
  const SetHandle h = sets::findSetValue(name);
  if (sets::count(h) == 0)
    std::cout << "Set is empty\n";
  else
    sets::putSet(std::cout, h);
}

void putSetVarSample(std::string_view name, int32_t begin, int32_t count) {
  if (!sets::isSetVar(name)) {
    std::cerr << "***" << name << " is not a set\n";
    return;
  }
  const SetHandle h = sets::findSetValue(name);
  if (sets::count(h) == 0) {
    std::cout << "Set " << name << " is empty\n";
    return;
  }
  int32_t number = 0, printed = 0;
  // Locations chain until 0. The loop stops once count elements are printed, and the total shown
  // comes from sets::count.
  for (int32_t c = sets::firstLoc(h); c != 0; c = sets::nextLoc(c)) {
    if (++number < begin) continue;
    if (printed >= count) break;
    std::cout << "    " << nameTab::numName(sets::element(c)) << "\n";
    ++printed;
  }
  std::cout << "        Sampled " << printed << " of " << sets::count(h) << " elements\n";
}

void putSTRINGVar(std::string_view name) {
  const int32_t p = findSTRINGVar(name);
  if (p == 0) {
    std::cerr << "***" << name << " is not a STRING\n";
    return;
  }
  // The value prints as stored, without quotes.
  std::cout << "    " << STRINGVarValue(p) << "\n";
}

void putRelValue(std::string_view name) {
  const bool verbal = Globals::verbal();
  if (verbal) relHeading(name);
  // Pairs go to the registry between relComing and relDone, and only the heading and closing lines
  // go to standard output.
  EvalRegistry::relComing();
  const NameNum r = nameTab::nameNum(name);
  const int32_t size = Globals::DBSize();
  int32_t reported = 0;
  for (int32_t i = 1; i <= size; ++i)
    if (Globals::DBRel()[i] == r) {
      EvalRegistry::putRelPair(Globals::DBSrc()[i], Globals::DBTrg()[i]);
      ++reported;
    }
  EvalRegistry::relDone();
  if (verbal) relClosing(reported);
}

void putSetVarValue(std::string_view name) {
  if (!sets::isSetVar(name)) {
    std::cerr << "***" << name << " is not a set\n";
    return;
  }
  const SetHandle h = sets::findSetValue(name);
  EvalRegistry::setComing();
  // setComing and setDone bracket even an empty set, and the empty notice still goes to standard
  // output.
  if (sets::count(h) == 0) std::cout << "Set is empty\n";
  for (int32_t c = sets::firstLoc(h); c != 0; c = sets::nextLoc(c))
    EvalRegistry::putSetElement(sets::element(c));
  EvalRegistry::setDone();
}

namespace {
// Null until setLoneLineRunner is called.
LoneLineRunner loneLineRunner = nullptr;
}  // namespace

void setLoneLineRunner(LoneLineRunner run) { loneLineRunner = run; }

bool runLoneLine(TokenArray& tokens) {
  // Returns false when no runner is set; otherwise it runs the tokens as a one-token statement.
  return loneLineRunner != nullptr && loneLineRunner(tokens, 1);
}
}  // namespace KalcModule
