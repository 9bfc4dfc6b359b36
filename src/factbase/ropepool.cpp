// factbase/ropepool.cpp: the long-string pool.
#include "factbase/ropepool.h"

#include <array>
#include <iostream>
#include <memory>

#include "factbase/globals.h"

namespace {
struct {
  std::array<std::unique_ptr<Rope>, RopePool::maxRopes + 1> storage;  // slots 1 .. 20,000
  int32_t top = 0;
} state;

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
  if (state.top == maxRopes) {
    std::cerr << "***Error: Too many (>" << maxRopes << ") long (>255 char) strings.\n";
    Globals::stop(255);
  }
  const int32_t k = ++state.top;
  if (!state.storage[k]) state.storage[k] = std::make_unique<Rope>();
  state.storage[k]->StoreChars(buffer, size, start);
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
  for (const std::string& text : texts) {
    const int32_t k = ++state.top;
    if (!state.storage[k]) state.storage[k] = std::make_unique<Rope>();
    state.storage[k]->StoreString(text);
  }
}

void dump() {
  std::cout << "KALC DUMP ROPE (long string) STORAGE\n";
  for (int32_t k = 1; k <= state.top; ++k)
    std::cout << "   " << k << ": " << state.storage[k]->text() << "\n";
  std::cout << "(END OF ROPES)\n";
}

int32_t ropeNumberOf(std::string_view text) {
  if (text.size() <= 5 || text.substr(0, 5) != "$STR_" || text.size() > 10) return 0;
  int32_t k = 0;
  for (char c : text.substr(5)) {
    if (c < '0' || c > '9') return 0;
    k = k * 10 + (c - '0');
  }
  if (text[5] == '0' || k < 1 || k > state.top) return 0;
  return k;
}

std::string_view fullText(std::string_view name) {
  if (const int32_t k = ropeNumberOf(name)) return rope(k).text();
  return name;
}
}  // namespace RopePool
