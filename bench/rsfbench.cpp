// bench/rsfbench.cpp: times getdb and putdb of one RSF file (with a third file name also puttac
// of the loaded fact base into it and gettac back from it), or getta and putta of one TA file,
// inside a fresh kalc process, start-up excluded (the DuckDB peer is timed the same way).
//
// Usage: rsfbench IN.rsf OUT.rsf [OUT.tac]
//          ->  "<getdb s> <putdb s> <tuples>" and, with OUT.tac, " <puttac s> <gettac s> <tuples>"
//        rsfbench -ta IN.ta OUT.ta
//          ->  "<getta s> <putta s> <tuples> <seconds of getta's duplicate removal>"
//        rsfbench -load IN.rsf
//          ->  "<getdb s> <tuples>": nothing but the load, for a measure of its peak memory
// getta is timed as the command's whole work: the read and then the removal of duplicate tuples,
// each also timed alone.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "factbase/globals.h"
#include "interp/filecmds.h"
#include "interp/kalcmod.h"
#include "interp/kalcmod_internal.h"
#include "relops/relops.h"

int main(int argc, char** argv) {
  const bool ta = argc == 4 && std::strcmp(argv[1], "-ta") == 0;
  const bool loadOnly = argc == 3 && std::strcmp(argv[1], "-load") == 0;
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr,
                 "usage: rsfbench IN.rsf OUT.rsf [OUT.tac] | rsfbench -ta IN.ta OUT.ta | "
                 "rsfbench -load IN.rsf\n");
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
  };
  KalcModule::init();
  if (loadOnly) {
    const auto t0 = Clock::now();
    KalcModule::getdb(argv[2], true);
    const auto t1 = Clock::now();
    std::printf("%.4f %d\n", seconds(t0, t1), Globals::DBSize());
    return 0;
  }
  if (ta) {
    const auto t0 = Clock::now();
    KalcModule::getta(argv[2], false);  // getta's read: the table is empty, nothing is cleared
    const auto t1 = Clock::now();
    KalcModule::deleteDuplicateTuples(1);
    const auto t2 = Clock::now();
    KalcModule::putta(argv[3]);
    const auto t3 = Clock::now();
    std::printf("%.4f %.4f %d %.4f\n", seconds(t0, t2), seconds(t2, t3), Globals::DBSize(),
                seconds(t1, t2));
    return 0;
  }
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
