// interp/commands.cpp: the command table. Group A holds the command words, tried in a fixed
// order by word and token count; group B takes every other line: printing a lone variable,
// assignments, deletions and slices, the commands the modules above hand over at start-up (the
// display commands), and the expression fall-back.
#include <algorithm>
#include <iomanip>
#include <iostream>
#include <random>
#include <vector>

#include "eval/asgnop.h"
#include "eval/assign.h"
#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/interrupt.h"
#include "factbase/numtext.h"
#include "factbase/predef.h"
#include "factbase/sets.h"
#include "factbase/text.h"
#include "interp/filecmds.h"
#include "interp/frontdoor.h"
#include "interp/kalcmod.h"
#include "interp/kalcmod_internal.h"
#include "relops/relops.h"
#include "runtime/params.h"

namespace KalcModule {
namespace {
// A set operand that is freed after the command when it was made for it.
struct SetOperand {
  // evalSet sets isNew when it made the set for this operand. Only such a set is freed on
  // destruction, so a set variable named directly is left intact.
  SetHandle handle = 0;
  bool isNew = false;
  explicit SetOperand(std::string_view token) { evalSet(token, handle, isNew); }
  ~SetOperand() {
    if (isNew) sets::freeSet(handle);
  }
};

bool integerLiteral(std::string_view t, long long& v) { return numText::isInteger(t, &v); }

// ---- varnames, listdb, randdb, delrel, put, exec, putset/getset, reset.

void varnames() {
  // Prints the relation names first, then the set and string variables, which are numbered from 1.
  const SetHandle rels = Facts::relNames();
  std::cout << sets::count(rels) << " relation(s):\n";
  sets::putSet(std::cout, rels);
  std::cout << sets::setVarsSize() << " set variable(s):\n";
  for (int32_t p = 1; p <= sets::setVarsSize(); ++p)
    std::cout << "    " << sets::setVarName(p) << "\n";
  std::cout << STRINGVarsSize() << " string variable(s):\n";
  for (int32_t p = 1; p <= STRINGVarsSize(); ++p) std::cout << "    " << STRINGVarName(p) << "\n";
}

// Prints every tuple in table order with its index, padding source and relation to 25 columns. The
// total it ends with counts duplicate tuples too.
void listdb() {
  auto& rel = Globals::DBRel();
  auto& src = Globals::DBSrc();
  auto& trg = Globals::DBTrg();
  const int32_t size = Globals::DBSize();
  for (int32_t i = 1; i <= size; ++i)
    std::cout << std::setw(3) << i << " " << Text::padRight(nameTab::numName(src[i]), 25) << " "
              << Text::padRight(nameTab::numName(rel[i]), 25) << " " << nameTab::numName(trg[i])
              << "\n";
  std::cout << size << " tuples\n";
}

// Deterministic from run to run, so generated fact bases can be reproduced.
std::mt19937& randomSource() {
  // The generator is created once for the whole run. A second randdb in the same run therefore
  // continues the sequence rather than repeating the first one.
  static std::mt19937 gen(20'061'995u);
  return gen;
}

// The remainder lies in 0 .. upper-1, so adding 1 gives 1 .. upper. upper must be at least 1,
// which randdb checks before calling.
long long uniform(long long upper) {  // 1 .. upper
  return 1 + static_cast<long long>(randomSource()() % static_cast<unsigned long long>(upper));
}

// "randdb 3 2 5" inserts 3 tuples with relations drawn from r1..r2 and ends drawn from n1..n5.
// insertDB is called on each draw without any check, so repeats stay in the table.
void randdb(const TokenArray& t) {
  long long tuples = 0, rels = 0, operands = 0;
  if (!integerLiteral(t[2], tuples) || !integerLiteral(t[3], rels) ||
      !integerLiteral(t[4], operands) || tuples < 0 || rels < 1 || operands < 1) {
    std::cerr << "***Error: 'randdb' needs a tuple count of 0 or more and relation and operand "
                 "counts of 1 or more: randdb "
              << t[2] << " " << t[3] << " " << t[4] << "\n";
    return;
  }
  std::cout << "Generate " << t[2] << " tuples, " << t[3] << " relations, " << t[4]
            << " operands (possible duplicates!!)\n";
  for (long long i = 0; i < tuples; ++i) {
    const NameNum s = nameTab::nameNum("n" + std::to_string(uniform(operands)));
    const NameNum r = nameTab::nameNum("r" + std::to_string(uniform(rels)));
    const NameNum x = nameTab::nameNum("n" + std::to_string(uniform(operands)));
    Facts::insertDB(s, r, x);
  }
  // Every r1..rk joins the relation names, including one that no tuple drew.
  for (long long k = 1; k <= rels; ++k)
    sets::insertIntoSet(Facts::relNames(), nameTab::nameNum("r" + std::to_string(k)));
}

// A name that is not a relation is ignored silently. Otherwise the name leaves the relation set
// before its tuples are deleted.
void deleteRelation(std::string_view r) {
  if (!Facts::isRel(r)) return;
  const NameNum rel = nameTab::nameNum(r);
  sets::deleteFromSet(Facts::relNames(), rel);
  deleteRelationTuples(rel, 1);
}

// Quoted tokens print unquoted and string variables print their value. Relations and set variables
// print through putRel and putSetVar, and commas print nothing. Every other token prints with a
// leading space.
void put(const TokenArray& t, int32_t n) {
  bool endedByValue = false;
  for (int32_t i = 2; i <= n; ++i) {
    const std::string& tok = t[i];
    // This flag is reset for each token, so only the last token decides the final newline. "put R"
    // prints none, while "put R ," does.
    endedByValue = false;
    if (isQuoted(tok)) {
      std::cout << unquote(tok);
    } else if (isSTRINGVar(tok)) {
      std::cout << STRINGVarValue(findSTRINGVar(tok));
    } else if (Facts::isRel(tok)) {
      putRel(tok);
      endedByValue = true;
    } else if (sets::isSetVar(tok)) {
      putSetVar(tok);
      endedByValue = true;
    } else if (tok != ",") {
      std::cout << " " << tok;
    }
  }
  if (!endedByValue) std::cout << "\n";
}

// The script's arguments t[3..n] become parameters 1..n-2 of a new list. The list is popped on
// every exit, including an exception that is passed on, so the caller's $1 is restored afterwards.
// Only "quit" ends the caller's loop; a "return" ends just the script.
CommandResult exec(const std::string& currentFile, std::string& ending, const TokenArray& t,
                   int32_t n) {
  const std::string file = evalSTRING(t[2], false);
  if (!params::pushParamList(n - 2)) {
    std::cerr << "***Error: Cannot exec '" << file << "': scripts are nested more than "
              << params::maxLists << " deep\n";
    return CommandResult::done;
  }
  for (int32_t i = 3; i <= n; ++i) params::setParam(i - 2, evalSTRING(t[i], false));
  bool ok = true;
  try {
    execKalcFile(currentFile, file, ok, ending);
  } catch (...) {
    params::popParamList();
    throw;
  }
  params::popParamList();
  return ending == "quit" ? CommandResult::endLoop : CommandResult::done;
}

// With two tokens the file name is the set variable's own name t[2]. A third token is evaluated as
// the name, and a fourth as a directory: "putset S "out" "d"" gives "d/out".
std::string setFilePath(const TokenArray& t, int32_t n) {
  const std::string name = n >= 3 ? evalSTRING(t[3], false) : t[2];
  const std::string dir = n == 4 ? evalSTRING(t[4], false) + "/" : "";
  return dir + name;
}

void putset(const TokenArray& t, int32_t n) {
  const std::string path = setFilePath(t, n);
  if (!sets::isSetVar(t[2])) {
    std::cerr << "***Sorry, '" << t[2] << "' is not a set in 'putset'\n";
    return;
  }
  sets::setToFile(path, sets::findSetValue(t[2]));
}

// The set is filled from the file into a new set and then assigned to t[2], which creates the
// variable when it is new.
void getset(const TokenArray& t, int32_t n) {
  const std::string path = setFilePath(t, n);
  const SetHandle h = sets::newEmptySet();
  sets::fileToSet(path, h);
  sets::assignSetVar(t[2], h);
}

// ---- Group B helpers.

void duplicate(const TokenArray& t) {
  // For each element e, a copy named e.dup is made, and every tuple touching e is copied with e
  // replaced. A loop (e r e) becomes (e.dup r e.dup). The set of copies goes to the variable t[1].
  if (t[2] == "=") std::cerr << "***Please replace = by :=\n";
  const SetHandle u = sets::newEmptySet();
  {
    // The operand lives only inside this block, so a temporary set is freed before u is assigned.
    SetOperand s(t[4]);
    for (int32_t c = sets::firstLoc(s.handle); c != 0; c = sets::nextLoc(c)) {
      const NameNum e = sets::element(c);
      std::string dupText(nameTab::numName(e));
      // Cut to 255 characters, the copy's name could be the element itself.
      if (dupText.size() + 4 > static_cast<size_t>(nameTab::maxNameLength)) {
        std::cerr << catenateTooLong << ".dup to '" << dupText << "' because string too long\n";
        continue;
      }
      dupText += ".dup";
      const NameNum d = nameTab::nameNum(dupText);
      sets::insertIntoSet(u, d);
      // m is read once, so tuples appended for this copy are not scanned again. (e r y) yields
      // (e.dup r y), which is never itself revisited.
      const int32_t m = Globals::DBSize();
      for (int32_t i = 1; i <= m; ++i) {
        // Appending may grow the table: read through the accessors each time.
        const NameNum r = Globals::DBRel()[i], src = Globals::DBSrc()[i], trg = Globals::DBTrg()[i];
        if (src == e && trg != e)
          Facts::insertDB(d, r, trg);
        else if (trg == e && src != e)
          Facts::insertDB(src, r, d);
        else if (src == e && trg == e)
          Facts::insertDB(d, r, d);
      }
    }
  }
  sets::assignSetVar(t[1], u);
}

void sample(const TokenArray& t, int32_t n) {
  // Beginning and count default to 1 and 10 and can each be given as an integer literal. "sample R
  // 5" shows 10 items from 5.
  long long begin = 1, count = 10;
  if ((n >= 3 && !integerLiteral(t[3], begin)) || (n == 4 && !integerLiteral(t[4], count))) {
    std::cerr << "***Error. Syntax error in 'sample'\n";
    return;
  }
  // Clamping keeps any long long within int32_t before the cast.
  const int32_t b =
      static_cast<int32_t>(std::clamp<long long>(begin, -2'000'000'000, 2'000'000'000));
  const int32_t k =
      static_cast<int32_t>(std::clamp<long long>(count, -2'000'000'000, 2'000'000'000));
  if (Facts::isRel(t[2]))
    putRelSample(t[2], b, k);
  else if (sets::isSetVar(t[2]))
    putSetVarSample(t[2], b, k);
  else
    std::cerr << "***Error. Syntax error in 'sample'\n";
}

// Runs a display command or the expression fall-back, catching a fatal error inside it. The run
// goes on, so what the command had added before the failure (the work tuples of a closure that
// ran out of memory, its temporaries) is taken away again: a later write must not save it.
template <class Body>
void guarded(Body body) {
  // The mark is taken before the body runs, so cutBack removes only what this command added. An
  // interrupt is passed on without cutBack.
  const StatementMark before;
  try {
    body();
  } catch (const Interrupt::Interrupted&) {
    throw;  // the prompt's guard restores the state before the line
  } catch (const Globals::FatalError& e) {
    std::cerr << "\n***Kalc got an exception (no:" << e.number << ")\n";
    before.cutBack();
  }
}

// The commands of the modules above the interpreter, handed over at start-up.
struct CommandSet {
  CommandHandler handler;
  SettingsReset reset;
};
// A function-local static exists on first use, so registration during start-up works whatever
// order the static initialisers run in.
std::vector<CommandSet>& commandSets() {
  static std::vector<CommandSet> sets;
  return sets;
}
}  // namespace

// A handler and reset pair already present is not added again, so it never runs twice. Pairs are
// kept, and tried, in the order they were registered.
void RegisterCommands(CommandHandler handler, SettingsReset reset) {
  for (const CommandSet& c : commandSets())
    if (c.handler == handler && c.reset == reset) return;
  commandSets().push_back({handler, reset});
}

// Facts, sets and strings are cleared before the name table is reset, and Predef_Reset follows it.
// The registered resets run last, in registration order.
void resetAll() {
  Facts::clearDB();
  sets::clearSetVars();
  clearSTRINGVars();
  nameTab::resetNameTab();
  Predef::Predef_Reset();
  for (const CommandSet& c : commandSets())
    if (c.reset != nullptr) c.reset();
}

namespace {
constexpr bool writes = true;
// The writes flag feeds writesFile, which searches the table linearly, so the order of entries
// does not affect it.
constexpr CommandWord commandWordTable[] = {
    {"?", writes},  // the help menu can write the help file
    {"adddb", false},
    {"addprefix", false},
    {"addprefixdb", false},
    {"addprefixrel", false},
    {"addprefixsrc", false},
    {"addprefixtrg", false},
    {"addsuffix", false},
    {"addsuffixrel", false},
    {"addsuffixsrc", false},
    {"addsuffixtrg", false},
    {"addta", false},
    {"addtsv", false},
    {"appendRelToFile", writes},
    {"cleardb", false},
    {"clearset", false},
    {"clearsets", false},
    {"clearstring", false},
    {"clearstrings", false},
    {"dbsize", false},
    {"deldups", false},
    {"delprefix", false},
    {"delprefixrel", false},
    {"delprefixsrc", false},
    {"delprefixtrg", false},
    {"delrel", false},
    {"delset", false},
    {"delsetset", false},
    {"delsetsetkeep", false},
    {"delsuffix", false},
    {"delsuffixrel", false},
    {"delsuffixsrc", false},
    {"delsuffixtrg", false},
    {"exec", false},
    {"exitstatus", false},
    {"getdb", false},
    {"getset", false},
    {"getta", false},
    {"gettac", false},
    {"gettoc", false},
    {"gettsv", false},
    {"interact", false},
    {"listdb", false},
    {"oadddb", false},
    {"oaddta", false},
    {"ogetdb", false},
    {"ogetta", false},
    {"option", false},
    {"oputdb", writes},
    {"oputta", writes},
    {"oshow", false},
    {"put", false},
    {"putdb", writes},
    {"putdot", writes},
    {"putdotset", writes},
    {"putdottree", writes},
    {"putset", writes},
    {"putta", writes},
    {"puttac", writes},
    {"puttoc", writes},
    {"puttsv", writes},
    {"putview", writes},
    {"randdb", false},
    {"relname", false},
    {"relToFile", writes},
    {"reset", false},
    {"sample", false},
    {"setToFile", false},  // only says what replaces it
    {"show", false},
    {"showedge", false},
    {"showoption", false},
    {"showtree", false},
    {"slice", false},
    {"varnames", false},
    {"wslice", false},
};
}  // namespace

std::span<const CommandWord> commandWords() { return commandWordTable; }

// A word not in the table gives false.
bool writesFile(std::string_view word) {
  return std::any_of(std::begin(commandWordTable), std::end(commandWordTable),
                     [&](const CommandWord& c) { return c.writesFile && c.word == word; });
}

// Returns done when an entry handled the line and notMatched when none did. endLoop comes only
// from exec ending in quit, or from exitstatus.
CommandResult groupACommands(const std::string& currentFile, std::string& ending, TokenArray& t,
                             int32_t n) {
  // The order of these entries is the language's: the first whose word and token count match
  // runs; an entry whose condition fails lets the line go on to later ones.
  const std::string& w = t[1];
  using R = CommandResult;
  // Every command that writes a file, refused when sandboxed.
  if (Globals::sandboxed() && writesFile(w)) {
    // The sandbox check comes before any token count is compared, so a writing word is refused
    // even with a wrong count.
    std::cerr << "***Error: '" << w << "' is refused in the sandbox\n";
    return R::done;
  }
  if (w == "option" && n == 2) return optionCommand(t[2]), R::done;
  if (w == "varnames" && n == 1) return varnames(), R::done;
  // deldups and dbsize match with any token count; extra tokens are ignored.
  if (w == "deldups") return deleteDuplicateTuples(1), R::done;
  if (w == "dbsize") {
    std::cout << "Size of data base (may contain duplicates) is: " << Globals::DBSize() << "\n";
    return R::done;
  }
  if (w == "randdb" && n == 4) return randdb(t), R::done;
  if (w == "delrel" && n == 2) return deleteRelation(t[2]), R::done;
  // "delrel $ v" takes the relation name from the string variable v. "delrel R S" matches neither
  // entry and falls through.
  if (w == "delrel" && n == 3 && t[2] == "$") {
    if (isSTRINGVar(t[3]))
      deleteRelation(STRINGVarValue(findSTRINGVar(t[3])));
    else
      std::cerr << "***Error. Syntax error: in delrel $ " << t[3] << "\n";
    return R::done;
  }
  if (w == "relToFile" && n == 3)
    return relToFile(nameTab::nameNum(t[2]), evalSTRING(t[3], true)), R::done;
  if (w == "appendRelToFile" && n == 3)
    return appendRelToFile(t[2], evalSTRING(t[3], true)), R::done;
  if (w == "setToFile" && (n == 3 || n == 4)) {
    std::cerr << "***Error: Please replace 'setToFile' by 'putset'\n";
    return R::done;
  }
  if (w == "putset" && n >= 2 && n <= 4) return putset(t, n), R::done;
  if (w == "getset" && n >= 2 && n <= 4) return getset(t, n), R::done;
  // getdb and adddb share one reader; the flag is true for getdb, false for adddb.
  if (w == "getdb" && n == 2) return getdb(evalSTRING(t[2], false), true), R::done;
  if (w == "ogetdb" && n == 2) return ogetdb(evalSTRING(t[2], false), true), R::done;
  if (w == "adddb" && n == 2) return getdb(evalSTRING(t[2], false), false), R::done;
  if (w == "oadddb" && n == 2) return ogetdb(evalSTRING(t[2], false), false), R::done;
  if (Text::isOneOf(w, {"getta", "addta"}) && n == 2)
    return getta(evalSTRING(t[2], false), w == "getta"), R::done;
  if (Text::isOneOf(w, {"ogetta", "oaddta"}) && n == 2)
    return olderTACommand(w, evalSTRING(t[2], false)), R::done;
  if (w == "cleardb" && n == 1) return Facts::clearDB(), R::done;
  if (w == "clearsets" && n == 1) return sets::clearSetVars(), R::done;
  if (w == "clearset" && n == 2) return sets::clearSetVar(t[2]), R::done;
  if (w == "clearstrings" && n == 1) return clearSTRINGVars(), R::done;
  if (w == "clearstring" && n == 2) return clearSTRINGVar(t[2]), R::done;
  if (w == "reset" && n == 1) return resetAll(), R::done;
  if (w == "oputdb" && n == 2) return oputdb(evalSTRING(t[2], false)), R::done;
  if (w == "putdb" && n == 2) return putdb(evalSTRING(t[2], false)), R::done;
  if (w == "oputta" && n == 2) return olderTACommand(w, evalSTRING(t[2], false)), R::done;
  if (w == "putta" && n == 2) return putta(evalSTRING(t[2], false)), R::done;
  if (w == "puttac" && n == 2) return puttac(evalSTRING(t[2], false)), R::done;
  if (w == "gettac" && n == 2) return gettac(evalSTRING(t[2], false)), R::done;
  // pictureOrTableCommand and renameCommand return true when they took the line, and false to let
  // it go on.
  if (pictureOrTableCommand(t, n)) return R::done;  // putdot*, puttsv, gettsv, addtsv
  if (w == "listdb" && n == 1) return listdb(), R::done;
  if (w == "exec" && n >= 2) return exec(currentFile, ending, t, n);
  if (w == "exitstatus" && n == 2) return exitstatusCommand(ending, t);  // frontdoor.cpp
  if (renameCommand(t, n)) return R::done;
  // put matches with any count, so a bare "put" prints just a newline.
  if (w == "put") return put(t, n), R::done;
  if (w == "?") return putHelp(), R::done;
  return R::notMatched;
}

// A lone relation, set variable or string variable name is printed before any command or
// expression is tried. Returning false makes the caller report a bad command.
bool otherCommands(TokenArray& t, int32_t n) {
  const std::string& w = t[1];
  if (n == 1 && Facts::isRel(w)) return putRel(w), true;
  if (n == 1 && sets::isSetVar(w)) return putSetVar(w), true;
  if (n == 1 && isSTRINGVar(w)) return putSTRINGVar(w), true;
  if (n == 2 && w == "relname") {
    sets::insertIntoSet(Facts::relNames(), nameTab::nameNum(evalSTRING(t[2], false)));
    return true;
  }
  // duplicate accepts "=" as well as ":=", and warns about "=" itself. It must come before the
  // next test, which "X = duplicate S" would also match.
  if (n == 4 && (t[2] == ":=" || t[2] == "=") && t[3] == "duplicate") return duplicate(t), true;
  if (n > 2 && t[2] == "=") {
    std::cerr << "***Please replace = by := (or by ==)\n";
    bool ok = true;
    try {
      assignOpCommands(t, n, ok);
    } catch (const asgnop::ValueFailed&) {
      asgnop::markFailed(t[1]);
    }
    return ok;
  }
  bool ok = true;
  if (n >= 2 && n <= 4 && w == "sample") return sample(t, n), true;
  if ((n == 1 && w == "ID") || Text::isOneOf(w, {"EMPTYREL", "EMPTYSET", "DOM", "RNG", "ENT",
                                                 "relnames", "setnames", "stringnames"}))
    return parseExpression(t, n, ok), true;
  // Lines with ":=" in the second place are parsed as assignments; the "$ name :=" form goes to
  // parseDollarAssignment.
  if (n > 2 && t[2] == ":=") return parseAssignment(t, n, ok), true;
  if (n > 3 && w == "$" && t[3] == ":=") return parseDollarAssignment(t, n, ok), true;
  // Each of these set commands uses SetOperand, so a set made for the operand is freed on return.
  if (n == 2 && w == "delset") {
    SetOperand s(t[2]);
    removeSetFromDB(s.handle);
    return true;
  }
  if (n == 3 && w == "delsetset") {
    SetOperand s1(t[2]), s2(t[3]);
    removeSetsFromDB(s1.handle, s2.handle, "");
    return true;
  }
  // When t[4] is not a relation, the line goes on to the later tests.
  if (n == 4 && w == "delsetsetkeep" && Facts::isRel(t[4])) {
    SetOperand s1(t[2]), s2(t[3]);
    removeSetsFromDB(s1.handle, s2.handle, t[4]);
    return true;
  }
  if (n == 2 && w == "slice") {
    SetOperand s(t[2]);
    sliceSetFromDB(s.handle);
    return true;
  }
  if (n == 2 && w == "wslice") {
    SetOperand s(t[2]);
    wsliceSetFromDB(s.handle);
    return true;
  }
  // Registered handlers are tried in registration order, and the first that returns true takes the
  // line.
  for (const CommandSet& c : commandSets())
    if (c.handler != nullptr && c.handler(t, n)) return true;
  // A lone word that nothing above took is echoed back as it stands.
  if (n == 1) {
    std::cout << w << "\n";
    return true;
  }
  // Any other line is parsed as an expression. A fatal error inside it is reported and its
  // additions are cut back, and the line still counts as handled.
  guarded([&] { parseExpression(t, n, ok); });
  return true;
}
}  // namespace KalcModule
