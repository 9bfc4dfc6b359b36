// interp/kalcmod.cpp: initialisation of the whole system, the drivers, and running command
// files.
#include "interp/kalcmod.h"

#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <vector>

#include "eval/assign.h"
#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/interrupt.h"
#include "factbase/paths.h"
#include "factbase/predef.h"
#include "factbase/prefixes.h"
#include "factbase/ropepool.h"
#include "factbase/sets.h"
#include "factbase/storage.h"
#include "factfiles/otaoutput.h"
#include "factfiles/otaparse.h"
#include "factfiles/taoutput.h"
#include "factfiles/taparse.h"
#include "factfiles/tascan.h"
#include "interp/filectl.h"
#include "interp/filemgr.h"
#include "interp/frontdoor.h"
#include "interp/kalcmod_internal.h"
#include "relops/relops.h"
#include "relops/tuplesort.h"
#include "runtime/evalreg.h"
#include "runtime/lineedit.h"
#include "runtime/msgwriter.h"
#include "runtime/params.h"
#include "runtime/runstatus.h"

namespace {
const char* const virtualFile = "$ KALC VIRTUAL FILE";
const char* const interruptedLine = "***Interrupted\n";
const char* const continuationPrompt = ".. ";

// How a prompt line changes the nesting of statements, judged by its first word as the skipping
// of statement lines judges it: if, loop and for open one, any end line closes one.
int32_t nestingChange(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t\f\r");
  if (first == std::string::npos) return 0;
  const size_t end = line.find_first_of(" \t\f\r", first);
  const std::string word = line.substr(first, end == std::string::npos ? end : end - first);
  if (word == "if" || word == "loop" || word == "for") return 1;
  if (word == "end") return -1;
  return 0;
}

// Closes a command file when its run ends, however it ends.
struct CloseOnExit {
  int32_t file;
  ~CloseOnExit() { fileMgr::Close(file); }
};

// A script name looked up on the directories of KALC_LIB, first hit wins.
std::string libraryLookup(const std::string& name) {
  const char* env = std::getenv("KALC_LIB");
  if (env == nullptr || *env == '\0') return name;
  std::string rest = env;
  for (;;) {
    const size_t colon = rest.find(':');
    const std::string dir = rest.substr(0, colon);
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    const std::string candidate = dir + "/" + name;
    std::error_code error;
    if (!std::filesystem::is_directory(candidate, error) && std::ifstream(candidate).good())
      return candidate;
    if (rest.empty()) return name;
  }
}

// The prompt driver's result callbacks.
void driverString(const std::string& v) { std::cout << "\t" << v << "\n"; }
void driverElement(NameNum e) { std::cout << "Set: " << nameTab::numName(e) << "\n"; }
void driverPair(NameNum s, NameNum t) {
  std::cout << "    " << nameTab::numName(s) << "\t\t" << nameTab::numName(t) << "\n";
}
void driverNothing() {}

// The modes of the interactive prompt that the modules above the interpreter registered.
struct PromptModeEntry {
  std::string word;
  KalcModule::PromptMode enter;
};
std::vector<PromptModeEntry>& promptModes() {
  static std::vector<PromptModeEntry> modes;
  return modes;
}
KalcModule::PromptMode promptModeOf(const std::string& line) {
  for (const PromptModeEntry& m : promptModes())
    if (m.word == line) return m.enter;
  return nullptr;
}
}  // namespace

