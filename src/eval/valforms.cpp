// eval/valforms.cpp: the elementary assignments whose results are sets, strings, numbers or
// booleans, and those that reach the operating system.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "eval/asgnop.h"
#include "factbase/globals.h"
#include "factbase/numtext.h"
#include "factbase/quoting.h"
#include "factbase/ropepool.h"
#include "relops/relops.h"
#include "runtime/params.h"

namespace KalcModule {
namespace asgnop {
namespace {
// The value of a string operand of the system forms: a string variable's value, else the token.
std::string commandText(const std::string& a) {
  // A positive position means the token names a string variable, whose value is used. Otherwise
  // the token's own text is the value.
  const int32_t p = findSTRINGVar(a);
  return p > 0 ? STRINGVarValue(p) : a;
}

void countForm(Form& f) {
  // The tokens are "t = # s", so tok[4] is the set. Its element count is bound as decimal text.
  bindString(f.t(), std::to_string(sets::count(sets::findSetValue(f.tok[4]))));
}

void aggregateForm(Form& f) {
  const SetHandle s = sets::findSetValue(f.tok[4]);
  const std::string& op = f.tok[3];
  // Any operator other than total, avg or max selects Min.
  const double v = op == "total" ? sets::total(s)
                   : op == "avg" ? sets::avg(s)
                   : op == "max" ? sets::Max(s)
                                 : sets::Min(s);
  bindString(f.t(), numText::realText(v));
}

// For "t = $ v": only a string variable holding an integer k within the parameter list selects
// parameter k. For example, if v holds "2" and there are three parameters, the value becomes the
// second parameter wrapped in double quotes.
void dollarForm(Form& f) {
  const std::string& a = f.tok[4];
  std::string v = a;
  const int32_t p = findSTRINGVar(a);
  long long k = 0;
  if (p > 0) {
    v = STRINGVarValue(p);
    if (numText::isInteger(v, &k)) {
      if (params::noLists())
        std::cerr << "***Error: No parameter list for: $ " << v << "\n";
      else if (k < 1 || k > params::listSize())
        std::cerr << "***Error: No parameter for: " << v << "\n";
      else
        v = "\"" + params::getParam(static_cast<int32_t>(k)) + "\"";
    }
  }
  // The value is assigned through a fresh elementary assignment t = v, so the form it matches (a
  // quoted string, a number, a name) decides what t becomes. On the error paths v stays the
  // variable's integer text.
  TokenArray copy;
  copy[1] = f.t();
  copy[2] = "=";
  copy[3] = v;
  bool ok = true;
  assignOpCommands(copy, 3, ok);
}

// A command built from a value that failed (a variable a failed statement left with its
// earlier value) or from a text cut short is refused: running it could do anything.
void refuseFailedCommand(const Form& f) {
  if (!failedValue(f.tok[4])) return;
  std::cerr << "***Error: '" << f.tok[3]
            << "' refused: the command was built from a value that failed or was cut short\n";
  // The exception ends the whole statement; the statement's catch marks its target failed.
  throw ValueFailed{};
}

void sysexecForm(Form& f) {
  refuseFailedCommand(f);
  // Flushing first keeps earlier output ahead of anything the command writes.
  std::cout.flush();
  const int status = std::system(commandText(f.tok[4]).c_str());
  // The raw value returned by std::system is bound as decimal text.
  bindString(f.t(), std::to_string(status));
}

// Runs cmd through the shell with its standard output going to fd; false if it could not run.
bool runInto(const std::string& cmd, int fd) {
  // The child points its standard output at fd and runs the shell. On any failure it uses
  // _exit(127), so it never returns into the interpreter.
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (dup2(fd, STDOUT_FILENO) < 0) _exit(127);
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  // The parent waits for the child, retrying when a signal interrupts the wait. The result is true
  // whenever the child was reaped, whatever its exit status.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return true;
}

// The first line a command writes. Its output goes to a file made with mkstemp in $TMPDIR (else
// /tmp): no predictable name in a shared folder, and the name never passes through the shell.
void sysexec2Form(Form& f) {
  refuseFailedCommand(f);
  const std::string cmd = commandText(f.tok[4]);
  std::cout.flush();
  int fd = -1;
  std::string path;
  const char* tmpdir = std::getenv("TMPDIR");
  // Tries $TMPDIR, then /tmp, skipping an unset or empty one. mkstemp rewrites the XXXXXX in path
  // in place, so path then holds the real name for unlink.
  for (const char* dir : {tmpdir, "/tmp"}) {
    if (dir == nullptr || *dir == '\0') continue;
    path = std::string(dir) + "/_Kalc_" + std::to_string(getpid()) + "_XXXXXX";
    fd = mkstemp(path.data());
    if (fd >= 0) break;
  }
  std::string line;
  bool read = false;
  if (fd >= 0) {
    // The child wrote through the same open file, moving the shared offset, so the file is rewound
    // before reading.
    if (runInto(cmd, fd) && lseek(fd, 0, SEEK_SET) == 0) {
      read = true;
      // One character beyond the limit is enough for keepStringSize to warn and cut: the rest
      // of a long line is neither read nor kept.
      const size_t wanted = static_cast<size_t>(strSize) + 1;
      char block[4096];
      bool lineEnded = false;
      // Reading stops at the first newline (which is not kept), at end of file, or at wanted
      // characters. With strSize 255, a 300-character line is taken as 256 characters, and
      // keepStringSize then warns and keeps 255.
      while (!lineEnded && line.size() < wanted) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        const char* end =
            static_cast<const char*>(std::memchr(block, '\n', static_cast<size_t>(got)));
        lineEnded = end != nullptr;
        const size_t take = lineEnded ? static_cast<size_t>(end - block) : static_cast<size_t>(got);
        line.append(block, std::min(take, wanted - line.size()));
      }
    }
    // The file is closed and removed whenever mkstemp succeeded, whether or not the command ran.
    close(fd);
    unlink(path.c_str());
  }
  // Only a missing file, a failed run or a failed rewind lands here. A command that ran but wrote
  // nothing gives an empty string, not this error text.
  if (!read) {
    std::cerr << "***Error: No output from:  'sysexec2  " << cmd << "'\n";
    line = "***Kalc Error: No output from:  'sysexec2  " + cmd + "'";
  }
  bindString(f.t(), keepStringSize(line, "sysexec2"));
}

void pickForm(Form& f) {
  const SetHandle s = sets::findSetValue(f.tok[4]);
  // An empty set binds the text NULL. Otherwise the element at the set's first location is taken.
  if (sets::count(s) == 0) {
    std::cerr << "***Error: Attempt to pick element from empty set\n";
    bindString(f.t(), "NULL");
    return;
  }
  bindString(f.t(), nameTab::numName(sets::element(sets::firstLoc(s))));
}

void relCountForm(Form& f) {
  // The count is looked up by the name number of the relation in tok[4].
  bindString(f.t(), std::to_string(Globals::relCount()[nameTab::nameNum(f.tok[4])]));
}

void arithmeticForm(Form& f) {
  // Tokens are "t = x op y". An operand that is neither a number nor a string variable holding one
  // counts as 0.
  const double x = numericValue(f.tok[3]), y = numericValue(f.tok[5]);
  const std::string& op = f.tok[4];
  double v = 0;
  if (op == "+")
    v = x + y;
  else if (op == "-")
    v = x - y;
  else if (op == "*")
    v = x * y;
  else if (op == "/")
    v = x / y;
  else if (op == "div")
    v = std::trunc(std::trunc(x) / y);
  else
    v = x - y * std::floor(x / y);  // mod: the sign of y
  bindString(f.t(), numText::realText(v));
}

// With all set, the form is "t = grep p": the pattern is tok[4] and the search runs over a fresh
// set of every entity, freed afterwards. Otherwise it is "t = s grep p".
void grepForm(Form& f, bool all) {
  const std::string pattern = evalSTRING(f.tok[all ? 4 : 5], false);
  const SetHandle s = all ? newENTSet() : sets::findSetValue(f.tok[3]);
  const SetHandle result = doGrep(s, pattern);
  if (all) sets::freeSet(s);
  bindSet(f.t(), result);
}

// subtree selects findNodesInSubtree (the "in" forms) and otherwise findNodesOfKind (the "is"
// forms). withSet narrows the result in place to the set in tok[3].
void nodesForm(Form& f, bool withSet, bool subtree) {
  const std::string pattern = evalSTRING(f.tok[withSet ? 5 : 4], false);
  const SetHandle result = subtree ? findNodesInSubtree(pattern) : findNodesOfKind(pattern);
  if (withSet) sets::setIntersection(result, sets::findSetValue(f.tok[3]));
  bindSet(f.t(), result);
}

bool compareAs(const std::string& cmp,
               int order) {  // order: <0, 0, >0 as a is below, equal, above b
  if (cmp == "==" || cmp == "=") return order == 0;
  if (cmp == "~=") return order != 0;
  if (cmp == "<") return order < 0;
  if (cmp == ">") return order > 0;
  if (cmp == "<=") return order <= 0;
  // Any comparator not matched above falls through to >=.
  return order >= 0;
}

void comparisonForm(Form& f, AsgnForm form) {
  const std::string& a = f.tok[3];
  const std::string& cmp = f.tok[4];
  const std::string& b = f.tok[5];
  bool result = false;
  if (form == AsgnForm::relComparison) {
    result = relComparison(cmp, nameTab::nameNum(a), nameTab::nameNum(b));
  } else if (form == AsgnForm::numberComparison) {
    const double x = numericValue(a), y = numericValue(b);
    result = compareAs(cmp, x < y ? -1 : (x > y ? 1 : 0));
    // NaN overrides the ordering: without this, NaN compares as neither below nor above, so "=="
    // would be true. With it, only "~=" is true.
    if (std::isnan(x) || std::isnan(y)) result = cmp == "~=";
  } else if (form == AsgnForm::setComparison) {
    SetHandle sa = 0, sb = 0;
    bool newA = false, newB = false;
    evalSet(a, sa, newA);
    evalSet(b, sb, newB);
    // The set comparison is handed "==" for "=". An operand set is freed only when evalSet reports
    // that it made a new one.
    result = sets::setComparison(cmp == "=" ? "==" : cmp, sa, sb);
    if (newA) sets::freeSet(sa);
    if (newB) sets::freeSet(sb);
  } else {
    const std::string x = evalSTRING(a, true), y = evalSTRING(b, true);
    result = compareAs(cmp, x.compare(y));  // std::string compares bytes as unsigned
  }
  bindString(f.t(), boolText(result));
}

void triple2relnameForm(Form& f) {
  // Strips a leading "[_" and a trailing "_]" (only when it ends the text), then keeps what
  // precedes the first ",_". For example, "[_r,_a,_b_]" becomes "r". A failed step is reported,
  // and the text goes on unchanged.
  std::string s = evalSTRING(f.tok[4], true);
  auto bad = [&] { std::cerr << "***Error: Bad triple in 'triple2relname': " << s << "\n"; };
  if (s.compare(0, 2, "[_") == 0)
    s.erase(0, 2);
  else
    bad();
  const size_t close = s.find("_]");
  if (close != std::string::npos && close + 2 == s.size())
    s.erase(close);
  else
    bad();
  const size_t sep = s.find(",_");
  if (sep != std::string::npos)
    s.erase(sep);
  else
    bad();
  bindString(f.t(), s);
}

enum class SetOp { unite, subtract, intersect };

void setAlgebraForm(Form& f, SetOp op) {
  // a is a temporary that the operation changes in place and that becomes the target's set; b is
  // freed only when it was made here.
  const SetHandle a = evalSetAsTempCanWarn(f.tok[3], true);
  SetHandle b = 0;
  bool newB = false;
  evalSet(f.tok[5], b, newB);
  if (op == SetOp::unite)
    sets::setUnion(a, b);
  else if (op == SetOp::subtract)
    sets::setSubtraction(a, b);
  else
    sets::setIntersection(a, b);
  bindSet(f.t(), a);
  if (newB) sets::freeSet(b);
}

void setConstructorForm(Form& f) {
  bool bad = false;
  // Tokens are "t = { e1 , e2 , ... }". For three elements n is 9: commas must stand at 5 and 7,
  // and elements at 4, 6 and 8. A misplaced comma leaves the target unassigned.
  for (int32_t i = 5; i <= f.n - 2; i += 2)
    if (f.tok[i] != ",") {
      std::cerr << "***Bad token: '" << f.tok[i] << "\n";
      bad = true;
    }
  if (bad) {
    std::cerr << "***Bad set constructor: ";
    for (int32_t i = 1; i <= f.n; ++i) std::cerr << f.tok[i] << " ";
    std::cerr << "\n";
    return;
  }
  // The result starts as the first element's singleton, and each further element's singleton is
  // united into it.
  const SetHandle s = evalStringAsSingletonTemp(f.tok[4]);
  for (int32_t i = 6; i <= f.n - 1; i += 2) {
    SetHandle e = 0;
    bool isNew = false;
    evalStringAsSingleton(f.tok[i], e, isNew);
    sets::setUnion(s, e);
    if (isNew) sets::freeSet(e);
  }
  bindSet(f.t(), s);
}

void affixForm(Form& f, bool prefix) {
  SetHandle s = 0;
  bool isNew = false;
  std::string pattern;
  // prefix takes the pattern then the set, and suffix takes the set then the pattern, both from
  // tok[4] and tok[5].
  if (prefix) {
    pattern = evalSTRING(f.tok[4], true);
    evalSet(f.tok[5], s, isNew);
  } else {
    evalSet(f.tok[4], s, isNew);
    pattern = evalSTRING(f.tok[5], true);
  }
  const SetHandle result =
      prefix ? sets::subsetWithPrefix(pattern, s) : sets::subsetWithSuffix(pattern, s);
  bindSet(f.t(), result);
  if (!prefix)
    std::cout << "### '/' rt, isRtTmp, match, ltNm: " << s << " " << boolText(isNew) << " "
              << result << " " << f.t() << "\n";
  // The operand set is freed only after the subset has been bound as a separate result.
  if (isNew) sets::freeSet(s);
}
}  // namespace

double numericValue(std::string_view text) {
  double v = 0;
  // A number literal is tried first, then a string variable's value. Anything else, or a value
  // that is not numeric, yields 0.
  if (numText::isNumber(text, &v)) return v;
  const int32_t p = findSTRINGVar(text);
  if (p > 0) numText::isNumber(STRINGVarValue(p), &v);
  return v;
}

bool truth(std::string_view text) {
  // Only "true", or a string variable holding exactly "true", is true; every other text is false.
  if (text == "true") return true;
  if (text == "false") return false;
  const int32_t p = findSTRINGVar(text);
  return p > 0 && STRINGVarValue(p) == "true";
}

const char* boolText(bool b) { return b ? "true" : "false"; }

std::string keepStringSize(std::string value, const char* what) {
  // The length is counted in bytes, and resize keeps the first strSize bytes.
  if (value.size() > static_cast<size_t>(strSize)) {
    std::cerr << "***Warning: '" << what << "' result longer than " << strSize
              << " characters; keeping the first " << strSize << "\n";
    value.resize(strSize);
  }
  return value;
}

void runValueForm(AsgnForm form, Form& f) {
  const std::string& t = f.t();
  // This is checked before the switch, so in the sandbox getenv and both system forms bind an
  // empty string and never run.
  if (Globals::sandboxed() &&
      (form == AsgnForm::getenv || form == AsgnForm::sysexec || form == AsgnForm::sysexec2)) {
    std::cerr << "***Error: '" << f.tok[3] << "' is refused in the sandbox\n";
    bindString(t, "");
    return;
  }
  switch (form) {
    case AsgnForm::emptySet:
      bindSet(t, sets::newEmptySet());
      break;
    case AsgnForm::setNameSet:
      bindSet(t, sets::setnames());
      break;
    case AsgnForm::stringNameSet: {
      const SetHandle s = sets::newEmptySet();
      // String variables sit at positions 1 to STRINGVarsSize; their names are stored as name
      // numbers.
      for (int32_t p = 1; p <= STRINGVarsSize(); ++p)
        sets::insertIntoSet(s, nameTab::nameNum(STRINGVarName(p)));
      bindSet(t, s);
      break;
    }
    case AsgnForm::negation:
      bindString(t, numText::realText(-numericValue(f.tok[4])));
      break;
    case AsgnForm::booleanNot:
      bindString(t, boolText(!truth(f.tok[4])));
      break;
    case AsgnForm::setCount:
      countForm(f);
      break;
    case AsgnForm::setTotal:
    case AsgnForm::setAverage:
    case AsgnForm::setMax:
    case AsgnForm::setMin:
      aggregateForm(f);
      break;
    case AsgnForm::dollar:
      dollarForm(f);
      break;
    case AsgnForm::getenv: {
      // The variable's name may itself come from a string variable. An unset variable gives an
      // empty string.
      const char* v = std::getenv(commandText(f.tok[4]).c_str());
      bindString(t, keepStringSize(v ? v : "", "getenv"));
      break;
    }
    case AsgnForm::sysexec:
      sysexecForm(f);
      break;
    case AsgnForm::sysexec2:
      sysexec2Form(f);
      break;
    case AsgnForm::shellQuote: {
      // Cutting a quoted word short could leave its quote open for what is catenated after it,
      // and an empty word would drop an argument of the command built around it: a word that
      // does not fit fails the statement. A long string is quoted by its text, not its name.
      const std::string quoted = quoting::shellQuoted(RopePool::fullText(commandText(f.tok[4])));
      if (quoted.size() > static_cast<size_t>(strSize)) {
        std::cerr << "***Error: 'shellquote' result longer than " << strSize
                  << " characters; the statement stops here\n";
        throw ValueFailed{};
      }
      bindString(t, quoted);
      break;
    }
    case AsgnForm::pick:
      pickForm(f);
      break;
    case AsgnForm::relCount:
      relCountForm(f);
      break;
    case AsgnForm::arithmetic:
      arithmeticForm(f);
      break;
    case AsgnForm::setGrep:
      grepForm(f, false);
      break;
    case AsgnForm::grep:
      grepForm(f, true);
      break;
    case AsgnForm::setIn:
      nodesForm(f, true, true);
      break;
    case AsgnForm::in:
      nodesForm(f, false, true);
      break;
    case AsgnForm::setIs:
      nodesForm(f, true, false);
      break;
    case AsgnForm::is:
      nodesForm(f, false, false);
      break;
    case AsgnForm::relComparison:
    case AsgnForm::numberComparison:
    case AsgnForm::setComparison:
    case AsgnForm::stringComparison:
      comparisonForm(f, form);
      break;
    case AsgnForm::booleanConnective: {
      const bool a = truth(f.tok[3]), b = truth(f.tok[5]);
      // Any connective other than "or" is taken as "and".
      bindString(t, boolText(f.tok[4] == "or" ? (a || b) : (a && b)));
      break;
    }
    case AsgnForm::cat: {
      const std::string a = evalSTRING(f.tok[3], true);  // a's warning comes first
      const std::string b = evalSTRING(f.tok[5], true);
      // Whether the text is cut is decided from the combined length before keepStringSize trims
      // it.
      const bool cut = a.size() + b.size() > static_cast<size_t>(strSize);
      bindString(t, keepStringSize(a + b, "cat"));
      // A command cut short may have lost the end of a quoted word and what followed it.
      if (cut || failedValue(f.tok[3]) || failedValue(f.tok[5])) markFailed(t);
      break;
    }
    case AsgnForm::triple2relname:
      triple2relnameForm(f);
      break;
    case AsgnForm::setUnion:
      setAlgebraForm(f, SetOp::unite);
      break;
    case AsgnForm::setConstructor:
      setConstructorForm(f);
      break;
    case AsgnForm::setDifference:
      // "s - ID" is given to assignRelSubtractID instead of the set subtraction.
      if (f.tok[5] == "ID") {
        if (Globals::verbal()) std::cout << "Special case of s = R - ID\n";
        assignRelSubtractID(t, f.tok[3]);
      } else {
        setAlgebraForm(f, SetOp::subtract);
      }
      break;
    case AsgnForm::setIntersection:
      setAlgebraForm(f, SetOp::intersect);
      break;
    case AsgnForm::prefix:
      affixForm(f, true);
      break;
    case AsgnForm::suffix:
      affixForm(f, false);
      break;
    case AsgnForm::quotedString:
      bindString(t, unquote(f.tok[3]));
      break;
    case AsgnForm::stringCopy:
      bindString(t, STRINGVarValue(findSTRINGVar(f.tok[3])));
      // A copy of a failed value stays marked, so a command later built from it is still refused.
      if (failedValue(f.tok[3])) markFailed(t);
      break;
    case AsgnForm::literalString:
      bindString(t, f.tok[3]);
      break;
    case AsgnForm::setCopy:
      bindSet(t, evalSetAsTempCanWarn(f.tok[3], false));
      break;
    case AsgnForm::setOfWord:
      bindSet(t, evalSetAsTempCanWarn(f.tok[3], true));
      break;
    case AsgnForm::none:
    case AsgnForm::relUnion:
    case AsgnForm::relDifference:
    case AsgnForm::relIntersection:
    case AsgnForm::relComposition:
    case AsgnForm::head:
    case AsgnForm::tail:
    case AsgnForm::stc:
    case AsgnForm::rel2tripleset:
    case AsgnForm::inverse:
    case AsgnForm::setDotRel:
    case AsgnForm::relDotSet:
    case AsgnForm::edgesOf:
    case AsgnForm::edgesTo:
    case AsgnForm::closure:
    case AsgnForm::reflexiveClosure:
    case AsgnForm::emptyRel:
    case AsgnForm::domain:
    case AsgnForm::range:
    case AsgnForm::entities:
    case AsgnForm::id:
    case AsgnForm::allDomain:
    case AsgnForm::allRange:
    case AsgnForm::allEntities:
    case AsgnForm::relNameSet:
    case AsgnForm::identity:
    case AsgnForm::outdegree:
    case AsgnForm::indegree:
    case AsgnForm::crossProduct:
    case AsgnForm::relCopy:
      // These forms produce relations and are run by runRelationForm. Listing each one keeps the
      // switch covering every enumerator.
      unhandledForm(form);
  }
}
}  // namespace asgnop
}  // namespace KalcModule
