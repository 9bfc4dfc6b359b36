// factbase/globals.cpp: the tuple table, shared scratch arrays and option flags.
#include "factbase/globals.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>

namespace {
const int32_t DBGrowth = 1'000'000;  // a fixed step: doubling overshoots at millions of tuples

struct {
  std::vector<NameNum> DBRel, DBSrc, DBTrg;
  std::vector<int32_t> DBOpTemp1, DBOpTemp2, DBOpTemp3, DBSortTemp1, DBSortTemp2;
  std::vector<int32_t> nameTemp1, nameTemp2, relCount;
  int32_t DBSize = 0, DBMax = 400'000, maxNames = 100'000;
  int32_t commandLinesMax = 200;
  std::vector<unsigned char> IOBuffer;
  bool verbal = false, progress = false, timing = false, echoCommands = false, debugging = false,
       optimize = true;
  bool sandboxed = false;
  Globals::SortChoice sortChoice = Globals::SortChoice::pigeonSort;
  Globals::Prefaulter prefaulter = nullptr;
} state;

// A scratch array gets its entries when it is first asked for; until then growth of the table
// or of the names leaves it alone, so a load that never sorts pays nothing for zeroing them.
// Once in use it grows with its table as before: an operation that holds one while it appends
// tuples or interns names still finds room in it.
std::vector<int32_t>& scratch(std::vector<int32_t>& v, size_t n, const char* message) {
  if (v.size() < n) {
    try {
      Globals::resizeArray(v, n);
    } catch (const std::bad_alloc&) {
      Globals::outOfMemory(message);
    }
  }
  return v;
}

const char* const tuplesMessage = "***Error: Kalc can't allocate memory for more tuples";
const char* const workMessage = "***Error: Kalc can't allocate memory for its work arrays";

size_t dbEntries() { return static_cast<size_t>(state.DBMax) + 1; }
size_t nameEntries() { return static_cast<size_t>(state.maxNames) + 1; }

void emptyTable() {
  state.DBSize = 0;
  std::fill(state.relCount.begin(), state.relCount.end(), 0);
}

// The table a clear put aside while keepClearedTuples is on.
struct {
  bool keeping = false, held = false;
  std::vector<NameNum> rel, src, trg;
  std::vector<int32_t> relCount;
  int32_t size = 0;
} cleared;

// Gives the three tuple arrays room for max tuples, and only then raises DBMax: when memory
// runs out the capacity still tells the truth, so a caller that survives the failure never
// writes past the arrays. The scratch arrays in use follow; one left short is grown when next
// asked for.
void growDB(int32_t max) {
  try {
    const size_t n = static_cast<size_t>(max) + 1;
    for (auto* v : {&state.DBRel, &state.DBSrc, &state.DBTrg}) Globals::resizeArray(*v, n);
    state.DBMax = max;
    for (auto* v : {&state.DBOpTemp1, &state.DBOpTemp2, &state.DBOpTemp3, &state.DBSortTemp1,
                    &state.DBSortTemp2})
      if (!v->empty()) Globals::resizeArray(*v, n);
  } catch (const std::bad_alloc&) {
    Globals::outOfMemory(tuplesMessage);
  }
}
}  // namespace

namespace Globals {
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  growDB(state.DBMax);
  try {
    resizeArray(state.relCount, nameEntries());
    resizeArray(state.IOBuffer, IOBufferSize);
  } catch (const std::bad_alloc&) {
    outOfMemory(workMessage);
  }
}

const std::vector<NameNum>& DBRel() { return state.DBRel; }
const std::vector<NameNum>& DBSrc() { return state.DBSrc; }
const std::vector<NameNum>& DBTrg() { return state.DBTrg; }
int32_t DBSize() { return state.DBSize; }
int32_t DBMax() { return state.DBMax; }

void increaseDB() {
  const int32_t max = state.DBMax + DBGrowth;
  if (state.verbal) std::cerr << "***Kalc increasing max tuples (DB size) to: " << max << "\n";
  growDB(max);
}

