// factbase/ropepool.cpp: the long-string pool.
#include "factbase/ropepool.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>

#include "factbase/globals.h"
#include "factbase/nametab.h"

namespace {
struct {
  // Slots 1 .. capacity (slot 0 unused); a slot holds no rope until first used, and a rope once
  // made is kept for reuse after a reset.
  std::vector<std::unique_ptr<Rope>> storage;
  int32_t top = 0;
  // The index by text, chained like the name table's: textHash of each long string, the next
  // number in its bucket (0 ends a chain), and the first number of each bucket. Only long
  // strings 1 .. top are linked; the bucket count is a power of two of at least the capacity.
  std::vector<uint64_t> hash;
  std::vector<int32_t> next;
  std::vector<int32_t> buckets;
} state;

int32_t capacity() {
  return state.storage.empty() ? 0 : static_cast<int32_t>(state.storage.size()) - 1;
}

size_t bucketOf(uint64_t h) { return static_cast<size_t>(h) & (state.buckets.size() - 1); }

// Appends long string k (already hashed) to the end of its chain, unless a long string of the
// same text is there: that one stays the one found.
void link(int32_t k) {
  const uint64_t h = state.hash[k];
  int32_t* at = &state.buckets[bucketOf(h)];
  while (*at != 0) {
    if (state.hash[*at] == h && state.storage[*at]->text() == state.storage[k]->text()) return;
    at = &state.next[*at];
  }
  *at = k;
  state.next[k] = 0;
}

// One growth step of the pool; the index is rebuilt over the larger bucket array. The capacity
// is that of storage, resized last: a failed step leaves a pool that works as before.
void grow() {
  const int32_t old = capacity();
  const int32_t wanted = old + RopePool::ropeStep;
  try {
    state.hash.resize(static_cast<size_t>(wanted) + 1);
    state.next.resize(static_cast<size_t>(wanted) + 1);
    const size_t bucketCount = std::bit_ceil(static_cast<size_t>(wanted));
    if (bucketCount != state.buckets.size()) {
      std::vector<int32_t> fresh(bucketCount, 0);
      state.buckets.swap(fresh);
      for (int32_t k = 1; k <= state.top; ++k) link(k);
    }
    state.storage.resize(static_cast<size_t>(wanted) + 1);
  } catch (const std::bad_alloc&) {
    std::cerr << "***Error [Kalc memory exhaustion] Too many long strings (" << state.top
              << "). Failed to increase the long-string pool from " << old << " to " << wanted
              << "\n";
    Globals::stop(255);
  }
  if (old > 0 && Globals::verbal())
    std::cerr << "***Kalc increasing max long strings to: " << wanted << "\n";
}

// Stores text as long string top + 1, hashed h, not yet linked.
int32_t append(std::string_view text, uint64_t h) {
  if (state.top == capacity()) grow();
  const int32_t k = state.top + 1;
  if (!state.storage[k]) state.storage[k] = std::make_unique<Rope>();
  state.storage[k]->StoreString(text);
  state.hash[k] = h;
  state.next[k] = 0;
  state.top = k;
  return k;
}

// Characters sent to an ostream by PutQuoteIfNeeded.
std::ostream* sinkStream = nullptr;
void streamSink(unsigned char c) { sinkStream->put(static_cast<char>(c)); }
}  // namespace

namespace RopePool {
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  Globals::init();
}

int32_t AllocAndStore(const char* buffer, int32_t size, int32_t start) {
  const char* const from = buffer + start;
  const void* const zero = std::memchr(from, '\0', static_cast<size_t>(std::max(size - start, 0)));
  const size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - from)
                                        : static_cast<size_t>(std::max(size - start, 0));
  return AllocAndStore(std::string_view(from, length));
}

int32_t AllocAndStore(std::string_view text) {
  const uint64_t h = nameTab::textHash(text);
  if (!state.buckets.empty()) {
    int32_t* at = &state.buckets[bucketOf(h)];
    for (; *at != 0; at = &state.next[*at])
      if (state.hash[*at] == h && state.storage[*at]->text() == text) return *at;
  }
  const int32_t k = append(text, h);
  link(k);
  return k;
}

void outputRope(int32_t k, Rope::CharSink sink) { state.storage[k]->outputRope(sink); }

void PutQuoteIfNeeded(int32_t k, std::ostream& out) {
  sinkStream = &out;
  state.storage[k]->outputRope(streamSink);
  sinkStream = nullptr;
}

const Rope& rope(int32_t k) { return *state.storage[k]; }
int32_t top() { return state.top; }

void Reset() {
  for (int32_t k = 1; k <= state.top; ++k) state.storage[k]->emptify();
  state.top = 0;
  std::fill(state.buckets.begin(), state.buckets.end(), 0);
}

bool writeRopes(std::FILE* f) {
  if (std::fwrite(&state.top, 4, 1, f) != 1) return false;
  for (int32_t k = 1; k <= state.top; ++k) {
    if (std::fwrite(&k, 4, 1, f) != 1) return false;
    if (!state.storage[k]->writeRope(f)) return false;
  }
  return true;
}

void readRopes(const std::vector<std::string>& texts) {
  Reset();
  for (const std::string& text : texts) link(append(text, nameTab::textHash(text)));
}

void dump() {
  std::cout << "KALC DUMP ROPE (long string) STORAGE\n";
  for (int32_t k = 1; k <= state.top; ++k)
    std::cout << "   " << k << ": " << state.storage[k]->text() << "\n";
  std::cout << "(END OF ROPES)\n";
}

int32_t ropeNumberOf(std::string_view text) {
  if (text.size() <= 5 || text.substr(0, 5) != "$STR_" || text.size() > 15) return 0;
  int64_t k = 0;  // at most 10 digits: no overflow
  for (char c : text.substr(5)) {
    if (c < '0' || c > '9') return 0;
    k = k * 10 + (c - '0');
  }
  if (text[5] == '0' || k < 1 || k > state.top) return 0;
  return static_cast<int32_t>(k);
}

std::string_view fullText(std::string_view name) {
  if (const int32_t k = ropeNumberOf(name)) return rope(k).text();
  return name;
}
}  // namespace RopePool
