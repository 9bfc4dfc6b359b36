// bench/langbench.cpp: times statements of the language inside one kalc process, the way a
// script runs them: each is passed to RunCommand, so the time includes copying the operands into
// temporaries, the operation, copying the value into the variable and freeing the temporaries.
//
// Usage: langbench IN.rsf RUNS LABEL STATEMENT [LABEL STATEMENT ...]
// The fact base is loaded once (getdb, not timed). Each statement (its first token names the
// variable it assigns) runs RUNS times; after each run the variable is deleted again with
// delrel or clearset, outside the timing, so every run starts from the loaded fact base.
// Prints, one line per statement:
//   "= LABEL <median s> <distinct pairs> <runs> <tuples> <first run s>"
// where pairs counts the distinct (source, target) pairs of a relation result or the elements
// of a set result, and tuples is the number of tuples the relation holds (the same figure
// unless the result keeps duplicates; for a set, its element count). The first run is shown
// apart because it alone pays for growing the tables to the size the statement needs. A first line
// "= load <s> <tuples>" reports the load. Exits with status 1 when a run's result differs in
// size from the first run's.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchutil.h"
#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/nametab.h"
#include "factbase/sets.h"
#include "interp/kalcmod.h"
#include "relops/relops.h"

namespace {
using benchutil::Clock;
using benchutil::median;

struct Size {
  int64_t distinct = -1, tuples = -1;
};

// The size of the value bound to name: a relation's distinct pairs and tuples, or a set's
// elements. Reads the table, so it is called outside the timing.
Size sizeOf(const std::string& name, bool countDistinct) {
  Size s;
  if (Facts::isRel(name)) {
    const NameNum r = nameTab::nameNum(name);
    s.tuples = Globals::relCount()[r];
    if (!countDistinct) return s;
    const auto& rel = Globals::DBRel();
    const auto& src = Globals::DBSrc();
    const auto& trg = Globals::DBTrg();
    std::vector<uint64_t> pairs;
    pairs.reserve(static_cast<size_t>(s.tuples));
    for (int32_t i = 1; i <= Globals::DBSize(); ++i)
      if (rel[i] == r)
        pairs.push_back(static_cast<uint64_t>(src[i]) << 32 | static_cast<uint32_t>(trg[i]));
    std::sort(pairs.begin(), pairs.end());
    s.distinct = std::unique(pairs.begin(), pairs.end()) - pairs.begin();
  } else if (sets::isSetVar(name)) {
    s.tuples = s.distinct = sets::count(sets::findSetValue(name));
  }
  return s;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc % 2 != 1 || std::atoi(argv[2]) < 1) {
    std::fprintf(stderr, "usage: langbench IN.rsf RUNS LABEL STATEMENT [LABEL STATEMENT ...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[2]);
  KalcModule::init();
  const auto loadStart = Clock::now();
  KalcModule::RunCommand("getdb \"" + std::string(argv[1]) + "\"");
  std::printf("= load %.4f %d\n", std::chrono::duration<double>(Clock::now() - loadStart).count(),
              Globals::DBSize());
  std::fflush(stdout);
  const int32_t loaded = Globals::DBSize();
  int status = 0;
  for (int a = 3; a + 1 < argc; a += 2) {
    const std::string label = argv[a], statement = argv[a + 1];
    const std::string target = statement.substr(0, statement.find(' '));
    std::vector<double> seconds;
    Size first;
    for (int r = 0; r < runs; ++r) {
      const auto start = Clock::now();
      KalcModule::RunCommand(statement);
      seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
      const Size now = sizeOf(target, r == 0);
      if (r == 0) {
        first = now;
      } else if (now.tuples != first.tuples) {
        std::fprintf(stderr, "langbench: %s gave %lld tuples, then %lld\n", label.c_str(),
                     static_cast<long long>(first.tuples), static_cast<long long>(now.tuples));
        status = 1;
      }
      KalcModule::RunCommand((Facts::isRel(target) ? "delrel " : "clearset ") + target);
      if (Globals::DBSize() != loaded) {
        std::fprintf(stderr, "langbench: %s left %d tuples behind\n", label.c_str(),
                     Globals::DBSize() - loaded);
        return 1;
      }
    }
    std::printf("= %s %.4f %lld %d %lld %.4f\n", label.c_str(), median(seconds),
                static_cast<long long>(first.distinct), runs, static_cast<long long>(first.tuples),
                seconds.front());
    std::fflush(stdout);
  }
  return status;
}
