// factbase/storage.cpp: the character store of the name table.
#include "factbase/storage.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <new>
#include <vector>

#include "factbase/globals.h"

namespace {
const int32_t storageStep = 2'000'000;

struct {
  // While a load links the name table's chains behind it, the linker reads the characters of the
  // names it links on the reading thread: the store then grows (moves) only under the name
  // table's linking lock, which nameTab takes when hasRoom says a store would grow.
  std::vector<char> storage;  // positions 1 .. maxStorage; slot 0 unused
  int32_t maxStorage = 1;
  int32_t nextFree = 1;
} state;
}  // namespace

namespace nameStorage {
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  Globals::init();
  state.storage.assign(2, '\0');  // one usable byte until the first reset
  state.maxStorage = 1;
  state.nextFree = 1;
}

void incrementStorage() {
  const int32_t old = state.maxStorage;
  try {
    Globals::resizeArray(state.storage, static_cast<size_t>(old) + storageStep + 1);
  } catch (const std::bad_alloc&) {
    std::cerr << "***Error: Kalc storage exhaution.\n";
    std::cout << "   Current bytes allocated to names: " << old << "\n";
    std::cout << "   Cannot allocate " << storageStep << "bytes for more names\n";
    Globals::stop(255);
  }
  state.maxStorage = old + storageStep;
  if (Globals::verbal())
    std::cerr << "***Kalc increasing name storage to : " << state.maxStorage << " bytes\n";
}

int32_t store(std::string_view text) {
  const int32_t len = static_cast<int32_t>(text.size());
  while (state.maxStorage < state.nextFree + len) incrementStorage();
  const int32_t offset = state.nextFree;
  if (len > 0) std::memcpy(&state.storage[offset], text.data(), text.size());
  state.storage[offset + len] = '\0';
  state.nextFree += len + 1;
  return offset;
}

std::string_view fetch(int32_t offset) { return std::string_view(&state.storage[offset]); }
const char* at(int32_t offset) { return &state.storage[offset]; }

void reset() {
  // A store still at its first size is only rewound: its bytes past nextFree are never read.
  if (state.storage.size() == static_cast<size_t>(storageStep) + 1) {
    state.maxStorage = storageStep;
    state.nextFree = 1;
    return;
  }
  std::vector<char> fresh;
  try {
    Globals::resizeArray(fresh, static_cast<size_t>(storageStep) + 1);
  } catch (const std::bad_alloc&) {
    std::cerr << "***Error: Kalc storage exhaution.\n";
    Globals::stop(255);
  }
  state.storage.swap(fresh);
  state.maxStorage = storageStep;
  state.nextFree = 1;
}

int32_t nextFree() { return state.nextFree; }

bool hasRoom(size_t length) {
  return static_cast<int64_t>(state.maxStorage) >=
         static_cast<int64_t>(state.nextFree) + static_cast<int64_t>(length);
}

void reserve(int64_t bytes) {
  Globals::reserveArray(state.storage,
                        static_cast<size_t>(std::clamp<int64_t>(
                            state.storage.size() + std::max<int64_t>(bytes, 0), 0, INT32_MAX)));
}
int32_t maxStorage() { return state.maxStorage; }

int32_t capacityFor(int32_t nextFree) {
  int64_t max = storageStep;
  while (max < nextFree) max += storageStep;
  return static_cast<int32_t>(max);
}

bool writeStorage(std::FILE* f) {
  const size_t used = static_cast<size_t>(state.nextFree) - 1;
  return std::fwrite(&state.nextFree, 4, 1, f) == 1 &&
         (used == 0 || std::fwrite(&state.storage[1], 1, used, f) == used);
}

void readStorage(std::vector<char>& bytes, int32_t nextFree) {
  const int32_t max = capacityFor(nextFree);
  for (int32_t m = storageStep; m < max && Globals::verbal();)
    std::cerr << "***Kalc increasing name storage to : " << (m += storageStep) << " bytes\n";
  try {
    Globals::resizeArray(bytes, static_cast<size_t>(max) + 1);
  } catch (const std::bad_alloc&) {
    std::cerr << "***Error: Kalc storage exhaution.\n";
    Globals::stop(255);
  }
  state.storage.swap(bytes);
  state.maxStorage = max;
  state.nextFree = nextFree;
}

void dump() {
  std::cout << "KALC DUMP STRING STORAGE\n";
  int32_t offset = 1;
  while (offset < state.nextFree) {
    const std::string_view s = fetch(offset);
    std::cout << "  " << offset << ": " << s << "\n";
    offset += static_cast<int32_t>(s.size()) + 1;
  }
  std::cout << "  " << state.nextFree << ": (END OF STORAGE)\n";
}
}  // namespace nameStorage