namespace KalcModule {
void init() {
  static bool initialised = false;  // set first, so a cycle of uses ends here
  if (initialised) return;
  initialised = true;
  Globals::init();
  nameTab::init();
  TupleSort::init();
  fileMgr::init();
  oldTAParse::init();  // the older TA reader and writer
  oldTAOutput::init();
  TAScan::init();
  TAParse::init();
  TAOutput::init();
  Prefixes::init();
  Msg::init();
  EvalRegistry::init();
  sets::init();
  fileControl::init();
  nameStorage::init();
  params::init();
  Predef::init();
  RopePool::init();
  Facts::init();
  setLoneLineRunner(otherCommands);
  LineEdit::setCompleter(completionsFor);
}

std::string driverFileName() { return Paths::join(Paths::workingDirectory(), "dummyCommand"); }

void execKalcFile(const std::string& currentFile, const std::string& file, bool& ok,
                  std::string& ending) {
  ok = true;
  const std::string path =
      Paths::isAbsolute(file) ? file : Paths::directoryPart(currentFile) + file;
  const int32_t f = fileMgr::Open(path);
  if (f < 0) {
    ok = false;
    std::cerr << "***Error, can't open command file '" << file << "'\n";
    ending = "EOF";
    return;
  }
  {
    CloseOnExit closer{f};
    TokenArray tokens;
    int32_t n = 0;
    commandLoop(path, f, ending, tokens, n);
  }
  if (ending != "EOF" && ending != "return" && ending != "quit")
    std::cerr << "***Error: Kalc script '" << file << "' quits early when hits '" << ending
              << "'\n";
}

// Runs lines as the virtual command file.
void runVirtualFile(const std::vector<std::string>& lines) {
  const std::string name = Paths::join(Paths::workingDirectory(), virtualFile);
  fileMgr::CacheLinesAsFile(name, lines);
  bool ok = true;
  std::string ending;
  execKalcFile(driverFileName(), name, ok, ending);
}

void RunCommand(const std::string& text) { runVirtualFile({text}); }

int Main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  try {
    init();
    Interrupt::install();
    // A write past the file-size limit (ulimit -f) then fails with an error that the writer
    // reports, removing its temporary, instead of ending the process with the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc == 2 && frontDoorOption(argv[1])) return 0;
    if (argc >= 2 && std::string(argv[1]) == "--sql") return TranslateScriptToSQL(argc, argv);
    if (argc >= 2 && std::string(argv[1]) == "--strict") {  // the rest is an ordinary command line
      RunStatus::setStrict();
      --argc;
      ++argv;
    }
    if (argc == 2 && std::string(argv[1]) == "-help") {
      if (!putAllOfHelpToFile("kalc-help")) RunStatus::setFailure(1);
    } else if (argc >= 2) {
      RunKalcScript(argc, argv);
    } else {
      externalKalcDriver();
    }
  } catch (const Interrupt::Interrupted&) {
    std::cout.flush();
    std::cerr << interruptedLine;
    return Interrupt::status;
  } catch (const Globals::FatalError&) {
    std::cout.flush();
    return 255;
  } catch (const std::bad_alloc&) {
    // A request for memory that no growth path of the tables made (start-up, a text, a
    // container of a command): the end every exhausted table has, not an abort.
    std::cout.flush();
    std::cerr << "***Error [Kalc memory exhaustion] No memory left\n";
    return 255;
  }
  std::cout.flush();
  return RunStatus::exitStatus();
}

void EvalExpression(const std::string& text) {
  TokenArray tokens;
  evalForHost(tokens, scanCommandLine(text, tokens, maxTokens, false));
}

StatementMark::StatementMark()
    : size_(Globals::DBSize()),
      temps_(tempMarkTop()),
      setVars_(sets::setVarsSize()),
      capacity_(Globals::DBMax()) {
  for (int32_t c = sets::firstLoc(Facts::relNames()); c != 0; c = sets::nextLoc(c))
    relations_.push_back(sets::element(c));
}

void StatementMark::cutBack() const {
  while (tempMarkTop() > temps_) clearAndPopTemps();
  Globals::restoreClearedTuples();  // a replacing load's old table, when the line kept it
  if (Globals::DBSize() > size_) Globals::truncateDB(size_);
  const SetHandle names = Facts::relNames();
  sets::clearSet(names);
  for (auto r = relations_.rbegin(); r != relations_.rend(); ++r) sets::insertNew(names, *r);
  while (sets::setVarsSize() > setVars_)
    sets::deleteSetVar(std::string(sets::setVarName(sets::setVarsSize())));
}

void StatementMark::giveBackMemory() const {
  Globals::shrinkDB(capacity_);
  TupleSort::releaseBuffers();
#ifdef __GLIBC__
  ::malloc_trim(0);  // what came from the heap, not only the large arrays mapped on their own
#endif
}

void RunPromptLine(const std::function<void()>& line) {
  Interrupt::clear();
  const StatementMark before;
  // A load that replaces the fact base clears it first: the old table is kept aside until the
  // line is done, so that Ctrl-C can put it back.
  Globals::keepClearedTuples(true);
  try {
    line();
  } catch (const Interrupt::Interrupted&) {
    std::cout.flush();
    before.cutBack();
    before.giveBackMemory();
    std::cerr << interruptedLine;
  } catch (...) {
    Globals::keepClearedTuples(false);
    throw;
  }
  Globals::keepClearedTuples(false);
  Interrupt::clear();
}

