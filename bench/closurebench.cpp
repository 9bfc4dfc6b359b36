// bench/closurebench.cpp: a closure of a real fact base inside one kalc process, beside its
// floor: a pass that writes as many pairs into the tuple table as the closure has.
//
// Usage: closurebench closure IN.rsf RELATION +|* RUNS
//        closurebench rounds IN.rsf RELATION +|* RUNS
//        closurebench floor IN.rsf PAIRS RUNS
// Loads IN.rsf (getdb, not timed), then RUNS times either computes RELATION+ or RELATION*
// ("T := calls+" through RunCommand, so the time includes what the assignment does around the
// closure), or the same closure round by round (the semi-naive model the closure replaced,
// called directly under the relation T), or, for the floor, appends PAIRS tuples through the
// table's tail, the way the closure writes its result, and commits them. After each run the table
// is cut back to the loaded fact base, untimed; the capacity it grew to stays, so only the first
// run pays for fresh memory. Prints "= first_s median_s pairs peak_kb cpu_s" (peak: the process's
// peak resident memory, from getrusage; cpu: the median of the process's CPU time over the runs,
// less disturbed than the wall time by other work on the machine), then, for closure and rounds,
// a checksum of the result's tuples in their order (their names), the same for the two when
// the closure gives the model's tuples in the model's order.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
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

double cpuNow() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long peakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void forget(const std::string& name) { KalcModule::RunCommand("delrel " + name); }

// FNV-1a over the names of the tuples from position from on, in their order.
uint64_t checksum(int32_t from) {
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](std::string_view text) {
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    h = (h ^ 0xff) * 0x100000001b3ull;
  };
  for (int32_t i = from; i <= Globals::DBSize(); ++i) {
    mix(nameTab::numName(Globals::DBSrc()[i]));
    mix(nameTab::numName(Globals::DBTrg()[i]));
  }
  return h;
}
}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const bool floor = mode == "floor", rounds = mode == "rounds";
  if (!(((mode == "closure" || rounds) && argc == 6) || (floor && argc == 5)) ||
      std::atoi(argv[argc - 1]) < 1) {
    std::fprintf(stderr,
                 "usage: closurebench closure IN.rsf RELATION +|* RUNS\n"
                 "       closurebench rounds IN.rsf RELATION +|* RUNS\n"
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
  std::vector<double> seconds, cpu;
  uint64_t sum = 0;
  for (int r = 0; r < runs; ++r) {
    const auto start = Clock::now();
    const double cpuStart = cpuNow();
    if (floor) {
      const Globals::Tail tail = Globals::openTail(pairs);
      const int64_t base = Globals::DBSize();
      for (int64_t i = 1; i <= pairs; ++i) {
        tail.rel[base + i] = result;
        tail.src[base + i] = static_cast<NameNum>(1 + i % 1000);
        tail.trg[base + i] = static_cast<NameNum>(1 + i % 999);
      }
      Globals::commitTail(result, static_cast<int32_t>(pairs));
    } else if (rounds) {
      const NameNum t = nameTab::nameNum("T"), of = nameTab::nameNum(argv[3]);
      if (argv[4][0] == '*')
        KalcModule::reflexiveTransitiveClosureByRounds(t, of);
      else
        KalcModule::transitiveClosureByRounds(t, of);
    } else {
      KalcModule::RunCommand(statement);
    }
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    cpu.push_back(cpuNow() - cpuStart);
    if (!floor) {
      pairs = Globals::DBSize() - loaded;
      if (r == 0) sum = checksum(loaded + 1);
      if (!rounds) forget("T");
    }
    Globals::truncateDB(loaded);
  }
  std::printf("= %.4f %.4f %lld %ld %.4f %016llx\n", seconds.front(), median(seconds),
              static_cast<long long>(pairs), peakKb(), median(cpu),
              static_cast<unsigned long long>(sum));
  return 0;
}
