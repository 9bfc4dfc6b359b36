// bench/rsfbench.cpp: times getdb and putdb of one RSF file inside a fresh kalc process, start-up
// excluded (the DuckDB peer is timed the same way); with a third file name also puttac of the
// loaded fact base into it and gettac back from it.
//
// Usage: rsfbench IN.rsf OUT.rsf [OUT.tac]
//   ->  "<getdb s> <putdb s> <tuples>" and, with OUT.tac, " <puttac s> <gettac s> <tuples>"
#include <chrono>
#include <cstdio>
#include <string>

#include "factbase/globals.h"
#include "factfiles/rsf.h"
#include "interp/kalcmod.h"
#include "interp/kalcmod_internal.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: rsfbench IN.rsf OUT.rsf [OUT.tac]\n");
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
  };
  KalcModule::init();
  const auto t0 = Clock::now();
  KalcModule::getdb(argv[1], true);
  const auto t1 = Clock::now();
  KalcModule::putdb(argv[2]);
  const auto t2 = Clock::now();
  std::printf("%.4f %.4f %d", seconds(t0, t1), seconds(t1, t2), Globals::DBSize());
  if (argc == 4) {
    const auto t3 = Clock::now();
    KalcModule::puttac(argv[3]);
    const auto t4 = Clock::now();
    KalcModule::gettac(argv[3]);
    const auto t5 = Clock::now();
    std::printf(" %.4f %.4f %d", seconds(t3, t4), seconds(t4, t5), Globals::DBSize());
  }
  std::printf("\n");
  return 0;
}
