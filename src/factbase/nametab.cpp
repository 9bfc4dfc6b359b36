// factbase/nametab.cpp: the intern table.
//
// Two indexes sit side by side. The chains through hashTable/nextName, bucketed by hashName,
// are the table's documented structure: "option dumphash" reports on them and a corrupt link
// is detected when a name is appended. Lookups go through a private open-addressing index keyed
// by a faster, better-spread hash, so a load of millions of names does not walk long chains.
// A slot is one word (eight to a cache line): with millions of names each step of a lookup
// (slot, nameIndex, text) is a cache miss, but the batched lookups overlap those misses, and a
// slot half the size halves the memory of the index, which is written afresh at every doubling.
// hashName spreads names such as file paths poorly (chains of thousands), so each bucket also
// records its last name: appending costs one step, not a walk.
#include "factbase/nametab.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "factbase/globals.h"
#include "factbase/ropepool.h"
#include "factbase/storage.h"
#include "factbase/text.h"

namespace {
const int32_t namesStep = 200'000;

// A slot of the private index: entry is (tag << 32) | name number, 0 for an empty slot; the
// tag holds 24 bits of the hash and the name's length, so a probe touches the name's characters
// only on a likely hit.
struct Slot {
  uint64_t entry = 0;
};

// The slots of the private index, in memory of their own straight from the system: page-aligned,
// so that each cache line holds eight whole slots, and zero from the start, so that nothing has
// to write the zeros.
class SlotMemory {
 public:
  SlotMemory() = default;
  SlotMemory(const SlotMemory&) = delete;
  SlotMemory& operator=(const SlotMemory&) = delete;
  ~SlotMemory() { release(); }
  // n empty slots in place of the present ones; false (and no slots) when memory is refused.
  bool allocate(size_t n) {
    release();
    void* const p = ::mmap(nullptr, n * sizeof(Slot), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    slots_ = static_cast<Slot*>(p);
    count_ = n;
    return true;
  }
  void release() {
    if (slots_ != nullptr) ::munmap(slots_, count_ * sizeof(Slot));
    slots_ = nullptr;
    count_ = 0;
  }
  Slot* get() { return slots_; }
  size_t size() const { return count_; }
  Slot& operator[](size_t i) { return slots_[i]; }

 private:
  Slot* slots_ = nullptr;
  size_t count_ = 0;
};

struct {
  // Shared with the chain linker on a load's reading thread while chains are deferred, protected
  // by linking.lock: moved or re-sized only with it held (so is the character store), and the
  // linker holds it while it reads the names it links (up to linking.ready: nameIndex, nameLen,
  // their characters) and writes the chains (nextName, hashTable, chainEnd).
  std::vector<int32_t> nameIndex;  // storage offset of each name, 1 .. maxNames
  std::vector<uint8_t> nameLen;    // length of each name (at most 255)
  std::vector<int32_t> nextName;   // chain link; 0 ends a chain, -1 marks an unused slot
  std::vector<int32_t> hashTable;  // first name of each bucket
  std::vector<int32_t> chainEnd;   // last name of each bucket's chain, 0 for an empty bucket
  // The interning thread's alone:
  int32_t nameCount = 0;
  std::vector<uint64_t> fastHash;  // private-index hash of each name
  // Private index: one slot of 8 bytes per entry.
  SlotMemory slots;
  uint32_t mask = 0;
} state;

inline uint64_t fastHashOf(std::string_view s) { return nameTab::textHash(s); }

// The slot entry of name k, whose hash is h and length len: the slot index comes from the low
// bits of h, the tag from its top 24 bits.
inline uint64_t slotEntry(uint64_t h, size_t len, NameNum k) {
  const uint64_t tag = (h & 0xFFFFFF0000000000ull) | (static_cast<uint64_t>(len) << 32);
  return tag | static_cast<uint32_t>(k);
}

inline uint64_t tagOf(uint64_t entry) { return entry & 0xFFFFFFFF00000000ull; }

// Where the probe for hash h starts: the first slot of a cache line (eight slots), so that a
// probe of up to eight slots reads one line.
inline uint32_t firstSlot(uint64_t h) { return static_cast<uint32_t>(h) & state.mask & ~7u; }

void indexInsert(NameNum k) {
  const uint64_t h = state.fastHash[k];
  uint32_t i = firstSlot(h);
  while (state.slots[i].entry != 0) i = (i + 1) & state.mask;
  state.slots[i] = {slotEntry(h, state.nameLen[k], k)};
}

// The name number of text with hash h, or 0.
inline NameNum lookup(std::string_view text, uint64_t h) {
  const uint64_t tag = tagOf(slotEntry(h, text.size(), 0));
  for (uint32_t i = firstSlot(h);; i = (i + 1) & state.mask) {
    const uint64_t e = state.slots[i].entry;
    if (e == 0) return 0;
    if (tagOf(e) != tag) continue;
    const NameNum k = static_cast<NameNum>(static_cast<uint32_t>(e));
    if (std::memcmp(nameStorage::at(state.nameIndex[k]), text.data(), text.size()) == 0) return k;
  }
}

// Sizes the private index to more than two slots per name in use, so it is at most half full;
// it grows (doubling) as names are added.
constexpr uint32_t minIndexSize = 1u << 18;

uint32_t indexSize() {
  uint32_t size = minIndexSize;
  while (size <= 2u * static_cast<uint32_t>(state.nameCount)) size <<= 1;
  return size;
}

// Replaces the index by n empty slots; false when the memory cannot be had (there is no index
// then).
bool allocateSlots(size_t n) {
  if (!state.slots.allocate(n)) return false;
  Globals::prepareArray(state.slots.get(), n * sizeof(Slot), 0, n * sizeof(Slot));
  return true;
}

void rebuildIndex() {
  const uint32_t size = indexSize();
  if (state.slots.size() != size) {
    const size_t old = state.slots.size();
    if (!allocateSlots(size)) {
      // The old index's memory was just given back: the names are indexed there again (fuller
      // than usual but whole, should a guarded command survive the stop), then the run ends.
      if (old == 0 || !allocateSlots(old)) throw std::bad_alloc();
      state.mask = static_cast<uint32_t>(old) - 1;
      for (NameNum k = 1; k <= state.nameCount; ++k) indexInsert(k);
      std::cerr << "***Error [Kalc memory exhaustion] Too many names (" << state.nameCount
                << "). Failed to grow the name index to " << size << " entries\n";
      Globals::stop(255);
    }
  } else {
    std::fill(state.slots.get(), state.slots.get() + state.slots.size(), Slot{});
  }
  state.mask = size - 1;
  // Every name lands on a random slot: ask for the slots of later names ahead.
  constexpr NameNum ahead = 16;
  for (NameNum k = 1; k <= state.nameCount; ++k) {
    if (k + ahead <= state.nameCount)
      __builtin_prefetch(&state.slots[firstSlot(state.fastHash[k + ahead])]);
    indexInsert(k);
  }
}

[[noreturn]] void clobbered(std::string_view text, int32_t link, int32_t bucket) {
  std::cerr << "***Error: Kalc failure, clobbered name table!!\n";
  std::cout << "nameTab:###loop name, nameLoc: " << text << " " << link << "\n";
  std::cout << "nameCount: " << state.nameCount << "\n";
  std::cout << "hash: " << bucket << "\n";
  std::ofstream bug("kalc.bug");
  bug << "Trace for locating bug in Kalc\n\n";
  bug << Text::padRight("loc", 5) << Text::padRight("numName", 10) << "nextName\n";
  for (NameNum i = 1; i <= state.nameCount; ++i) {
    const std::string_view name = nameTab::numName(i);
    bug << std::setw(5) << i << " " << Text::padRight(name, 10) << "=" << std::setw(7)
        << nameTab::hashName(name) << " " << std::setw(8) << state.nextName[i] << "\n";
  }
  bug.close();
  Globals::stopNow(255);
}

// The last name of the chain of bucket (0 when the bucket is empty), or -1 when the chain is
// corrupt (badLink gets the link outside 1 .. maxNames). The recorded end is trusted only while
// its own link still ends the chain; otherwise the chain is walked from its head, checking every
// link.
int32_t findChainTail(int32_t bucket, int32_t& badLink) {
  const int32_t maxNames = Globals::maxNames();
  const int32_t end = state.chainEnd[bucket];
  if (end == 0 ? state.hashTable[bucket] == 0 : end <= maxNames && state.nextName[end] == 0)
    return end;
  int32_t j = state.hashTable[bucket];
  if (j == 0) return 0;
  for (;;) {
    if (j < 1 || j > maxNames) {
      badLink = j;
      return -1;
    }
    const int32_t next = state.nextName[j];
    if (next == 0) return j;
    j = next;
  }
}

// findChainTail for text, which is about to be appended; a corrupt chain stops the program with
// the trace.
int32_t chainTail(int32_t bucket, std::string_view text) {
  int32_t badLink = 0;
  const int32_t tail = findChainTail(bucket, badLink);
  if (tail < 0) clobbered(text, badLink, bucket);
  return tail;
}

void chainLink(int32_t bucket, int32_t tail, NameNum k) {
  if (tail == 0)
    state.hashTable[bucket] = k;
  else
    state.nextName[tail] = k;
  state.chainEnd[bucket] = k;
}

// Linking behind the interning, while a load reads ahead on a second thread (deferChains): a new
// name is only published (ready, once its characters, offset and length are in place), and that
// thread links the published names into their buckets in order (linkChains); the rest are linked
// when deferring ends. Whatever moves or re-sizes an array the linker reads or writes (the name
// arrays, the character store, maxNames) happens under the lock; the linker holds it while it
// links.
struct {
  std::mutex lock;
  // Names 1 .. ready are published: their characters, offset and length are in place (stored
  // with release by the interning thread, read with acquire by the linker).
  std::atomic<int32_t> ready{0};
  // Protected by lock while the linker may run (on is also read without it by the interning
  // thread, its only writer; once deferring ends, chained and the report are that thread's):
  bool on = false;
  int32_t chained = 0;  // names 1 .. chained are linked
  // A corrupt chain met by the linker, reported on the main thread when deferring ends.
  bool corrupt = false;
  std::string corruptText;
  int32_t corruptLink = 0, corruptBucket = 0;
} linking;

// Links name k, the next one in order, into bucket, its bucket; false when the chain is corrupt.
bool linkName(NameNum k, int32_t bucket) {
  int32_t badLink = 0;
  const int32_t tail = findChainTail(bucket, badLink);
  if (tail < 0) {
    linking.corrupt = true;
    linking.corruptText = std::string(nameTab::numName(k));
    linking.corruptLink = badLink;
    linking.corruptBucket = bucket;
    return false;
  }
  state.nextName[k] = 0;
  chainLink(bucket, tail, k);
  return true;
}
}  // namespace

namespace nameTab {
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  Globals::init();
  nameStorage::init();
  RopePool::init();
  const size_t n = static_cast<size_t>(Globals::maxNames()) + 1;
  Globals::resizeArray(state.nameIndex, n);
  Globals::resizeArray(state.nextName, n);
  Globals::resizeArray(state.nameLen, n);
  Globals::resizeArray(state.fastHash, n);
  Globals::resizeArray(state.hashTable, hashTableSize);
  Globals::resizeArray(state.chainEnd, hashTableSize);
  resetNameTab();
}

int32_t hashName(std::string_view text) {
  int32_t sum = 0;
  size_t i = 0;
  do {
    int32_t v = 0;
    const size_t end = std::min(text.size(), i + 7);
    for (; i < end; ++i) v = v * 8 + static_cast<signed char>(text[i]);
    sum += v;
  } while (i < text.size());
  int32_t r = sum % hashTableSize;
  if (r < 0) r += hashTableSize;
  return r;
}

NameNum findName(std::string_view text) {
  if (text.size() > maxNameLength) text = text.substr(0, maxNameLength);
  return lookup(text, fastHashOf(text));
}

namespace {
// nameNum of a text of at most 255 characters whose private-index hash is h.
NameNum nameNumHashed(std::string_view text, uint64_t h) {
  if (const NameNum found = lookup(text, h)) return found;
  // Linked now, or published for the linker behind (then what may move the arrays it reads is
  // done under its lock).
  const bool behind = linking.on;
  int32_t bucket = 0, tail = 0;
  if (!behind) {
    bucket = nameTab::hashName(text);
    tail = chainTail(bucket, text);  // a corrupt chain stops before anything changes
  }
  std::unique_lock<std::mutex> hold(linking.lock, std::defer_lock);
  if (state.nameCount == Globals::maxNames()) {
    if (behind) hold.lock();
    increaseNames();
  }
  const NameNum k = ++state.nameCount;
  if (behind && !hold.owns_lock() && !nameStorage::hasRoom(text.size())) hold.lock();
  state.nameIndex[k] = nameStorage::store(text);
  if (hold.owns_lock()) hold.unlock();
  state.nameLen[k] = static_cast<uint8_t>(text.size());
  state.fastHash[k] = h;
  if (behind) {
    linking.ready.store(k, std::memory_order_release);
  } else {
    state.nextName[k] = 0;
    chainLink(bucket, tail, k);
  }
  if (2u * static_cast<uint32_t>(state.nameCount) > state.mask)
    rebuildIndex();
  else
    indexInsert(k);
  return k;
}
}  // namespace

NameNum nameNum(std::string_view text) {
  if (text.size() > maxNameLength) text = text.substr(0, maxNameLength);
  return nameNumHashed(text, fastHashOf(text));
}

NameNum nameNum(std::string_view text, uint64_t hash) { return nameNumHashed(text, hash); }

void deferChains(bool on) {
  if (on) {
    std::lock_guard<std::mutex> hold(linking.lock);
    linking.chained = state.nameCount;
    linking.ready.store(state.nameCount, std::memory_order_relaxed);
    linking.corrupt = false;
    linking.on = true;
    return;
  }
  {
    std::lock_guard<std::mutex> hold(linking.lock);
    if (!linking.on) return;
    linking.on = false;
  }
  while (!linking.corrupt && linking.chained < state.nameCount &&
         linkName(linking.chained + 1, hashName(numName(linking.chained + 1))))
    ++linking.chained;
  if (linking.corrupt) {
    const std::string text = linking.corruptText;
    clobbered(text, linking.corruptLink, linking.corruptBucket);
  }
}

void linkChains() {
  std::lock_guard<std::mutex> hold(linking.lock);
  if (!linking.on || linking.corrupt) return;
  const NameNum upTo = linking.ready.load(std::memory_order_acquire);
  // A run of names at a time: the bucket heads and ends they read are asked for first, then the
  // links of those ends, so that the cache misses of the run overlap. What is asked for may be
  // out of date by the time a name is linked (an earlier name of the run went into the same
  // bucket); the linking itself reads everything afresh.
  constexpr int32_t run = 64;
  int32_t bucket[run];
  while (linking.chained < upTo) {
    const NameNum first = linking.chained + 1;
    const int32_t m = std::min(run, upTo - linking.chained);
    for (int32_t i = 0; i < m; ++i) {
      bucket[i] = hashName(numName(first + i));
      __builtin_prefetch(&state.chainEnd[bucket[i]]);
      __builtin_prefetch(&state.hashTable[bucket[i]]);
    }
    for (int32_t i = 0; i < m; ++i)
      if (const int32_t end = state.chainEnd[bucket[i]];
          end > 0 && end < static_cast<int32_t>(state.nextName.size()))
        __builtin_prefetch(&state.nextName[end]);
    for (int32_t i = 0; i < m; ++i) {
      if (!linkName(first + i, bucket[i])) return;
      ++linking.chained;
    }
  }
}

void nameNums(const std::string_view* texts, int32_t n, NameNum* out) {
  constexpr int32_t group = 256;
  std::string_view t[group];
  uint64_t h[group];
  for (int32_t base = 0; base < n; base += group) {
    const int32_t m = std::min(group, n - base);
    for (int32_t i = 0; i < m; ++i) {
      t[i] = texts[base + i].substr(0, std::min<size_t>(texts[base + i].size(), maxNameLength));
      h[i] = fastHashOf(t[i]);
    }
    nameNums(t, h, m, out + base);
  }
}

void nameNums(const std::string_view* texts, const uint64_t* hashes, int32_t n, NameNum* out) {
  // Each lookup is a chain of dependent loads (slot, name offset, characters; for a new name its
  // bucket's chain end and link) that miss the cache once the table is large. Going through a
  // group in passes, each pass prefetching what the next one reads, lets those misses overlap;
  // the last pass decides every name in order, exactly as nameNum does.
  constexpr int32_t group = 32;
  std::string_view t[group];
  uint64_t h[group];
  // The first entry whose tag matches: its name and where its characters are (both stay valid
  // when an insertion of this group rebuilds the index), or 0.
  NameNum candidate[group];
  int32_t text[group];
  int32_t bucket[group];
  for (int32_t base = 0; base < n; base += group) {
    const int32_t m = std::min(group, n - base);
    for (int32_t i = 0; i < m; ++i) {
      t[i] = texts[base + i];
      h[i] = hashes[base + i];
      __builtin_prefetch(&state.slots[firstSlot(h[i])]);
    }
    for (int32_t i = 0; i < m; ++i) {
      const uint64_t tag = tagOf(slotEntry(h[i], t[i].size(), 0));
      candidate[i] = 0;
      for (uint32_t j = firstSlot(h[i]);; j = (j + 1) & state.mask) {
        const uint64_t e = state.slots[j].entry;
        if (e == 0) break;
        if (tagOf(e) == tag) {
          candidate[i] = static_cast<NameNum>(static_cast<uint32_t>(e));
          break;
        }
      }
      if (candidate[i] != 0) {
        __builtin_prefetch(&state.nameIndex[candidate[i]]);
      } else if (!linking.on) {  // a new name: its bucket's chain is read to append it
        bucket[i] = hashName(t[i]);
        __builtin_prefetch(&state.chainEnd[bucket[i]]);
      }
    }
    for (int32_t i = 0; i < m; ++i) {
      if (candidate[i] == 0) continue;
      text[i] = state.nameIndex[candidate[i]];
      __builtin_prefetch(nameStorage::at(text[i]));
    }
    for (int32_t i = 0; i < m && !linking.on; ++i) {
      if (candidate[i] != 0) continue;
      if (const int32_t end = state.chainEnd[bucket[i]];
          end > 0 && end < static_cast<int32_t>(state.nextName.size()))
        __builtin_prefetch(&state.nextName[end]);
    }
    for (int32_t i = 0; i < m; ++i) {
      const NameNum k = candidate[i];
      out[base + i] =
          k != 0 && (t[i].empty() ||  // "" may have no storage to compare from
                     std::memcmp(nameStorage::at(text[i]), t[i].data(), t[i].size()) == 0)
              ? k
              : nameNumHashed(t[i], h[i]);
    }
  }
}

std::string_view numName(NameNum n) {
  return std::string_view(nameStorage::at(state.nameIndex[n]), state.nameLen[n]);
}

void prefetchEntry(NameNum n) {
  __builtin_prefetch(&state.nameIndex[n]);
  __builtin_prefetch(&state.nameLen[n]);
}

void prefetchText(NameNum n) { __builtin_prefetch(nameStorage::at(state.nameIndex[n])); }

int32_t nameCount() { return state.nameCount; }

void resetNameTab() {
  // The chain heads of a few names are found again faster than the million heads are zeroed.
  if (state.nameCount < hashTableSize / 64) {
    for (NameNum k = 1; k <= state.nameCount; ++k) {
      const int32_t bucket = hashName(numName(k));
      state.hashTable[bucket] = 0;
      state.chainEnd[bucket] = 0;
    }
  } else {
    std::fill(state.hashTable.begin(), state.hashTable.end(), 0);
    std::fill(state.chainEnd.begin(), state.chainEnd.end(), 0);
  }
  std::fill(state.nextName.begin(), state.nextName.end(), -1);
  // Likewise the slots of a few names in the smallest index (a test or a short script starts
  // again many times): each is found and emptied. All go, so a probe may pass slots already
  // emptied; it ends at the name's own slot. A name that is not there (its interning was cut
  // short by a fatal error) sends the whole index to be emptied.
  bool emptied = false;
  if (state.slots.size() == minIndexSize &&
      state.nameCount < static_cast<int32_t>(minIndexSize / 64)) {
    emptied = true;
    for (NameNum k = 1; k <= state.nameCount && emptied; ++k) {
      uint32_t i = firstSlot(state.fastHash[k]);
      uint32_t probes = 0;
      while (probes < minIndexSize &&
             static_cast<NameNum>(static_cast<uint32_t>(state.slots[i].entry)) != k) {
        i = (i + 1) & state.mask;
        ++probes;
      }
      if (probes == minIndexSize)
        emptied = false;
      else
        state.slots[i] = Slot{};
    }
  }
  state.nameCount = 0;
  if (!emptied) rebuildIndex();
  nameStorage::reset();
  RopePool::Reset();
}

void increaseNames() {
  const int32_t old = Globals::maxNames();
  const int32_t grown = old + namesStep;
  try {
    const size_t n = static_cast<size_t>(grown) + 1;
    Globals::resizeArray(state.nameIndex, n);
    Globals::resizeArray(state.nextName, n, -1);
    Globals::resizeArray(state.nameLen, n);
    Globals::resizeArray(state.fastHash, n);
    Globals::setMaxNames(grown);
  } catch (const std::bad_alloc&) {
    std::cerr << "***Error [Kalc memory exhaustion] Too many names (" << state.nameCount
              << "). Failed to increase maxNames from " << old << " to " << grown << "\n";
    Globals::stop(255);
  }
  if (Globals::verbal()) std::cerr << "***Kalc increasing max names to: " << grown << "\n";
}

void reserveNames(int64_t n) {
  const size_t want = static_cast<size_t>(std::clamp<int64_t>(n, 0, INT32_MAX)) + 1;
  Globals::reserveArray(state.nameIndex, want);
  Globals::reserveArray(state.nextName, want);
  Globals::reserveArray(state.nameLen, want);
  Globals::reserveArray(state.fastHash, want);
  Globals::reserveNameEntries(n);
}

void rebuildFromStorage() {
  // The caller has reset the table and refilled the character store.
  const int32_t end = nameStorage::nextFree();
  int32_t offset = 1;
  while (offset < end) {
    if (state.nameCount == Globals::maxNames()) increaseNames();
    const NameNum k = ++state.nameCount;
    const std::string_view text = nameStorage::fetch(offset);
    const std::string_view kept = text.substr(0, std::min<size_t>(text.size(), maxNameLength));
    state.nameIndex[k] = offset;
    state.nextName[k] = 0;
    state.nameLen[k] = static_cast<uint8_t>(kept.size());
    state.fastHash[k] = fastHashOf(kept);
    const int32_t bucket = hashName(kept);
    chainLink(bucket, chainTail(bucket, kept), k);
    offset += static_cast<int32_t>(text.size()) + 1;
  }
  rebuildIndex();
}

bool writeNames(std::FILE* f) { return nameStorage::writeStorage(f); }

void readNames(std::vector<char>& bytes, int32_t nextFree, int32_t count) {
  resetNameTab();
  // Grown before the walk, so the private index is sized once instead of at every step.
  while (Globals::maxNames() < count) increaseNames();
  nameStorage::readStorage(bytes, nextFree);
  rebuildFromStorage();
}

// Hooks for the tests (declared in their own header).
void setChainLinkForTest(NameNum k, int32_t link) { state.nextName[k] = link; }

std::vector<NameNum> chainForTest(int32_t bucket) {
  std::vector<NameNum> chain;
  for (NameNum k = state.hashTable[bucket];
       k > 0 && static_cast<int32_t>(chain.size()) < state.nameCount; k = state.nextName[k])
    chain.push_back(k);
  return chain;
}

void resetCapacityForTest() {
  const int32_t startNames = 100'000;
  const size_t n = static_cast<size_t>(startNames) + 1;
  if (Globals::maxNames() == startNames && state.nameIndex.size() == n && state.nameCount == 0)
    return;  // the reset before left it as a new process has it
  state.nameIndex.resize(n);
  state.nextName.resize(n);
  state.nameLen.resize(n);
  state.fastHash.resize(n);
  Globals::setMaxNames(startNames);
  resetNameTab();  // refills nextName and empties the private index
}

void dump() {
  std::cout << "KALC DUMP HASH STORAGE\n";
  const int64_t capacity = Globals::maxNames();
  auto line = [](int64_t number, const char* text) {
    std::cout << "    " << std::setw(10) << number << text << "\n";
  };
  line(state.nameCount, " names used");
  line(hashTableSize, " hash table size");
  line(4 * capacity, " bytes for nameIndex");
  line(4 * capacity, " bytes for nextName");
  line(4LL * hashTableSize, " bytes for hashTable");
  std::cout << "    " << std::string(10, ' ')
            << "  Separately, chars for names are in nameStorage \n";
  line(8 * capacity + 4LL * hashTableSize, " bytes TOTAL allocated");
  int32_t full = 0, longest = 0, longestBucket = -1;
  for (int32_t b = 0; b < hashTableSize; ++b) {
    int32_t k = state.hashTable[b];
    if (k == 0) continue;
    ++full;
    int32_t len = 0;
    for (; k > 0; k = state.nextName[k]) ++len;
    if (len > longest) {
      longest = len;
      longestBucket = b;
    }
  }
  line(full, " full buckets");
  const double avg = full > 0 ? static_cast<double>(state.nameCount) / full : 0.0;
  std::cout << "    " << std::setw(10) << std::fixed << std::setprecision(2) << avg
            << " avg bucket size\n";
  std::cout.unsetf(std::ios::floatfield);
  std::cout << std::setprecision(6);
  line(longest, " size biggest bucket");
  std::cout << "      First " << 20 << " names in biggest bucket\n";
  if (longestBucket >= 0) {
    int32_t pos = 0;
    for (int32_t k = state.hashTable[longestBucket]; k > 0 && pos < 20; k = state.nextName[k])
      std::cout << "       " << std::setw(2) << ++pos << " " << numName(k) << "\n";
  }
}
}  // namespace nameTab
