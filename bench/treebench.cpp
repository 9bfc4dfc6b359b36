// bench/treebench.cpp: times the tree display (showtree, to the standard error stream), puttoc
// and putdb of one generated fact base inside one kalc process: a contain tree of fan-out 10,
// entity k the child of entity (k - 1) / 10, with one tuple per entity.
//
// Usage: treebench TUPLES OUTDIR RUNS  ->  prints "<showtree s> <puttoc s> <putdb s>" per run
// (run it with the standard error stream sent where the tree should go, e.g. /dev/null).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "display/showtree.h"
#include "factbase/facts.h"
#include "interp/filecmds.h"
#include "interp/kalcmod.h"
#include "relops/relops.h"

namespace {
double seconds(void (*work)(const std::string&), const std::string& arg) {
  const auto start = std::chrono::steady_clock::now();
  work(arg);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: treebench TUPLES OUTDIR RUNS\n");
    return 2;
  }
  KalcModule::init();
  const long tuples = std::atol(argv[1]);
  const std::string dir = argv[2];
  const NameNum contain = nameTab::nameNum("contain");
  for (long k = 1; k <= tuples; ++k)
    Facts::insertDB(nameTab::nameNum("n" + std::to_string((k - 1) / 10)), contain,
                    nameTab::nameNum("n" + std::to_string(k)));
  Facts::findRelationNames(0);
  for (int run = std::atoi(argv[3]); run > 0; --run) {
    const double tree =
        seconds([](const std::string&) { KalcModule::showtoc("stdOutput", 0, -1); }, "");
    const double toc =
        seconds([](const std::string& f) { KalcModule::showtoc(f, 0, -1); }, dir + "/tree.toc");
    const double put = seconds([](const std::string& f) { KalcModule::putdb(f); }, dir + "/db.rsf");
    std::printf("%.3f %.3f %.3f\n", tree, toc, put);
  }
  return 0;
}
