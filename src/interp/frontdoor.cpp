// interp/frontdoor.cpp: --help, --version and the command `exitstatus N`.
#include "interp/frontdoor.h"

#include <iostream>

#include "factbase/numtext.h"
#include "interp/kalcmod.h"
#include "runtime/runstatus.h"

namespace KalcModule {
// Returns one fixed usage text made of adjacent string literals, which the compiler joins into a
// single string. Nothing in it is computed at run time, so each option line, and the spaces that
// line continuation text up under the descriptions, must be kept right by hand when an option is
// added or renamed.
std::string usageText() {
  return "Usage: kalc                          the prompt \"@> \" ('?' for the help menu, 'quit' "
         "to leave)\n"
         "       kalc SCRIPT [ARG ...]        run a script: $1 .. $89 are the arguments, $n "
         "their number\n"
         "       kalc --strict SCRIPT [ARG ...]\n"
         "                                    the same, but stop at the first error message "
         "(status 1)\n"
         "       kalc --strict                the prompt, ending at the first error message "
         "(status 1)\n"
         "       kalc --sql DIALECT [--rounds N] SCRIPT [ARG ...]\n"
         "                                    write the script as SQL over a table facts(rel, "
         "src, trg)\n"
         "                                    (puttsv's rows), for DIALECT duckdb, postgresql, "
         "sqlite,\n"
         "                                    trino, spark or bigquery; closures unrolled in N "
         "rounds\n"
         "       kalc -help                   write the whole help text into the file "
         "kalc-help\n"
         "       kalc --help                  this text\n"
         "       kalc --version               the version number\n"
         "\n"
         "A SCRIPT name that begins with neither / nor . is looked up first on the\n"
         "colon-separated directories of KALC_LIB. A script whose name is one of these options\n"
         "(or begins with -) is run by a path: kalc ./--version\n"
         "\n"
         "The command  exitstatus N  (N from 0 to 255) ends the run like quit, and kalc exits\n"
         "with status N: a script can fail a build when a check finds something.\n"
         "\n"
         "Warning: names from fact files may hold any character. Never catenate a name into a\n"
         "sysexec or sysexec2 command as it is: a name like  a.c;rm -rf ~  runs commands. Quote\n"
         "it:  n := sysexec2 (\"wc -l < \" cat shellquote f)  makes f one word of the command.\n"
         "\n"
         "Exit status: 0 a normal end; 1 the script cannot be opened, or --strict met an error\n"
         "message, or --sql met a line without SQL form (nothing is written then); N after\n"
         "exitstatus N; 255 a fatal error (a full table, no memory).\n"
         "\n"
         "Besides RSF, TA and its compressed image, kalc writes Graphviz DOT pictures (putdot,\n"
         "putdotset, putdottree), tab-separated triples (puttsv; gettsv and addtsv read them)\n"
         "and, with putview F, one HTML page that any browser opens from disk: the contain tree\n"
         "beside a dependency structure matrix of the other relations, lifted to the nodes\n"
         "opened (putview F place defines hangs functions under their files).\n"
         "\n"
         "The language: type '?' at the prompt (section 14 lists what this build adds), or see\n"
         "the manual page kalc(1).\n";
}

// Compares the whole argument, so only the exact spellings match. A single-dash '-help' or
// '--help=x' returns false with nothing written, and is left to whatever the caller does next.
bool frontDoorOption(const std::string& argument) {
  if (argument == "--help") {
    std::cout << usageText();
    return true;
  }
  if (argument == "--version") {
    // The same version value is printed by help section 14 and in the heading of the help file, so
    // all three always agree.
    std::cout << "kalc version " << version << "\n";
    return true;
  }
  return false;
}

CommandResult exitstatusCommand(std::string& ending, const TokenArray& t) {
  // The operand is evaluated as a string, so a variable or an expression that yields the number
  // works as well as a literal.
  const std::string value = evalSTRING(t[2], false);
  long long status = -1;
  // Examples: "7" passes; "300" parses but fails the upper bound; "-3" fails the lower bound. The
  // 0 to 255 range is the one the usage text promises for exit status N.
  if (!numText::isInteger(value, &status) || status < 0 || status > 255) {
    // The message shows the operand token as written, not its evaluated value. Returning done lets
    // the run carry on, so a bad operand never ends the run.
    std::cerr << "***Error: 'exitstatus' needs a number from 0 to 255: exitstatus " << t[2] << "\n";
    return CommandResult::done;
  }
  // The status is handed to RunStatus before the run is ended, so the later exit can use N instead
  // of the normal 0.
  RunStatus::requestExit(static_cast<int>(status));
  // Setting the ending to "quit" and returning endLoop makes the caller stop the way the quit
  // command does, as the header describes.
  ending = "quit";
  return CommandResult::endLoop;
}
}  // namespace KalcModule
