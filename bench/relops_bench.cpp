// bench/relops_bench.cpp: times the relational operations in process on generated fact bases.
//
// Usage: relops_bench [--sizes 100000,1000000] [--reps N] [--only a,b,...]
// For every size it builds, deterministically, a random graph (relation "calls" over twice as
// many nodes as edges, and "refs" beside it for the two-operand operations), a layered DAG (35
// layers, one edge from each node to the next layer) and chains of 1,000 edges (size / 100
// edges in all), runs each operation --reps times and prints the first run's time, the median
// and the median CPU time (ms), and the number of result pairs. The fact base is put back
// after every run (not timed), so the runs are alike; the first run also pays for growing the
// tables. "append20M" (first, unless --only leaves it out) times appending 20 million tuples
// to the fresh table.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "benchutil.h"
#include "eval/assign.h"
#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/sets.h"
#include "interp/kalcmod.h"
#include "interp/kalcmod_internal.h"
#include "relops/relops.h"

namespace {
using benchutil::Clock;
using benchutil::median;

struct Options {
  std::vector<int32_t> sizes{100'000, 1'000'000};
  int reps = 5;
  std::vector<std::string> only;  // case names; empty means all
};

bool wanted(const Options& o, const std::string& name) {
  return o.only.empty() || std::find(o.only.begin(), o.only.end(), name) != o.only.end();
}

std::vector<std::string> splitList(const std::string& s) {
  std::vector<std::string> r;
  size_t start = 0;
  while (start <= s.size()) {
    const size_t comma = s.find(',', start);
    r.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return r;
}

// Interns the node names n1 .. nodes in order, so name numbers follow node numbers.
std::vector<NameNum> internNodes(int32_t nodes) {
  std::vector<NameNum> v(nodes + 1);
  for (int32_t k = 1; k <= nodes; ++k) v[k] = nameTab::nameNum("n" + std::to_string(k));
  return v;
}

void freshFactBase() {
  KalcModule::resetAll();
  sets::freeUnusedSets(Facts::relNames());
}

void declare(const char* relation) {
  sets::insertIntoSet(Facts::relNames(), nameTab::nameNum(relation));
}

// calls: `tuples` edges with uniformly drawn ends over 2 * tuples nodes (a sparse graph whose
// closure stays near twice its size); refs: as many edges, half of them copies of calls' pairs.
void buildRandom(int32_t tuples) {
  freshFactBase();
  std::mt19937_64 gen(1'000'003u + tuples);
  const int32_t nodes = 2 * tuples;
  const std::vector<NameNum> node = internNodes(nodes);
  const NameNum calls = nameTab::nameNum("calls"), refs = nameTab::nameNum("refs");
  for (int32_t k = 0; k < tuples; ++k)
    Facts::insertDB(node[1 + gen() % nodes], calls, node[1 + gen() % nodes]);
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  for (int32_t k = 0; k < tuples; ++k) {
    if (k % 2 == 0) {
      const int32_t p = 1 + static_cast<int32_t>(gen() % tuples);
      Facts::insertDB(src[p], refs, trg[p]);
    } else {
      Facts::insertDB(node[1 + gen() % nodes], refs, node[1 + gen() % nodes]);
    }
  }
  declare("calls");
  declare("refs");
}

// calls: a DAG of `layers` layers; every node but the last layer's has one edge to a random
// node of the next layer. The closure holds every node's path to the last layer.
void buildLayeredDag(int32_t tuples, int32_t layers) {
  freshFactBase();
  std::mt19937_64 gen(7'000'001u + tuples);
  const int32_t width = tuples / (layers - 1);
  const std::vector<NameNum> node = internNodes(width * layers);
  const NameNum calls = nameTab::nameNum("calls");
  for (int32_t layer = 0; layer + 1 < layers; ++layer)
    for (int32_t k = 1; k <= width; ++k)
      Facts::insertDB(node[layer * width + k], calls,
                      node[(layer + 1) * width + 1 + static_cast<int32_t>(gen() % width)]);
  declare("calls");
}

// calls: chains of `length` edges, one after another.
void buildChains(int32_t tuples, int32_t length) {
  freshFactBase();
  const int32_t chains = tuples / length;
  const std::vector<NameNum> node = internNodes(chains * (length + 1));
  const NameNum calls = nameTab::nameNum("calls");
  for (int32_t c = 0; c < chains; ++c)
    for (int32_t k = 1; k <= length; ++k)
      Facts::insertDB(node[c * (length + 1) + k], calls, node[c * (length + 1) + k + 1]);
  declare("calls");
}

// Runs op reps times; op returns the number of result pairs. After each run the tuples from
// the old end of the table on are removed again and the result name is forgotten.
void timeOp(const Options& o, const std::string& graph, const std::string& name,
            const std::function<int64_t()>& op) {
  if (!wanted(o, name)) return;
  std::vector<double> ms, cpu;
  int64_t pairs = 0;
  for (int r = 0; r < o.reps; ++r) {
    const int32_t size = Globals::DBSize();
    const auto start = Clock::now();
    const std::clock_t cpuStart = std::clock();
    pairs = op();
    cpu.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    // Put the fact base back: everything appended goes (the relation counts follow).
    Globals::truncateDB(size);
    const NameNum res = nameTab::nameNum("res");
    if (sets::isMember(res, Facts::relNames())) sets::deleteFromSet(Facts::relNames(), res);
  }
  std::printf("%-8s %9d  %-14s %10.1f %10.1f %10.1f  %12lld\n", graph.c_str(),
              Globals::relCount()[nameTab::nameNum("calls")], name.c_str(), ms.front(), median(ms),
              median(cpu), static_cast<long long>(pairs));
  std::fflush(stdout);
}

int64_t resultCount() { return Globals::relCount()[nameTab::nameNum("res")]; }

// Union through the evaluator's own form (res = calls + refs): both operands appended under the
// result, then the duplicates among the appended tuples deleted.
int64_t unionOf() {
  KalcModule::TokenArray t;
  const char* words[] = {"res", "=", "calls", "+", "refs"};
  for (int k = 0; k < 5; ++k) t[k + 1] = words[k];
  bool ok = true;
  KalcModule::assignOpCommands(t, 5, ok);
  return ok ? resultCount() : -1;
}

void twoOperandOps(const Options& o, const std::string& graph) {
  const NameNum calls = nameTab::nameNum("calls"), refs = nameTab::nameNum("refs");
  const NameNum res = nameTab::nameNum("res");
  timeOp(o, graph, "union", [] { return unionOf(); });
  timeOp(o, graph, "intersection", [&] {
    bool l = false, r = false;
    KalcModule::relMerge("^", res, calls, refs, l, r);
    return resultCount();
  });
  timeOp(o, graph, "difference", [&] {
    bool l = false, r = false;
    KalcModule::relMerge("-", res, calls, refs, l, r);
    return resultCount();
  });
}

void oneOperandOps(const Options& o, const std::string& graph) {
  const NameNum calls = nameTab::nameNum("calls"), res = nameTab::nameNum("res");
  timeOp(o, graph, "composition", [&] {
    KalcModule::relComposition(res, calls, calls);
    return resultCount();
  });
  // Every 10th node as the operand set, built from marks outside the timing.
  auto& marks = Globals::nameTemp2();
  std::fill(marks.begin(), marks.end(), 0);
  for (NameNum k = nameTab::nameNum("n1"); k <= nameTab::nameCount(); k += 10) marks[k] = 1;
  const SetHandle every10th = sets::newEmptySet();
  sets::array2list(marks, nameTab::nameCount(), every10th);
  timeOp(o, graph, "projection", [&] {
    const SetHandle t = KalcModule::srcDotRel(every10th, "calls");
    const int64_t n = sets::count(t);
    sets::freeSet(t);
    return n;
  });
  sets::freeSet(every10th);
  timeOp(o, graph, "dupdeletion", [&] {
    // A copy of calls appended twice over, then its duplicates deleted.
    const int32_t n = Globals::DBSize();
    for (int pass = 0; pass < 2; ++pass)
      for (int32_t i = 1; i <= n; ++i)
        if (Globals::DBRel()[i] == calls)
          Globals::appendTuple(res, Globals::DBSrc()[i], Globals::DBTrg()[i]);
    KalcModule::deleteDuplicateTuples(n + 1);
    return resultCount();
  });
  timeOp(o, graph, "closure", [&] {
    KalcModule::transitiveClosure2(res, calls);
    return resultCount();
  });
}
}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--sizes") {
      o.sizes.clear();
      for (const std::string& s : splitList(value)) o.sizes.push_back(std::stoi(s));
    } else if (flag == "--reps") {
      o.reps = std::max(1, std::stoi(value));
    } else if (flag == "--only") {
      o.only = splitList(value);
    }
  }
  KalcModule::init();
  // first: the first run's wall time, which includes growing the tables; median: wall time;
  // cpu: the process's CPU time (less disturbed by other load on the machine); all in ms.
  std::printf("%-8s %9s  %-14s %10s %10s %10s  %12s\n", "graph", "tuples", "operation", "first",
              "median", "cpu", "pairs");
  // Appending 20 million tuples to the fresh table: the cost of growing it, step by step, as
  // the closure of the layered DAG does (first run) and of appending alone (median).
  timeOp(o, "fresh", "append20M", [] {
    const NameNum r = nameTab::nameNum("res"), a = nameTab::nameNum("a");
    for (int32_t k = 0; k < 20'000'000; ++k) Globals::appendTuple(r, a, a);
    return int64_t{20'000'000};
  });
  for (const int32_t size : o.sizes) {
    buildRandom(size);
    twoOperandOps(o, "random");
    oneOperandOps(o, "random");
    buildLayeredDag(size, 35);
    oneOperandOps(o, "dag");
    buildChains(size / 100, 1000);
    timeOp(o, "chains", "closure", [&] {
      KalcModule::transitiveClosure2(nameTab::nameNum("res"), nameTab::nameNum("calls"));
      return resultCount();
    });
  }
  return 0;
}
