// interp/statements.cpp: the compound statements if/elsif/else, loop and for. There is no
// statement tree: a body runs as a nested command loop on the same command source until a line
// ends it; lines that must not run are read and tokenized without running (skipTo); a loop
// repeats by moving the source's read position back to its header. Conditions are assignments
// to the reserved string variable "### TEST-VAR ###".
#include <iostream>

#include "eval/assign.h"
#include "factbase/facts.h"
#include "factbase/text.h"
#include "interp/filemgr.h"
#include "interp/kalcmod_internal.h"
#include "relops/relops.h"

namespace KalcModule {
namespace {
const char* const testVar = "### TEST-VAR ###";
const char* const nextBranch = "### end if ###";  // the end of an if, or its next else/elsif

int32_t depth = 0;  // nesting depth of running for statements

// Removes a string variable or relation of a for statement's hidden name, so that the name
// stands for the set alone.
void clearHidden(const std::string& hidden) {
  if (isSTRINGVar(hidden)) clearSTRINGVar(hidden);
  if (Facts::isRel(hidden)) {
    const NameNum r = nameTab::nameNum(hidden);
    sets::deleteFromSet(Facts::relNames(), r);
    deleteRelationTuples(r, 1);
  }
}

// Runs one assignment line made of the given tokens.
void assign(std::initializer_list<std::string> parts) {
  TokenArray t;
  int32_t n = 0;
  for (const std::string& p : parts) t[++n] = p;
  bool ok = true;
  parseAssignment(t, n, ok);
}

// Removes from a for statement's set H (a set variable) the element that "e := pick H" has
// just given to the loop variable: the one with the lowest name number, which is the first of
// the sorted copy that pick reads. Spelled out as "H := H - { e }", the removal would read the
// loop variable's name as an operand, so a variable named like an operator or keyword (id,
// min, in, ...) or one that cannot be assigned (a number) would never shrink H and the loop
// would not end.
void takeOutPicked(const std::string& hidden) {
  const SetHandle h = sets::findSetValue(hidden);
  NameNum lowest = 0;
  for (int32_t c = sets::firstLoc(h); c != 0; c = sets::nextLoc(c))
    if (lowest == 0 || sets::element(c) < lowest) lowest = sets::element(c);
  if (lowest != 0) sets::deleteFromSet(h, lowest);
}

// The condition tokens[start .. n] as "true", "false" or "### garbage ###". A missing
// condition counts as true after its message, for if, elsif and exit when alike: so a bare
// "exit when" still leaves its loop.
std::string evalTest(int32_t start, const TokenArray& tokens, int32_t n) {
  if (n < start) {
    std::cerr << "***Error: Missing test\n";
    return "true";
  }
  TokenArray line;
  int32_t count = 0;
  line[++count] = testVar;
  line[++count] = ":=";
  for (int32_t i = start; i <= n; ++i) {
    if (count == maxTokens) {
      std::cerr << "***Command is too long\n";
      break;
    }
    line[++count] = tokens[i];
  }
  bool ok = true;
  parseAssignment(line, count, ok);
  std::string result = "### garbage ###";
  const int32_t p = findSTRINGVar(testVar);
  if (isBOOL(testVar)) result = STRINGVarValue(p) == "true" ? "true" : "false";
  if (p > 0)
    clearSTRINGVar(testVar);
  else
    std::cerr << "***Error: Bad test value: " << (count > 1 ? line[2] : "")
              << "  Warning: temporary not deleted\n";
  return result;
}

// Reads lines without running them until the target ending: "end if", "end loop", "end for",
// or nextBranch. Nested statements are skipped whole by recursion.
void skipTo(const std::string& currentFile, int source, const std::string& target,
            std::string& ending, TokenArray& tokens, int32_t& n) {
  for (;;) {
    if (source != interactiveStream && fileMgr::EndOfFile(source)) {
      std::cerr << "***Error: Skipping to " << target << " but found EOF\n";
      ending = target;
      return;
    }
    n = scanCommandLine(collectCommandLine(source), tokens, maxTokens, false);
    const std::string f = n >= 1 ? tokens[1] : "";
    const std::string s = n >= 2 ? tokens[2] : "";
    ending = f + " " + s;
    if (f == "end") {
      if (ending == target) return;
      if (ending == "end if" && target == nextBranch) return;
      std::cerr << "***Error: Bad ending: '" << ending << "'\n";
      ending = target == nextBranch ? "end if" : target;
      return;
    }
    if (target == nextBranch && (f == "else" || f == "elsif")) {
      ending = f;
      return;
    }
    std::string nested;
    if (f == "if")
      skipTo(currentFile, source, "end if", nested, tokens, n);
    else if (f == "loop")
      skipTo(currentFile, source, "end loop", nested, tokens, n);
    else if (f == "for")
      skipTo(currentFile, source, "end for", nested, tokens, n);
  }
}
}  // namespace

int32_t forStmtDepth() { return depth; }

bool elseWithCondition(const TokenArray& tokens, int32_t n) {
  if (n < 2 || tokens[1] != "else") return false;
  std::cerr << "***Error. Syntax error in:";
  for (int32_t i = 1; i <= n; ++i) std::cerr << " " << tokens[i];
  std::cerr << ": 'else' takes no condition: write 'elsif'\n";
  return true;
}

void ifStatement(const std::string& currentFile, int source, std::string& ending,
                 TokenArray& tokens, int32_t n) {
  TokenArray p = tokens;
  int32_t m = n;
  std::string skipped;
  for (;;) {
    if (p[m] == "then")
      --m;
    else
      std::cerr << "***Warning: Missing 'then' in 'if' statement\n";
    const std::string r = evalTest(2, p, m);
    if (r == "true") {
      std::string w;
      commandLoop(currentFile, source, w, p, m);
      ending = w;
      if (w == "end if") return;
      if (Text::isOneOf(w, {"else", "elsif", "quit", "return", "exit"})) {
        skipTo(currentFile, source, "end if", skipped, p, m);
        ending = Text::isOneOf(w, {"quit", "return", "exit"}) ? w : "end if";
        return;
      }
      std::cerr << "***Error: 'if' statement ends with: '" << w << "'\n";
      return;
    }
    if (r != "false") std::cerr << "***Error: Bad 'if' test: '" << r << "' assumed false\n";
    skipTo(currentFile, source, nextBranch, ending, p, m);
    if (ending == "end if") return;
    if (ending == "elsif") {
      p[m] = resolveParam(p[m]);
      continue;
    }
    if (ending == "else" && elseWithCondition(p, m)) {
      skipTo(currentFile, source, "end if", skipped, p, m);
      ending = "end if";
      return;
    }
    if (ending == "else") {
      std::string w;
      commandLoop(currentFile, source, w, p, m);
      ending = w;
      if (Text::isOneOf(w, {"end if", "quit", "return"})) return;
      if (w == "exit") {
        skipTo(currentFile, source, "end if", skipped, p, m);
        ending = "exit";
        return;
      }
      std::cerr << "***Error: 'if' statement ends with  '" << w << "'\n";
      ending = "end if";
      return;
    }
    std::cerr << "Error: Bad end of 'if' statement: '" << ending << "'\n";
    return;
  }
}

void loopStatement(const std::string& currentFile, int source, std::string& ending,
                   TokenArray& tokens, int32_t kind) {
  const bool isFor = kind != 1;
  const std::string endWord = isFor ? "end for" : "end loop";
  std::string element, hidden;
  bool runs = true;
  if (isFor) {
    element = tokens[2];
    hidden = "### for ###" + std::to_string(++depth);
    clearHidden(hidden);
    TokenArray header;
    int32_t count = 0;
    header[++count] = hidden;
    header[++count] = ":=";
    for (int32_t i = 4; i <= kind; ++i) header[++count] = tokens[i];
    bool ok = true;
    parseAssignment(header, count, ok);
    // Only a set can be run over: a string or a relation here would be read as a one-element
    // set that never empties, and the loop would not end.
    if (!sets::isSetVar(hidden)) {
      std::cerr << "***Error: 'for' needs a set to run over:";
      for (int32_t i = 4; i <= kind; ++i) std::cerr << " " << tokens[i];
      std::cerr << "\n";
      runs = false;
    }
  }
  TokenArray p = tokens;
  int32_t count = kind;
  const int32_t bodyStart = fileMgr::Tell(source);
  std::string result = endWord;
  for (bool newPass = true; runs;) {
    if (newPass && isFor) {
      // clearsets or reset in the body removes the hidden set with the other set variables.
      // Read as an operand, its name would then be a one-element set of itself, and the
      // spelled-out removal would have to make a set again, which the body removes again:
      // the loop would never end. There is nothing left to run over.
      if (!sets::isSetVar(hidden)) {
        std::cerr << "***Error: the set of a 'for' statement was removed in its body; the loop "
                     "ends\n";
        result = endWord;
        break;
      }
      TokenArray test;
      test[1] = hidden;
      test[2] = "==";
      test[3] = "EMPTYSET";
      if (evalTest(1, test, 3) == "true") {
        result = endWord;
        break;
      }
      assign({element, ":=", "pick", hidden});
      takeOutPicked(hidden);
    }
    std::string w;
    commandLoop(currentFile, source, w, p, count);
    if (w == endWord) {
      fileMgr::Seek(source, bodyStart - 1);
      count = scanCommandLine(collectCommandLine(source), p, maxTokens, true);
      newPass = true;
      continue;
    }
    if (w == "exit when") {
      // An exit when inside a branch of an if reaches here through that if, which has
      // reported it and left its own first line in p: there is no condition of ours to test.
      // The pass goes on, so the rest of that branch runs and the if's "end if" ends the body.
      if (count < 2 || p[1] != "exit" || p[2] != "when") {
        newPass = false;
        continue;
      }
      const std::string r = evalTest(3, p, count);
      if (r == "true") {
        result = endWord;
        break;
      }
      if (r != "false") std::cerr << "***Error: Bad 'if' test: '" << r << "' assumed false\n";
      newPass = false;  // the same pass goes on after the exit when line
      continue;
    }
    if (Text::isOneOf(w, {"exit", "return", "quit"})) {
      result = w;
      break;
    }
    std::cerr << "***Error.  Loop ends with: '" << w << "'\n";
    result = w;
    break;
  }
  std::string skipped;
  skipTo(currentFile, source, endWord, skipped, p, count);
  ending = result;
  if (isFor) {
    std::cout << "### forStmtDepth: " << depth << "\n";
    sets::deleteSetVar(hidden);
    clearHidden(hidden);
    --depth;
  }
}
}  // namespace KalcModule
