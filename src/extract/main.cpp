// extract/main.cpp: the command line of kalc-extract, the threads that parse, and the output.
// Exit status: 0 every file parsed cleanly; 1 nothing written (bad command line, unreadable or
// malformed database, no files, output not writable); 2 the fact base was written but some
// files could not be read or had errors (their first diagnostics are on standard error), or the
// folder walk met a loop or an unreadable folder.
#include <clang-c/Index.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "extract/astwalk.h"
#include "extract/compdb.h"
#include "extract/extract.h"
#include "extract/factset.h"
#include "factbase/quoting.h"
#include "factbase/safefile.h"
#include "interp/kalcmod.h"

namespace {
const char* const usage =
    "usage: kalc-extract [options] -o OUT PATH\n"
    "Reads C and C++ code through libclang and writes its facts as a fact base for kalc.\n"
    "PATH is a compile_commands.json, a folder holding one, or a source folder (every .c, .cc,\n"
    ".cpp and .cxx file in it is parsed, with the folder and its folders holding headers as\n"
    "include paths).\n"
    "  -o OUT          the fact base: OUT.rsf as RSF, OUT.ta as TA with attributes, - for RSF\n"
    "                  on standard output (with --ta: TA)\n"
    "  --ta            TA on standard output\n"
    "  --root DIR      the root of the tree (default: the common folder of the files and of\n"
    "                  the database's directories); entities are named from its name on\n"
    "  --root-name N   the root's name in the fact base (default: its folder's name)\n"
    "  --no-system     leave out files and entities outside the root\n"
    "  --macros        also macros: their definitions, and uses by the functions expanding them\n"
    "  -j N            parse N files at once (default: the number of processors)\n"
    "  --print-commands\n"
    "                  write each file's parser arguments (shell-quoted, the file last), one\n"
    "                  line a file, on standard output, and parse nothing (-o not needed)\n"
    "  -D NAME[=VALUE], -I DIR\n"
    "                  passed on to the parser for every file\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "Exit status: 0 all files parsed, 2 written but some files had errors, 1 nothing written.\n";

// Prints the message after the program's name on standard error and returns 1, so a caller can end
// main with `return fail(...)` and give exit status 1.
int fail(const std::string& message) {
  std::cerr << "kalc-extract: " << message << "\n";
  return 1;
}

// Returns "" when ::realpath fails and leaves errno as realpath set it, so callers can report
// std::strerror(errno) right after.
std::string realPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return "";
  return resolved;
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The longest folder that holds every path given (all absolute).
std::string commonFolder(const std::vector<std::string>& paths) {
  // With no paths there is nothing to share, so the answer is "/".
  if (paths.empty()) return "/";
  // Starts from the first path and shortens the prefix to the characters it shares with each path
  // in turn; for example "/a/src/x.c" and "/a/srcs/y.c" leave "/a/src".
  std::string prefix = paths[0];
  for (const auto& p : paths) {
    size_t n = 0;
    while (n < prefix.size() && n < p.size() && prefix[n] == p[n]) ++n;
    prefix.resize(n);
  }
  // Cut back to a whole folder name.
  for (const auto& p : paths)
    if (!extract::under(p, prefix)) {
      const size_t slash = prefix.rfind('/');
      prefix.resize(slash == std::string::npos ? 0 : slash);
      break;
    }
  // A cut at index 0, as for "/x.c" and "/y.c", leaves "", which stands for "/".
  return prefix.empty() ? "/" : prefix;
}

// Lets standard output go through the same safeFile::write as the output file, on a bare
// descriptor.
bool writeAll(int fd, const std::string& text) {
  safeFile::Output out;
  out.fd = fd;
  return safeFile::write(out, text.data(), text.size());
}
}  // namespace

