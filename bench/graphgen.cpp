// bench/graphgen.cpp: writes one of the graphs the relational benchmarks run on, deterministically,
// as RSF ("calls n1 n2" lines) and as a tab-separated copy of the same triples, so that kalc and
// the peers load the same pairs. Nodes are named n1, n2, ...
//
// Usage: graphgen random|dag|chains N out.rsf out.tsv
//   random  "calls": N distinct pairs with ends drawn uniformly over 2N nodes (a sparse graph
//           whose closure stays near twice its size); "refs": N pairs, every other one a copy
//           of a pair of calls drawn at random (refs may repeat a pair), the rest drawn like
//           calls. calls holds no pair twice, so a relation difference with calls on the left
//           has no duplicates to keep and every result is a set of pairs.
//   dag     "calls": 35 layers of N / 34 nodes; each node but the last layer's has one edge to
//           a node of the next layer drawn at random. Its closure has 595 N / 34 pairs.
//   chains  "calls": N / 100 edges in chains of 1,000 (n1 -> n2 -> ... -> n1001, then the next
//           chain on fresh nodes); each chain's closure has 500,500 pairs.
// The draws are those of the in-process benchmark (relops_bench), which keeps repeated pairs of
// calls; here a repeat is drawn again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {
struct Writer {
  std::FILE* rsf;
  std::FILE* tsv;
  void tuple(const char* rel, int64_t a, int64_t b) {
    std::fprintf(rsf, "%s n%lld n%lld\n", rel, static_cast<long long>(a),
                 static_cast<long long>(b));
    std::fprintf(tsv, "%s\tn%lld\tn%lld\n", rel, static_cast<long long>(a),
                 static_cast<long long>(b));
  }
};

void writeRandom(Writer& w, int64_t n) {
  std::mt19937_64 gen(1'000'003u + static_cast<uint64_t>(n));
  const uint64_t nodes = 2 * static_cast<uint64_t>(n);
  std::vector<std::pair<int64_t, int64_t>> calls;
  calls.reserve(static_cast<size_t>(n));
  std::unordered_set<uint64_t> seen;
  seen.reserve(static_cast<size_t>(n));
  while (static_cast<int64_t>(calls.size()) < n) {
    const int64_t a = static_cast<int64_t>(1 + gen() % nodes);
    const int64_t b = static_cast<int64_t>(1 + gen() % nodes);
    if (!seen.insert(static_cast<uint64_t>(a) << 32 | static_cast<uint64_t>(b)).second) continue;
    calls.emplace_back(a, b);
    w.tuple("calls", a, b);
  }
  for (int64_t k = 0; k < n; ++k) {
    if (k % 2 == 0) {
      const auto& [a, b] = calls[gen() % static_cast<uint64_t>(n)];
      w.tuple("refs", a, b);
    } else {
      const int64_t a = static_cast<int64_t>(1 + gen() % nodes);
      w.tuple("refs", a, static_cast<int64_t>(1 + gen() % nodes));
    }
  }
}

void writeDag(Writer& w, int64_t n) {
  const int64_t layers = 35, width = n / (layers - 1);
  std::mt19937_64 gen(7'000'001u + static_cast<uint64_t>(n));
  for (int64_t layer = 0; layer + 1 < layers; ++layer)
    for (int64_t k = 1; k <= width; ++k)
      w.tuple("calls", layer * width + k,
              (layer + 1) * width + 1 + static_cast<int64_t>(gen() % static_cast<uint64_t>(width)));
}

void writeChains(Writer& w, int64_t n) {
  const int64_t length = 1000, count = n / 100 / length;
  for (int64_t c = 0; c < count; ++c)
    for (int64_t k = 1; k <= length; ++k)
      w.tuple("calls", c * (length + 1) + k, c * (length + 1) + k + 1);
}
}  // namespace

int main(int argc, char** argv) {
  const std::string shape = argc == 5 ? argv[1] : "";
  const int64_t n = argc == 5 ? std::atoll(argv[2]) : 0;
  if ((shape != "random" && shape != "dag" && shape != "chains") || n < 100'000 ||
      n > 100'000'000) {
    std::fprintf(stderr, "usage: graphgen random|dag|chains N out.rsf out.tsv (N from 100000)\n");
    return 2;
  }
  Writer w{std::fopen(argv[3], "w"), std::fopen(argv[4], "w")};
  if (w.rsf == nullptr || w.tsv == nullptr) {
    std::fprintf(stderr, "graphgen: cannot write %s / %s\n", argv[3], argv[4]);
    return 1;
  }
  static char rsfBuf[1 << 20], tsvBuf[1 << 20];
  std::setvbuf(w.rsf, rsfBuf, _IOFBF, sizeof rsfBuf);
  std::setvbuf(w.tsv, tsvBuf, _IOFBF, sizeof tsvBuf);
  if (shape == "random")
    writeRandom(w, n);
  else if (shape == "dag")
    writeDag(w, n);
  else
    writeChains(w, n);
  const bool ok = std::fclose(w.rsf) == 0 && std::fclose(w.tsv) == 0;
  return ok ? 0 : 1;
}