void reserveTuples(int64_t n) {
  const size_t want = static_cast<size_t>(std::clamp<int64_t>(n, 0, INT32_MAX)) + 1;
  for (auto* v : {&state.DBRel, &state.DBSrc, &state.DBTrg}) reserveArray(*v, want);
}

void reserveNameEntries(int64_t n) {
  const size_t want = static_cast<size_t>(std::clamp<int64_t>(n, 0, INT32_MAX)) + 1;
  reserveArray(state.relCount, want);
  for (auto* v : {&state.nameTemp1, &state.nameTemp2})
    if (!v->empty()) reserveArray(*v, want);
}

int32_t DBMaxFor(int32_t n) {
  int32_t max = state.DBMax;
  while (max < n) max += DBGrowth;
  return max;
}

void adoptTuples(std::vector<NameNum>& rel, std::vector<NameNum>& src, std::vector<NameNum>& trg,
                 int32_t n) {
  const int32_t max = DBMaxFor(n);
  if (state.verbal)
    for (int32_t m = state.DBMax + DBGrowth; m <= max; m += DBGrowth)
      std::cerr << "***Kalc increasing max tuples (DB size) to: " << m << "\n";
  try {
    for (auto* v : {&rel, &src, &trg}) resizeArray(*v, static_cast<size_t>(max) + 1);
  } catch (const std::bad_alloc&) {
    outOfMemory(tuplesMessage);
  }
  state.DBRel.swap(rel);
  state.DBSrc.swap(src);
  state.DBTrg.swap(trg);
  state.DBSize = n;
  growDB(max);  // raises DBMax; the scratch arrays in use follow the capacity
  std::fill(state.relCount.begin(), state.relCount.end(), 0);
  for (int32_t i = 1; i <= n; ++i) ++state.relCount[state.DBRel[i]];
}

void appendTuple(NameNum rel, NameNum src, NameNum trg) {
  if (state.DBSize == state.DBMax) increaseDB();
  const int32_t i = ++state.DBSize;
  state.DBRel[i] = rel;
  state.DBSrc[i] = src;
  state.DBTrg[i] = trg;
  ++state.relCount[rel];
}

void relabelTuple(int32_t i, NameNum to) {
  --state.relCount[state.DBRel[i]];
  ++state.relCount[to];
  state.DBRel[i] = to;
}

int32_t relabelTail(NameNum from, NameNum to) {
  const int32_t n = state.relCount[from], size = state.DBSize;
  // One pass: a tuple of another relation puts back what was relabelled before it.
  NameNum* rel = state.DBRel.data();
  for (int32_t i = size - n + 1; i <= size; ++i) {
    if (rel[i] == from) {
      rel[i] = to;
      continue;
    }
    std::fill(rel + size - n + 1, rel + i, from);
    return -1;
  }
  state.relCount[from] -= n;
  state.relCount[to] += n;
  return n;
}

void setSource(int32_t i, NameNum name) { state.DBSrc[i] = name; }
void setTarget(int32_t i, NameNum name) { state.DBTrg[i] = name; }

void truncateDB(int32_t size) {
  if (size <= 0) return emptyTable();
  for (int32_t i = size + 1; i <= state.DBSize; ++i) --state.relCount[state.DBRel[i]];
  state.DBSize = std::min(size, state.DBSize);
}

Tail openTail(int64_t n) {
  const int64_t size = state.DBSize;
  if (n < 0 || n > int64_t{INT32_MAX} - DBGrowth - size) outOfMemory(tuplesMessage);
  const int32_t want = static_cast<int32_t>(size + n);
  if (want > state.DBMax) {
    reserveTuples(DBMaxFor(want));
    while (state.DBMax < want) increaseDB();
  }
  return {state.DBRel.data(), state.DBSrc.data(), state.DBTrg.data()};
}

void commitTail(NameNum rel, int32_t n) {
  state.DBSize += n;
  state.relCount[rel] += n;
}

