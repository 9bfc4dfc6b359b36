// bench/rsfgen.cpp: writes a deterministic fact base of N tuples shaped like an extractor's
// output, as RSF ("R a b" lines) and as a tab-separated copy of the same triples, and on request
// as TA: one FACT TUPLE section of the same lines.
//
// Directories contain files, files contain functions, files include headers, functions call
// functions. Names repeat as in real fact bases: every file and function appears in many
// tuples, and a few headers and callees are far more popular than the rest.
//
// With --uniform NAMES the shape is another: N triples drawn uniformly, the relation among eight
// ("rel0" .. "rel7"), source and target among NAMES names ("n1" .. "nNAMES"), a fact base with
// no locality at all (five million names make a name table far larger than the caches).
//
// Usage: rsfgen [--uniform NAMES] N out.rsf out.tsv [out.ta]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// splitmix64: the same numbers on every platform and library.
struct Random {
  uint64_t s;
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int64_t below(int64_t n) { return static_cast<int64_t>(next() % static_cast<uint64_t>(n)); }
  // Skewed towards 0: a few items are picked very often.
  int64_t popular(int64_t n) {
    const double u = static_cast<double>(next() >> 11) / 9007199254740992.0;
    return static_cast<int64_t>(u * u * u * static_cast<double>(n));
  }
};

const char* const stems[] = {"func_name",  "parse_expr",   "init",      "get_value",
                             "set_flag",   "handle_event", "alloc_buf", "free_node",
                             "read_block", "write_entry",  "lookup",    "hash_key",
                             "emit_code",  "scan_token",   "check",     "update_state_cb"};

struct Writer {
  std::FILE* rsf;
  std::FILE* tsv;
  std::FILE* ta;  // null: no TA copy
  int64_t left;
  void tuple(const char* rel, const std::string& a, const std::string& b) {
    if (left <= 0) return;
    --left;
    std::fprintf(rsf, "%s %s %s\n", rel, a.c_str(), b.c_str());
    std::fprintf(tsv, "%s\t%s\t%s\n", rel, a.c_str(), b.c_str());
    if (ta != nullptr) std::fprintf(ta, "%s %s %s\n", rel, a.c_str(), b.c_str());
  }
};
}  // namespace

int main(int argc, char** argv) {
  int64_t uniformNames = 0;
  if (argc > 2 && std::string(argv[1]) == "--uniform") {
    uniformNames = std::atoll(argv[2]);
    argc -= 2;
    argv += 2;
  }
  if ((argc != 4 && argc != 5) || uniformNames < 0) {
    std::fprintf(stderr, "usage: rsfgen [--uniform NAMES] N out.rsf out.tsv [out.ta]\n");
    return 2;
  }
  const int64_t n = std::atoll(argv[1]);
  Writer w{std::fopen(argv[2], "w"), std::fopen(argv[3], "w"),
           argc == 5 ? std::fopen(argv[4], "w") : nullptr, n};
  if (w.rsf == nullptr || w.tsv == nullptr || (argc == 5 && w.ta == nullptr) || n < 1) {
    std::fprintf(stderr, "rsfgen: cannot write %s / %s\n", argv[2], argv[3]);
    return 1;
  }
  static char rsfBuf[1 << 20], tsvBuf[1 << 20], taBuf[1 << 20];
  std::setvbuf(w.rsf, rsfBuf, _IOFBF, sizeof rsfBuf);
  std::setvbuf(w.tsv, tsvBuf, _IOFBF, sizeof tsvBuf);
  if (w.ta != nullptr) {
    std::setvbuf(w.ta, taBuf, _IOFBF, sizeof taBuf);
    std::fputs("FACT TUPLE :\n", w.ta);
  }
  Random rnd{20240601};
  if (uniformNames > 0) {
    const std::string rels[] = {"rel0", "rel1", "rel2", "rel3", "rel4", "rel5", "rel6", "rel7"};
    auto name = [&] { return "n" + std::to_string(1 + rnd.below(uniformNames)); };
    while (w.left > 0) {
      const std::string& rel = rels[rnd.below(8)];
      const std::string a = name(), b = name();
      w.tuple(rel.c_str(), a, b);
    }
  }

  // About one file per 25 tuples, one function per 6; a quarter of the files are headers.
  const int64_t files = std::max<int64_t>(8, n / 25);
  const int64_t functions = std::max<int64_t>(8, n / 6);
  const int64_t subsystems = 12, modulesPer = std::max<int64_t>(1, files / (subsystems * 40));
  auto moduleDir = [&](int64_t f) {
    const int64_t m = f % (subsystems * modulesPer);
    return "src/subsys" + std::to_string(m % subsystems) + "/module" +
           std::to_string(m / subsystems);
  };
  auto fileName = [&](int64_t f) {
    return moduleDir(f) + "/file_" + std::to_string(f) + (f % 4 == 0 ? ".h" : ".c");
  };
  auto header = [&](int64_t k) { return fileName(4 * (k % ((files + 3) / 4))); };
  auto function = [&](int64_t j) { return std::string(stems[j % 16]) + "_" + std::to_string(j); };

  for (int64_t s = 0; s < subsystems; ++s) {
    const std::string sub = "src/subsys" + std::to_string(s);
    w.tuple("contain", "src", sub);
    for (int64_t m = 0; m < modulesPer; ++m)
      w.tuple("contain", sub, sub + "/module" + std::to_string(m));
  }
  // File by file, as an extractor emits them: the file, its functions, its includes, its calls.
  const int64_t perFile = std::max<int64_t>(1, functions / files);
  const int64_t includesPerFile = std::max<int64_t>(1, (n * 15 / 100) / files);
  const int64_t callsPerFile = std::max<int64_t>(1, (n * 64 / 100) / files);
  for (int64_t round = 0; w.left > 0; ++round) {
    for (int64_t f = 0; f < files && w.left > 0; ++f) {
      const std::string file = fileName(f);
      const int64_t first = f * perFile, count = 1 + rnd.below(2 * perFile);
      if (round == 0) {
        w.tuple("contain", moduleDir(f), file);
        for (int64_t j = 0; j < count; ++j) w.tuple("contain", file, function(first + j));
        for (int64_t k = rnd.below(2 * includesPerFile + 1); k > 0; --k)
          w.tuple("include", file, header(rnd.popular(files)));
      }
      for (int64_t k = rnd.below(2 * callsPerFile + 1); k > 0; --k)
        w.tuple("calls", function(first + rnd.below(count)), function(rnd.popular(functions)));
    }
  }
  const bool ok = std::fclose(w.rsf) == 0 && std::fclose(w.tsv) == 0 &&
                  (w.ta == nullptr || std::fclose(w.ta) == 0);
  return ok ? 0 : 1;
}
