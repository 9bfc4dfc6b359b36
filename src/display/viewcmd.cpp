// display/viewcmd.cpp: the putview command: its operands read, the page written by View.
#include "display/viewcmd.h"

#include <iostream>
#include <string>
#include <vector>

#include "factbase/busy.h"
#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/sets.h"
#include "factfiles/view.h"
#include "interp/filecmds.h"

namespace KalcModule {
namespace {
// Printed for every malformed operand list; nothing is written to the file then.
const char* const usage = "***Error: Usage: putview F [show S] [place P] [root E]\n";

// The one relation named, or the relations of a set operand.
std::vector<NameNum> relationsOf(const std::string& token) {
  // A single relation name is taken as is; any other token goes to the module-wide relationsOf,
  // which reads it as a set operand.
  if (Facts::isRel(token)) return {nameTab::nameNum(token)};
  return KalcModule::relationsOf("putview", token);
}

// Tokens are 1-based: t[2] is the file and keyword/value pairs start at t[3]. Each keyword may
// appear once. A repeated or unknown keyword, or a keyword with no value, prints the usage line
// and returns before anything is written.
void putview(const TokenArray& t, int32_t n) {
  View::Options opts;
  bool shown = false, placed = false, rooted = false;
  for (int32_t i = 3; i <= n; i += 2) {
    const std::string& key = t[i];
    const bool once =
        (key == "show" && !shown) || (key == "place" && !placed) || (key == "root" && !rooted);
    if (i + 1 > n || !once) {
      std::cerr << usage;
      return;
    }
    if (key == "show") {
      shown = true;
      opts.allShown = false;
      opts.shown = relationsOf(t[i + 1]);
    } else if (key == "place") {
      placed = true;
      opts.placing = relationsOf(t[i + 1]);
    } else {
      rooted = true;
      // The root operand is evaluated as a string; findName gives 0 for a name that is not in the
      // fact base, and putview stops there.
      const std::string root = evalSTRING(t[i + 1], false);
      opts.root = nameTab::findName(root);
      if (opts.root == 0) {
        std::cerr << "***Error: 'putview': '" << root << "' is no entity of the fact base\n";
        return;
      }
    }
  }
  const std::string file = evalSTRING(t[2], false);
  if (Globals::verbal()) std::cout << "Outputting: " << file << "\n";
  Busy::Scope busy("putview " + file);
  View::Report report;
  // The counts are reported only when writeView succeeds and verbose output is on.
  if (View::writeView(file, opts, report) && Globals::verbal())
    std::cout << "Wrote " << report.entities << " entities and " << report.tuples << " tuples of "
              << report.relations << " relations into file " << file << "\n";
}
}  // namespace

bool viewCommands(TokenArray& tokens, int32_t n) {
  if (tokens[1] != "putview") return false;
  // A valid line always has an even token count: "putview F" is 2 and each pair adds 2. A bad
  // count still returns true, because the line was a putview command.
  if (n < 2 || n % 2 != 0) {
    std::cerr << usage;
    return true;
  }
  putview(tokens, n);
  return true;
}
}  // namespace KalcModule