void clearTuples() {
  if (cleared.keeping && !cleared.held && state.DBSize > 0) {
    // Fresh arrays of the same capacity take the table's place (so growth reports come at the
    // same sizes as after a plain clear); without the memory for them, the clear is plain.
    std::vector<NameNum> rel, src, trg;
    std::vector<int32_t> counts;
    try {
      for (auto* v : {&rel, &src, &trg}) resizeArray(*v, dbEntries());
      resizeArray(counts, state.relCount.size());
    } catch (const std::bad_alloc&) {
      return emptyTable();
    }
    state.DBRel.swap(rel);
    state.DBSrc.swap(src);
    state.DBTrg.swap(trg);
    state.relCount.swap(counts);
    cleared.rel.swap(rel);
    cleared.src.swap(src);
    cleared.trg.swap(trg);
    cleared.relCount.swap(counts);
    cleared.size = state.DBSize;
    cleared.held = true;
    state.DBSize = 0;
    return;
  }
  emptyTable();
}

void keepClearedTuples(bool on) {
  cleared.keeping = on;
  if (on || !cleared.held) return;
  for (auto* v : {&cleared.rel, &cleared.src, &cleared.trg}) std::vector<NameNum>().swap(*v);
  std::vector<int32_t>().swap(cleared.relCount);
  cleared.held = false;
}

bool restoreClearedTuples() {
  if (!cleared.held) return false;
  state.DBRel.swap(cleared.rel);
  state.DBSrc.swap(cleared.src);
  state.DBTrg.swap(cleared.trg);
  state.relCount.swap(cleared.relCount);
  state.DBSize = cleared.size;
  const bool keeping = cleared.keeping;
  keepClearedTuples(false);  // the arrays of the stopped line go first, making room
  cleared.keeping = keeping;
  // The capacities may have grown since the clear: the table's arrays follow them.
  growDB(state.DBMax);
  try {
    resizeArray(state.relCount, nameEntries());
  } catch (const std::bad_alloc&) {
    outOfMemory(workMessage);
  }
  return true;
}

void shrinkDB(int32_t max) {
  for (auto* v : {&state.DBOpTemp1, &state.DBOpTemp2, &state.DBOpTemp3, &state.DBSortTemp1,
                  &state.DBSortTemp2})
    std::vector<int32_t>().swap(*v);
  if (max >= state.DBMax || max < state.DBSize) return;
  // All three smaller arrays are made before any is swapped in: without the memory for them
  // the table stays as it is.
  std::vector<NameNum> smaller[3];
  try {
    for (auto& v : smaller) resizeArray(v, static_cast<size_t>(max) + 1);
  } catch (const std::bad_alloc&) {
    return;
  }
  std::vector<NameNum>* table[3] = {&state.DBRel, &state.DBSrc, &state.DBTrg};
  for (int k = 0; k < 3; ++k) {
    std::copy(table[k]->begin(), table[k]->begin() + state.DBSize + 1, smaller[k].begin());
    table[k]->swap(smaller[k]);
  }
  state.DBMax = max;
}

namespace tableDetail {
Table table() { return {state.DBRel, state.DBSrc, state.DBTrg, state.relCount}; }
void setSize(int32_t n) { state.DBSize = n; }
}  // namespace tableDetail

const std::vector<int32_t>& relCount() { return state.relCount; }

bool relCountsInStep() {
  std::vector<int32_t> counts(state.relCount.size(), 0);
  for (int32_t i = 1; i <= state.DBSize; ++i) {
    const NameNum r = state.DBRel[i];
    if (r < 1 || static_cast<size_t>(r) >= counts.size()) return false;
    ++counts[r];
  }
  return counts == state.relCount;
}

