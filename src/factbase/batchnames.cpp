// factbase/batchnames.cpp: the batch interner and its recent names.
#include "factbase/batchnames.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "factbase/globals.h"

namespace BatchNames {
namespace {
// A recently named text, for deferred naming: relation names and popular entities repeat from
// tuple to tuple, and a hit here costs less than a lookup in the large name table. A text
// enters when it misses (first with its provisional kind, so that repeats within the same
// group hit too). An entry hit since the last attempt to replace it stays, so the names that
// recur keep their places. Keyed by the name table's own hash, which a listed word brings.
struct RecentName {
  uint64_t key = 0;  // 0: empty
  NameNum name = 0;  // a name number, or a provisional kind until resolve
  uint8_t len = 0;
  bool used = false;
  char text[50];
};
constexpr int32_t recentBits = 13;
constexpr size_t recentMaxLength = sizeof(RecentName::text);

inline uint64_t recentKey(uint64_t hash) { return hash | 1; }

// A text waiting to be named: in place (deferInPlace), or copied into state.text.
struct Pending {
  const char* data;  // in place, or null: at offset in state.text
  uint32_t offset;
  uint32_t length;
  int32_t tag;    // the caller's tag of a text in place, or -1 for a copied text
  uint64_t hash;  // the name table's hash of a text in place
};

// Texts handed in, provisional kind -i for the i-th; texts 1 .. named are named.
struct {
  std::vector<RecentName> recent;  // 1 << recentBits entries once prepared
  bool recentFilled = false;       // some entry is not empty
  std::vector<char> text;          // the copied texts, one after the other
  std::vector<Pending> pending;    // pending[i]: text i
  std::vector<NameNum> name;       // name[i]: the name number of text i, once named
  std::vector<std::string_view> views, missed;
  std::vector<uint64_t> hashes, missHash;
  std::vector<int32_t> misses;  // the texts that the recent names did not know
  std::vector<NameNum> missName;
  int32_t count = 0, named = 0;
} state;

// The number of a new text, with room for it.
int32_t next() {
  const int32_t i = ++state.count;
  if (state.pending.size() < static_cast<size_t>(i) + 1) {
    Globals::resizeArray(state.pending, 2 * static_cast<size_t>(i) + 1);
    Globals::resizeArray(state.name, 2 * static_cast<size_t>(i) + 1);
  }
  return i;
}
}  // namespace

void reset() {
  state.count = state.named = 0;
  state.text.clear();
  if (state.recentFilled)
    for (RecentName& r : state.recent) r = RecentName{};
  state.recentFilled = false;
}

void prepare() {
  if (state.recent.empty()) Globals::resizeArray(state.recent, size_t{1} << recentBits);
}

NameNum defer(std::string_view text) {
  const int32_t i = next();
  state.pending[i] = {nullptr, static_cast<uint32_t>(state.text.size()),
                      static_cast<uint32_t>(text.size()), -1, 0};
  state.text.insert(state.text.end(), text.begin(), text.end());
  return -i;
}

NameNum deferInPlace(std::string_view text, uint64_t hash, int32_t tag) {
  const int32_t i = next();
  state.pending[i] = {text.data(), 0, static_cast<uint32_t>(text.size()), tag, hash};
  return -i;
}

bool pending() { return state.named != state.count; }

Named resolve() {
  const int32_t first = state.named + 1, n = state.count - state.named;
  Globals::resizeArray(state.views, static_cast<size_t>(n));
  Globals::resizeArray(state.hashes, static_cast<size_t>(n));
  for (int32_t j = 0; j < n; ++j) {
    const Pending& e = state.pending[first + j];
    const char* const data = e.data != nullptr ? e.data : state.text.data() + e.offset;
    state.views[j] = std::string_view(data, e.length);
    state.hashes[j] = e.tag >= 0 ? e.hash : nameTab::textHash(state.views[j]);
  }
  // A text in place goes to the name table (the scanner hands in only the first word of a group
  // of equal words, and the rest of its group never gets here). Other texts ask the recent
  // names first, a run at a time: their entries are asked for before
  // any is read. A hit takes the entry's name, or, when that text missed earlier in this batch,
  // the provisional kind of that first miss. The misses go to the name table together.
  state.misses.clear();
  state.recentFilled = true;
  constexpr int32_t run = 64;
  uint64_t key[run];
  for (int32_t base = 0; base < n; base += run) {
    const int32_t m = std::min(run, n - base);
    for (int32_t j = 0; j < m; ++j) {
      const int32_t i = first + base + j;
      key[j] = 0;
      if (state.pending[i].tag >= 0) continue;  // seldom a recent name: new to its block
      if (state.views[base + j].size() <= recentMaxLength) {
        key[j] = recentKey(state.hashes[base + j]);
        __builtin_prefetch(&state.recent[key[j] >> (64 - recentBits)]);
      }
    }
    for (int32_t j = 0; j < m; ++j) {
      const int32_t i = first + base + j;
      const std::string_view v = state.views[base + j];
      if (key[j] != 0) {
        RecentName& r = state.recent[key[j] >> (64 - recentBits)];
        if (r.key == key[j] && r.len == v.size() && std::memcmp(r.text, v.data(), r.len) == 0) {
          r.used = true;
          state.name[i] = r.name;
          continue;
        }
        if (r.used) {
          r.used = false;
        } else {
          r.key = key[j];
          r.name = -i;
          r.len = static_cast<uint8_t>(v.size());
          if (!v.empty()) std::memcpy(r.text, v.data(), v.size());  // "" may have no storage
        }
      }
      state.misses.push_back(i);
    }
  }
  const size_t missCount = state.misses.size();
  state.missed.resize(missCount);
  state.missHash.resize(missCount);
  state.missName.resize(missCount);
  for (size_t k = 0; k < missCount; ++k) {
    state.missed[k] = state.views[state.misses[k] - first];
    state.missHash[k] = state.hashes[state.misses[k] - first];
  }
  nameTab::nameNums(state.missed.data(), state.missHash.data(), static_cast<int32_t>(missCount),
                    state.missName.data());
  for (size_t k = 0; k < missCount; ++k) {
    const int32_t i = state.misses[k];
    state.name[i] = state.missName[k];
    // The entry this miss made, if it is still there, now names it.
    if (state.views[i - first].size() <= recentMaxLength) {
      RecentName& r = state.recent[recentKey(state.missHash[k]) >> (64 - recentBits)];
      if (r.name == -i) r.name = state.missName[k];
    }
  }
  for (int32_t i = first; i <= state.count; ++i)
    if (state.name[i] < 0) state.name[i] = state.name[-state.name[i]];
  state.named = state.count;
  return {first, state.count};
}

int32_t tagOf(int32_t i) { return state.pending[i].tag; }

NameNum resolved(NameNum kind) { return kind < 0 ? state.name[-kind] : kind; }

void drop() {
  state.count = state.named = 0;
  state.text.clear();
}
}  // namespace BatchNames
