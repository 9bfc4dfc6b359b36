// bench/closurebench.cpp: a closure of a real fact base inside one kalc process, beside its
// floor: a pass that writes as many pairs into the tuple table as the closure has.
//
// Usage: closurebench closure IN.rsf RELATION +|* RUNS
//        closurebench floor IN.rsf PAIRS RUNS
// Loads IN.rsf (getdb, not timed), then RUNS times either computes RELATION+ or RELATION*
// ("T := calls+" through RunCommand, so the time includes what the assignment does around the
// closure) or, for the floor, appends PAIRS tuples through the table's tail, the way the closure
// writes its result, and commits them. After each run the table is cut back to the loaded fact
// base, untimed; the capacity it grew to stays, so only the first run pays for fresh memory.
// Prints "= first_s median_s pairs peak_kb" (peak: the process's peak resident memory, from
// getrusage).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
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

namespace {
using benchutil::Clock;
using benchutil::median;

long peakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void forget(const std::string& name) { KalcModule::RunCommand("delrel " + name); }
}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const bool floor = mode == "floor";
  if (!((mode == "closure" && argc == 6) || (floor && argc == 5)) ||
      std::atoi(argv[argc - 1]) < 1) {
    std::fprintf(stderr,
                 "usage: closurebench closure IN.rsf RELATION +|* RUNS\n"
                 "       closurebench floor IN.rsf PAIRS RUNS\n");
    return 2;
  }
  const std::string statement = floor ? "" : std::string("T := ") + argv[3] + argv[4];
  const int runs = std::atoi(argv[argc - 1]);
  KalcModule::init();
  KalcModule::RunCommand("getdb \"" + std::string(argv[2]) + "\"");
  const int32_t loaded = Globals::DBSize();
  int64_t pairs = floor ? std::atoll(argv[3]) : -1;
  const NameNum result = nameTab::nameNum("floor#");
  std::vector<double> seconds;
  for (int r = 0; r < runs; ++r) {
    const auto start = Clock::now();
    if (floor) {
      const Globals::Tail tail = Globals::openTail(pairs);
      const int64_t base = Globals::DBSize();
      for (int64_t i = 1; i <= pairs; ++i) {
        tail.rel[base + i] = result;
        tail.src[base + i] = static_cast<NameNum>(1 + i % 1000);
        tail.trg[base + i] = static_cast<NameNum>(1 + i % 999);
      }
      Globals::commitTail(result, static_cast<int32_t>(pairs));
    } else {
      KalcModule::RunCommand(statement);
    }
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    if (!floor) {
      pairs = Globals::DBSize() - loaded;
      forget("T");
    }
    Globals::truncateDB(loaded);
  }
  std::printf("= %.4f %.4f %lld %ld\n", seconds.front(), median(seconds),
              static_cast<long long>(pairs), peakKb());
  return 0;
}
