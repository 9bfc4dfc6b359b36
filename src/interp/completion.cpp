// interp/completion.cpp: the words Tab offers at the prompt.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "eval/values.h"
#include "factbase/facts.h"
#include "factbase/sets.h"
#include "interp/kalcmod_internal.h"

namespace {
// Keywords of the language, option names (option and showoption) and the words of the forms a
// line may start with; the command words come from the command table (commandWords).
const char* const fixedWords[] = {
    "debug",        "do",         "dumphash",    "dumpnames",  "dumpparams",
    "dumpropes",    "dumpsets",   "duplicate",   "echo",       "else",
    "elsif",        "end",        "eval",        "exit",       "for",
    "heapsort",     "id",         "if",          "in",         "loop",
    "nodebug",      "noecho",     "nooptimize",  "noprogress", "noshowbrackets",
    "noshowlabel",  "nosort",     "notiming",    "notrace",    "noverbal",
    "optimize",     "pigeonsort", "prefix",      "progress",   "query",
    "quit",         "relnames",   "return",      "setnames",   "shellquote",
    "showbrackets", "showlabel",  "stringnames", "suffix",     "then",
    "timing",       "trace",      "unixsort",    "verbal",     "when",
};

}  // namespace

namespace KalcModule {
void completionsFor(std::string_view text, std::vector<std::string>& out) {
  out.clear();
  auto offer = [&](std::string_view word) {
    if (word.size() >= text.size() && word.compare(0, text.size(), text) == 0 &&
        word.find(' ') == std::string_view::npos && !isTempName(word))
      out.emplace_back(word);
  };
  for (const CommandWord& c : commandWords()) offer(c.word);
  for (const char* w : fixedWords) offer(w);
  for (int32_t c = sets::firstLoc(Facts::relNames()); c != 0; c = sets::nextLoc(c))
    offer(nameTab::numName(sets::element(c)));
  for (int32_t p = 1; p <= sets::setVarsSize(); ++p) offer(sets::setVarName(p));
  for (int32_t p = 1; p <= STRINGVarsSize(); ++p) offer(STRINGVarName(p));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace KalcModule