std::vector<int32_t>& DBOpTemp1() { return scratch(state.DBOpTemp1, dbEntries(), tuplesMessage); }
std::vector<int32_t>& DBOpTemp2() { return scratch(state.DBOpTemp2, dbEntries(), tuplesMessage); }
std::vector<int32_t>& DBOpTemp3() { return scratch(state.DBOpTemp3, dbEntries(), tuplesMessage); }
std::vector<int32_t>& DBSortTemp1() {
  return scratch(state.DBSortTemp1, dbEntries(), tuplesMessage);
}
std::vector<int32_t>& DBSortTemp2() {
  return scratch(state.DBSortTemp2, dbEntries(), tuplesMessage);
}
void releaseScratch() {
  for (auto* v : {&state.DBOpTemp1, &state.DBOpTemp2, &state.DBOpTemp3, &state.DBSortTemp1,
                  &state.DBSortTemp2})
    std::vector<int32_t>().swap(*v);
}
std::vector<int32_t>& nameTemp1() { return scratch(state.nameTemp1, nameEntries(), workMessage); }
std::vector<int32_t>& nameTemp2() { return scratch(state.nameTemp2, nameEntries(), workMessage); }
int32_t maxNames() { return state.maxNames; }

void setMaxNames(int32_t newMax) {
  for (auto* v : {&state.nameTemp1, &state.nameTemp2})
    if (!v->empty()) resizeArray(*v, static_cast<size_t>(newMax) + 1);
  resizeArray(state.relCount, static_cast<size_t>(newMax) + 1);
  state.maxNames = newMax;
}

int32_t commandLinesMax() { return state.commandLinesMax; }
void setCommandLinesMax(int32_t n) { state.commandLinesMax = n; }
unsigned char* IOBuffer() { return state.IOBuffer.data(); }

bool verbal() { return state.verbal; }
void setVerbal(bool on) { state.verbal = on; }
bool sandboxed() { return state.sandboxed; }
void setSandboxed(bool on) { state.sandboxed = on; }
bool progress() { return state.progress; }
void setProgress(bool on) { state.progress = on; }
bool timing() { return state.timing; }
void setTiming(bool on) { state.timing = on; }
bool echoCommands() { return state.echoCommands; }
void setEchoCommands(bool on) { state.echoCommands = on; }
bool debugging() { return state.debugging; }
void setDebugging(bool on) { state.debugging = on; }
bool optimize() { return state.optimize; }
void setOptimize(bool on) { state.optimize = on; }
SortChoice sortChoice() { return state.sortChoice; }
void setSortChoice(SortChoice c) { state.sortChoice = c; }

void prepareArray(void* data, size_t capacityBytes, size_t fromBytes, size_t toBytes) {
  mapArray(data, capacityBytes, fromBytes, toBytes);
#ifdef MADV_POPULATE_WRITE
  const uintptr_t p = reinterpret_cast<uintptr_t>(data);
  const uintptr_t page = 4096;
  const uintptr_t from = (p + fromBytes) & ~(page - 1);
  const uintptr_t to = (p + toBytes + page - 1) & ~(page - 1);
  const uintptr_t room = (p + capacityBytes) & ~(page - 1);
  if (state.prefaulter != nullptr && to > from && room > to)
    state.prefaulter(reinterpret_cast<void*>(to), std::min(to - from, room - to));
#endif
}

void mapArray(void* data, size_t capacityBytes, size_t fromBytes, size_t toBytes) {
  const uintptr_t p = reinterpret_cast<uintptr_t>(data);
#ifdef MADV_HUGEPAGE
  // Only whole 2 MB pages inside the block can be huge.
  const uintptr_t huge = uintptr_t{2} << 20;
  const uintptr_t start = (p + huge - 1) & ~(huge - 1);
  const uintptr_t end = (p + capacityBytes) & ~(huge - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  (void)capacityBytes;
#endif
#ifdef MADV_POPULATE_WRITE
  // One request instead of a page fault per page; the pages lie inside the block's mapping.
  const uintptr_t page = 4096;
  const uintptr_t from = (p + fromBytes) & ~(page - 1);
  const uintptr_t to = (p + toBytes + page - 1) & ~(page - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)p;
  (void)fromBytes;
  (void)toBytes;
#endif
}

void setPrefaulter(Prefaulter helper) { state.prefaulter = helper; }

void stop(int number) { throw FatalError{number}; }

void stopNow(int status) {
  std::cout.flush();
  std::cerr.flush();
  std::_Exit(status);
}

void outOfMemory(const char* message) {
  std::cerr << message << "\n";
  stop(255);
}
}  // namespace Globals
