// interp/cmdloop.cpp: the command loop. Each logical line is tokenized and dispatched on its
// first token through a fixed chain: terminators, statements, the command table's group A, then
// group B; the loop ends with an ending word that its caller inspects.
#include <chrono>
#include <iomanip>
#include <iostream>

#include "factbase/globals.h"
#include "factbase/interrupt.h"
#include "interp/filemgr.h"
#include "interp/kalcmod_internal.h"
#include "runtime/runstatus.h"

namespace {
std::chrono::steady_clock::time_point lineStart;

bool endsLoopAfterIf(const std::string& w) {
  return w == "exit" || w == "exit when" || w == "return" || w == "quit";
}

// The lines that end the loop, tried before any statement or command. Returns true when the line
// ended the loop.
bool terminator(KalcModule::TokenArray& t, int32_t n, std::string& ending) {
  const std::string& w = t[1];
  if (n == 1 && (w == "quit" || w == "q")) {
    if (w == "q") std::cerr << "***Please use 'quit' to stop Kalc\n";
    ending = "quit";
    return true;
  }
  if (n == 1 && w == "return") {
    ending = "return";
    return true;
  }
  if (w == "end") {
    ending = n == 2 ? "end " + t[2] : "end";
    return true;
  }
  if (w == "exit") {
    if (n == 1) {
      ending = "exit";
    } else if (t[2] == "when") {
      ending = "exit when";
    } else {
      std::cerr << "***Error. Syntax error in: exit " << t[2] << " ...\n";
      ending = "exit";
    }
    return true;
  }
  if (w == "else" || w == "elsif" || w == "return") {
    KalcModule::elseWithCondition(t, n);
    ending = w;
    return true;
  }
  return false;
}
}  // namespace

namespace KalcModule {
void restartLineClock() { lineStart = std::chrono::steady_clock::now(); }

void commandLoop(const std::string& currentFile, int source, std::string& ending,
                 TokenArray& tokens, int32_t& n) {
  for (;;) {
    if (source != interactiveStream) {
      ending = "EOF";
      if (fileMgr::EndOfFile(source)) return;
    }
    Interrupt::poll();
    const std::string line = collectCommandLine(source);
    n = scanCommandLine(line, tokens, maxTokens, true);
    if (Globals::echoCommands() && n > 0) {
      std::cout << "COMMAND: ";
      for (int32_t i = 1; i <= n; ++i) std::cout << tokens[i] << " ";
      std::cout << "\n";
    }
    restartLineClock();
    if (n > 0 && tokens[1] == "debug") {
      if (Globals::debugging()) {
        for (int32_t i = 1; i < n; ++i) tokens[i] = std::move(tokens[i + 1]);
        --n;
      } else {
        n = 0;
      }
    }
    if (n > 0) {
      if (terminator(tokens, n, ending)) return;
      const std::string& w = tokens[1];
      bool statementRan = false;
      if (w == "if") {
        ifStatement(currentFile, source, ending, tokens, n);
        if (endsLoopAfterIf(ending)) return;
        statementRan = true;
      } else if ((w == "loop" && n == 1) || (w == "for" && n > 3 && tokens[3] == "in")) {
        if (source == interactiveStream) {
          std::cerr << (w == "loop" ? "***Error: Ignoring 'loop' in interactive stream\n"
                                    : "***Error: Ignoring 'for loop' in interactive stream\n");
        } else {
          loopStatement(currentFile, source, ending, tokens, w == "loop" ? 1 : n);
          if (ending == "return" || ending == "quit") return;
        }
        statementRan = true;
      }
      if (!statementRan) {
        const CommandResult r = groupACommands(currentFile, ending, tokens, n);
        if (r == CommandResult::endLoop) return;
        if (r == CommandResult::notMatched && !otherCommands(tokens, n)) {
          std::cerr << "***Sorry, bad command: ";
          for (int32_t i = 1; i <= n; ++i) std::cerr << tokens[i] << " ";
          std::cerr << "\n";
        }
      }
    }
    // exitstatus, or --strict after an error message: unwind every level like quit.
    if (RunStatus::stopRequested()) {
      ending = "quit";
      return;
    }
#ifndef NDEBUG
    // Debug builds (the sanitizer test run) check after every line that the per-relation tuple
    // counts still agree with the table: an operation that forgot them would make a later
    // deletion miss tuples.
    if (!Globals::relCountsInStep()) {
      std::cerr << "###ERROR: relation tuple counts out of step after: " << line << "\n";
      Globals::stopNow(255);
    }
#endif
    if (Globals::timing()) {
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - lineStart).count();
      std::cout << "Time for command: " << std::fixed << std::setprecision(1) << seconds
                << " sec\n";
      std::cout.unsetf(std::ios::floatfield);
      std::cout << std::setprecision(6);
    }
  }
}
}  // namespace KalcModule