void RegisterThenRunCommand(const std::string& text, Msg::Writer writer) {
  Msg::RegisterMsgWriter(writer);
  RunCommand(text);
}

void RunKalcScript(int argc, char** argv) {
  std::string name = argc > 1 ? argv[1] : "";
  if (name.empty()) {
    std::cerr << "***Error [Kalc]: Null arg 0\n";
    RunStatus::setFailure(1);
    return;
  }
  if (name[0] != '/' && name[0] != '.') name = libraryLookup(name);
  params::pushParamList(argc - 2);
  for (int i = 2; i < argc; ++i) params::setParam(i - 1, argv[i]);
  if (Globals::verbal()) {
    std::cout << "   Kalc exec: " << name;
    for (int i = 2; i < argc; ++i) std::cout << " " << argv[i];
    std::cout << "\n";
  }
  bool ok = true;
  std::string ending;
  execKalcFile(driverFileName(), name, ok, ending);
  params::popParamList();
  if (!ok) RunStatus::setFailure(1);  // a script that never ran is no success
}

void RunInteractiveKalc() {
  std::cout << "Welcome to Kalc (interactive version)\n";
  std::cout << "For help, type '?'\n";
  for (;;) {
    TokenArray tokens;
    int32_t n = 0;
    std::string ending;
    commandLoop(driverFileName(), interactiveStream, ending, tokens, n);
    if (ending == "EOF" || ending == "quit") return;
    std::cerr << "***Interactive Kalc: Ignoring extra '" << ending << "'\n";
  }
}

void RegisterPromptMode(const std::string& word, PromptMode enter) {
  for (PromptModeEntry& m : promptModes())
    if (m.word == word) {
      m.enter = enter;
      return;
    }
  promptModes().push_back({word, enter});
}

void externalKalcDriver() {
  EvalRegistry::RegisterPutStringValue(driverString);
  EvalRegistry::RegisterSetComing(driverNothing);
  EvalRegistry::RegisterPutSetElement(driverElement);
  EvalRegistry::RegisterSetDone(driverNothing);
  EvalRegistry::RegisterRelComing(driverNothing);
  EvalRegistry::RegisterPutRelPair(driverPair);
  EvalRegistry::RegisterRelDone(driverNothing);
  EvalRegistry::RegisterPutNoValue(driverNothing);
  std::cout << "Welcome to Kalc Version " << version << "\n";
  std::cout << "For help, type '?'\n";
  for (;;) {
    // The whole line is taken, however long: the command-line collector reports a statement
    // longer than 255 characters instead of cutting it.
    std::string line;
    if (!LineEdit::readLine("@> ", " \t\n\f", line)) return;
    if (line.empty() && LineEdit::interruptedWhileReading()) continue;  // Ctrl-C while typing
    if (line == "q" || line == "quit") return;
    if (line.size() > 4 && line.compare(0, 5, "eval ") == 0)
      RunPromptLine([&] { EvalExpression(line.substr(5)); });
    else if (const PromptMode enter = promptModeOf(line))
      enter();
    else if (LineEdit::atTerminal() && nestingChange(line) > 0) {
      // A statement typed at a terminal is read on to the line that closes it, then runs as
      // one script. Piped input stays one script per line.
      std::vector<std::string> lines{line};
      bool complete = true;
      for (int32_t depth = 1; depth > 0 && complete;) {
        std::string more;
        if (!LineEdit::readLine(continuationPrompt, " \t\n\f", more)) return;
        if (LineEdit::interruptedWhileReading()) {  // Ctrl-C drops the unfinished statement
          std::cerr << interruptedLine;
          complete = false;
        }
        lines.push_back(more);
        depth += nestingChange(more);
      }
      if (complete)
        RunPromptLine([&] {
          Msg::RegisterMsgWriter(MsgWriter::msgWriter);
          runVirtualFile(lines);
        });
    } else
      RunPromptLine([&] { RegisterThenRunCommand(line, MsgWriter::msgWriter); });
    if (RunStatus::stopRequested()) return;  // exitstatus, or --strict after an error
  }
}
}  // namespace KalcModule
