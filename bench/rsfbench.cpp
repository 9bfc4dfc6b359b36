// bench/rsfbench.cpp: times getdb and putdb of one RSF file inside a fresh kalc process, start-up
// excluded (the DuckDB peer is timed the same way).
//
// Usage: rsfbench IN.rsf OUT.rsf  ->  prints "<getdb seconds> <putdb seconds> <tuples>"
#include <chrono>
#include <cstdio>
#include <string>

#include "factbase/globals.h"
#include "interp/filecmds.h"
#include "interp/kalcmod.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: rsfbench IN.rsf OUT.rsf\n");
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  KalcModule::init();
  const auto t0 = Clock::now();
  KalcModule::getdb(argv[1], true);
  const auto t1 = Clock::now();
  KalcModule::putdb(argv[2]);
  const auto t2 = Clock::now();
  std::printf("%.4f %.4f %d\n", std::chrono::duration<double>(t1 - t0).count(),
              std::chrono::duration<double>(t2 - t1).count(), Globals::DBSize());
  return 0;
}