int main(int argc, char** argv) {
  // argv[0], the program's name, is left out.
  std::vector<std::string> args(argv + 1, argv + argc);
  // --help and --version count only as the single argument; anywhere else the loop rejects them.
  if (args.size() == 1 && args[0] == "--help") {
    std::cout << usage;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "kalc-extract version " << KalcModule::version << "\n";
    return 0;
  }
  std::string output, rootOption, rootName, input;
  bool noSystem = false, macros = false, taOnStdout = false, haveOutput = false,
       printCommands = false;
  // hardware_concurrency may return 0, so at least one thread is kept.
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::string> extra;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value by advancing the loop's i. When none is left,
    // it prints the error and returns null, and the caller returns 1.
    auto value = [&](const char* option) -> const std::string* {
      if (i + 1 >= args.size()) {
        fail(std::string(option) + " needs a value");
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "-o") {
      const std::string* v = value("-o");
      if (v == nullptr) return 1;
      output = *v;
      haveOutput = true;
    } else if (a == "--root") {
      const std::string* v = value("--root");
      if (v == nullptr) return 1;
      rootOption = *v;
    } else if (a == "--root-name") {
      const std::string* v = value("--root-name");
      if (v == nullptr) return 1;
      if (v->empty() || v->find('/') != std::string::npos)
        return fail("--root-name needs a name without '/': '" + *v + "'");
      rootName = *v;
    } else if (a == "-j") {
      const std::string* v = value("-j");
      if (v == nullptr) return 1;
      char* end = nullptr;
      // strtol with the checks below rejects "", "4x" (end points at 'x'), and numbers outside 1
      // to 1024.
      const long n = std::strtol(v->c_str(), &end, 10);
      if (v->empty() || *end != 0 || n < 1 || n > 1024)
        return fail("-j needs a number from 1 to 1024, not '" + *v + "'");
      threads = static_cast<unsigned>(n);
    } else if (a == "--no-system") {
      noSystem = true;
    } else if (a == "--macros") {
      macros = true;
    } else if (a == "--print-commands") {
      printCommands = true;
    } else if (a == "--ta") {
      taOnStdout = true;
    } else if (a == "-D" || a == "-I") {
      const std::string* v = value(a.c_str());
      if (v == nullptr) return 1;
      // The separate form "-D" "X=1" is joined into "-DX=1", the same as the attached form on the
      // next branch.
      extra.push_back(a + *v);
    } else if ((a.compare(0, 2, "-D") == 0 || a.compare(0, 2, "-I") == 0) && a.size() > 2) {
      extra.push_back(a);
    } else if (a == "--help" || a == "--version") {
      return fail(a + " stands alone on the command line");
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      return fail("unknown option '" + a + "' (kalc-extract --help lists them)");
    } else if (input.empty()) {
      input = a;
    } else {
      return fail("one PATH only: '" + input + "' and '" + a + "'");
    }
  }
  if (input.empty() || (!haveOutput && !printCommands)) {
    std::cerr << usage;
    return 1;
  }
  // Only -o - honours --ta. A named output picks its format from its ending, and --print-commands
  // needs no name at all.
  bool ta = false;
  if (printCommands) {
    // no output file
  } else if (output == "-") {
    ta = taOnStdout;
  } else if (endsWith(output, ".ta")) {
    ta = true;
  } else if (!endsWith(output, ".rsf")) {
    return fail("the output's name must end in .rsf or .ta (or be - for standard output): '" +
                output + "'");
  }

  // Where the files come from.
  std::vector<extract::Job> jobs;
  std::vector<std::string> problems;
  std::vector<std::string> rootHints;  // paths the default root must hold
  struct stat st {};
  if (::stat(input.c_str(), &st) != 0) return fail(input + ": " + std::strerror(errno));
  std::string database;
  // A folder is a database only when it holds compile_commands.json; otherwise its source files
  // are found by compDB::walk. Any other path is read as a database, whatever its name.
  if (S_ISDIR(st.st_mode)) {
    const std::string inside = input + "/compile_commands.json";
    struct stat dst {};
    if (::stat(inside.c_str(), &dst) == 0) database = inside;
  } else {
    database = input;
  }
  if (!database.empty()) {
    std::string error;
    if (!compDB::read(database, jobs, error)) return fail(error);
    if (jobs.empty()) return fail(database + ": the compilation database has no entries");
    std::cerr << "kalc-extract: compilation database " << database << ": " << jobs.size()
              << " files\n";
    // Each file becomes a real path when it can be resolved. Both the file and its directory go
    // into rootHints, so the default root holds the build folder too.
    for (auto& j : jobs) {
      const std::string real = realPath(j.file);
      if (!real.empty()) j.file = real;
      rootHints.push_back(j.file);
      const std::string dir = realPath(j.directory);
      rootHints.push_back(dir.empty() ? j.directory : dir);
    }
  } else {
    const std::string folder = realPath(input);
    if (folder.empty()) return fail(input + ": " + std::strerror(errno));
    // The walk's problems are printed now and later make the exit status 2, although the fact base
    // is still written.
    compDB::walk(folder, jobs, problems);
    for (const auto& p : problems) std::cerr << "kalc-extract: " << p << "\n";
    if (jobs.empty())
      return fail(input + ": no compilation database and no .c, .cc, .cpp or .cxx files");
    std::cerr << "kalc-extract: no compilation database: " << jobs.size() << " source files under "
              << folder << "\n";
    rootHints.push_back(folder);
  }
  // -I folders of the command line are relative to the working directory.
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr)
    return fail(std::string("getcwd: ") + std::strerror(errno));
  // The command-line -D and -I are passed to compDB::parserArgs as a command line with "cc" in
  // front, the file "-" and the working directory. Its result is appended to every job's
  // arguments.
  if (!extra.empty()) {
    extra.insert(extra.begin(), "cc");
    extra = compDB::parserArgs(extra, "-", cwd);
    for (auto& j : jobs) j.args.insert(j.args.end(), extra.begin(), extra.end());
  }

  if (printCommands) {
    for (const auto& j : jobs) {
      for (const auto& a : j.args) std::cout << quoting::shellQuoted(a) << ' ';
      std::cout << quoting::shellQuoted(j.file) << '\n';
    }
    // Nothing is parsed here. The status is 0 only when standard output took everything.
    return std::cout.flush() ? 0 : 1;
  }

  astWalk::Shared shared;
  if (!rootOption.empty()) {
    shared.root = realPath(rootOption);
    // An explicit --root must exist: one realpath cannot resolve gives exit 1.
    if (shared.root.empty()) return fail(rootOption + ": " + std::strerror(errno));
  } else {
    shared.root = commonFolder(rootHints);
    // A build folder outside the sources would take the root up to "/": the files alone then.
    if (shared.root == "/" && !database.empty()) {
      std::vector<std::string> files;
      for (const auto& j : jobs) files.push_back(j.file);
      shared.root = commonFolder(files);
      // For one file the root is its folder; max keeps "/" for a file such as "/a.c", where rfind
      // gives 0.
      if (files.size() == 1)
        shared.root = files[0].substr(0, std::max<size_t>(1, files[0].rfind('/')));
    }
  }
  shared.noSystem = noSystem;
  shared.macros = macros;
  // Set up before any thread starts, since every unit's facts are merged into it through
  // factSet::add.
  factSet::start(shared.root, rootName, noSystem);

  // The files, parsed by the threads in turn; each unit's facts join the rest as it ends.
  std::atomic<size_t> next{0};
  std::mutex merging;
  // One slot per job, written only by the thread that parsed it, so no lock is needed. Diagnostics
  // are printed in the files' order, not in the order the units finish.
  std::vector<std::string> diagnostics(jobs.size());
  std::atomic<int> failed{0};
  // No more threads than files; jobs is not empty here, so at least one.
  threads = std::min<unsigned>(threads, static_cast<unsigned>(jobs.size()));
  // One parser index a thread, all made here before any thread starts.
  std::vector<CXIndex> indexes;
  for (unsigned t = 0; t < threads; ++t) indexes.push_back(clang_createIndex(0, 0));
  auto work = [&](CXIndex index) {
    // The atomic counter hands each job index to exactly one thread; a thread stops once the
    // counter passes the last job.
    for (size_t i; (i = next++) < jobs.size();) {
      extract::UnitFacts unit;
      astWalk::unit(index, jobs[i], static_cast<int>(i), shared, unit);
      if (unit.failed) {
        ++failed;
        // A failed unit without diagnostics of its own still gets one line on standard error.
        diagnostics[i] = unit.diagnostics.empty() ? jobs[i].file + ": errors\n" : unit.diagnostics;
      }
      // Only the merge is serialized; parsing runs in parallel. The lock is released at the end of
      // each iteration.
      std::lock_guard<std::mutex> hold(merging);
      factSet::add(unit);
    }
  };
  std::vector<std::thread> pool;
  // Index 0 is kept for the main thread, which works too, so one thread means no extra thread is
  // started.
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work, indexes[t]);
  work(indexes[0]);
  for (auto& t : pool) t.join();
  // Indexes are disposed only after every thread has joined.
  for (CXIndex index : indexes) clang_disposeIndex(index);
  for (const auto& d : diagnostics) std::cerr << d;

  factSet::Counts counts;
  // render also fills counts, which are reported after the write.
  const std::string text = factSet::render(ta, counts);
  if (output == "-") {
    if (!writeAll(1, text))
      return fail("cannot write to standard output: " + std::string(std::strerror(errno)));
  } else {
    safeFile::Output out;
    if (!safeFile::open(output, out))
      return fail(output + ": cannot write the file: " + std::strerror(errno));
    const bool wrote = safeFile::write(out, text.data(), text.size());
    // finish is told whether the write succeeded; on failure the errno to report is in out.error.
    if (!safeFile::finish(out, wrote))
      return fail(output + ": cannot write the file: " + std::strerror(out.error));
  }
  std::cerr << "kalc-extract: " << counts.entities << " entities, " << counts.tuples << " tuples"
            << (output == "-" ? "" : " in " + output);
  if (failed > 0) std::cerr << "; " << failed << " of " << jobs.size() << " files had errors";
  std::cerr << "\n";
  // Status 2 when some unit failed or the walk met problems, even though the fact base was
  // written.
  return failed > 0 || !problems.empty() ? 2 : 0;
}
