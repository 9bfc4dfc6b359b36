// factbase/globals.h: the tuple table, the scratch arrays the relational operations share,
// the name-sized work arrays, the shared I/O buffer and the process-wide option flags.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "factbase/nametab.h"

namespace Globals {
void init();

// Tuple table: DBRel/DBSrc/DBTrg[1 .. DBSize] are in use; capacity DBMax (slot 0 unused).
// Hold the vectors by reference (const auto& src = Globals::DBSrc()) across anything that may
// grow the table, never a pointer into them. The table changes only through the operations
// below, each of which keeps relCount in step.
const std::vector<NameNum>& DBRel();
const std::vector<NameNum>& DBSrc();
const std::vector<NameNum>& DBTrg();
int32_t DBSize();
int32_t DBMax();
// A hint before a large load: address space for n tuples, so that the growth steps up to n
// (increaseDB) add pages but never move the table. DBMax and every size seen stay as they are;
// nothing happens when the space cannot be had.
void reserveTuples(int64_t n);
// The same for the name-sized arrays kept here (relCount and the work arrays in use), for n
// names.
void reserveNameEntries(int64_t n);
// One growth step of the table and its five DB-sized scratch arrays (+1,000,000 tuples).
// Ends the program (status 255) when memory cannot be had.
void increaseDB();

// Replace: the whole table becomes rel/src/trg[1 .. n]. The vectors are sized to the capacity
// DBMaxFor(n) + 1 (without moving when they have reserved it) and swapped in (the arguments get
// the old arrays back), and relCount is recounted. Every relation number must lie in
// 1 .. maxNames. Reports the growth steps as increaseDB does.
void adoptTuples(std::vector<NameNum>& rel, std::vector<NameNum>& src, std::vector<NameNum>& trg,
                 int32_t n);
// The capacity the table reaches when grown step by step from the present one until it holds n
// tuples (the present one when it already does). n at most INT32_MAX - 1,000,000.
int32_t DBMaxFor(int32_t n);
// relCount()[r]: the number of tuples 1 .. DBSize whose relation is r (maxNames + 1 entries).
// It lets an operation find the lowest position of a relation's tuples from the end of the
// table, so freeing a relation that sits near the end costs only the tail.
const std::vector<int32_t>& relCount();
// Whether relCount agrees with the table (a full recount; for tests and debug builds).
bool relCountsInStep();

// ---- The changes of the table.
// Append: (rel, src, trg) becomes tuple DBSize + 1, the table growing first when full.
void appendTuple(NameNum rel, NameNum src, NameNum trg);
// Relabel: tuple i (1 .. DBSize) gets relation to.
void relabelTuple(int32_t i, NameNum to);
// Relabel a tail: when the tuples of relation from are exactly the last ones of the table, they
// get relation to where they stand and their number is returned; otherwise nothing changes and
// the result is -1.
int32_t relabelTail(NameNum from, NameNum to);
// Rename an end: the source or target of tuple i becomes name.
void setSource(int32_t i, NameNum name);
void setTarget(int32_t i, NameNum name);
// Compact: among positions from .. DBSize, keeps the tuples for which keep(i) is true and moves
// them down in their order; returns the number removed. keep sees each position once, in
// increasing order, before it moves.
template <class Keep>
int32_t compactTuples(int32_t from, Keep keep);
// Truncate: drops the tuples after position size (0 <= size <= DBSize).
void truncateDB(int32_t size);
// A tail written in place: room for n more tuples (the table grows as appends would grow it,
// first reserving the room so that the steps never move it), and the arrays to write positions
// DBSize + 1 .. DBSize + n with. They count for nothing until commitTail, so work stopped half
// way (Ctrl-C) leaves the table as it was. Nothing else may change the table meanwhile.
// n at most INT32_MAX - 1,000,000 - DBSize; a larger tail ends the program like a table that
// cannot grow.
struct Tail {
  NameNum* rel;
  NameNum* src;
  NameNum* trg;
};
Tail openTail(int64_t n);
// The tuples DBSize + 1 .. DBSize + n, every one of relation rel, join the table.
void commitTail(NameNum rel, int32_t n);
// Clear: the table becomes empty (names stay interned).
void clearTuples();
// Undo of a clear. While on (a prompt line runs), the first clear of a table that holds tuples
// swaps its arrays aside instead of dropping them, so that a line stopped half-way (a replacing
// load interrupted by Ctrl-C) can be put back; turning it off forgets what was kept.
void keepClearedTuples(bool on);
// Puts back the table as it was before the first clear since keepClearedTuples(true), if that
// clear kept it; true when it did.
bool restoreClearedTuples();
// Gives back what a stopped statement grew: the table's capacity goes back to max (never below
// DBSize) and the scratch arrays, which hold nothing between two operations, are released
// (each gets its entries again when next asked for).
void shrinkDB(int32_t max);

// Scratch arrays, DBMax + 1 entries each; they hold nothing between two operations. Each gets
// its entries when first asked for and grows with the table from then on.
std::vector<int32_t>& DBOpTemp1();
std::vector<int32_t>& DBOpTemp2();
std::vector<int32_t>& DBOpTemp3();
std::vector<int32_t>& DBSortTemp1();
std::vector<int32_t>& DBSortTemp2();
// Gives the five back: an operation about to grow the table by much more than its scratch needs
// spares their growth (each is asked for afresh, at the size of the day, when next used).
void releaseScratch();

// Name-sized work arrays, maxNames + 1 entries each (indexed by name number).
std::vector<int32_t>& nameTemp1();
std::vector<int32_t>& nameTemp2();
int32_t maxNames();
// Re-sizes nameTemp1/nameTemp2 to newMax + 1 entries and records the new capacity; called by
// the name table's growth step only.
void setMaxNames(int32_t newMax);

// Capacity of the in-memory command-line store (grown by the command-file manager).
int32_t commandLinesMax();
void setCommandLinesMax(int32_t n);

// The 1,000,001-byte buffer (positions 0 .. 1,000,000) shared by the scanner and the writers.
constexpr int32_t IOBufferSize = 1'000'001;
unsigned char* IOBuffer();

constexpr int32_t lenTempPrefix = 4;  // "tmp#"

// Option flags (see the option command).
bool verbal();
void setVerbal(bool on);
// Off in kalc. The fuzzing harness turns it on to run scripts that reach nothing outside the
// process: the file writers, the help menu, getenv, sysexec and sysexec2 are refused.
bool sandboxed();
void setSandboxed(bool on);
bool progress();
void setProgress(bool on);
bool timing();
void setTiming(bool on);
bool echoCommands();
void setEchoCommands(bool on);
bool debugging();
void setDebugging(bool on);
bool optimize();
void setOptimize(bool on);
// The sort choice is recorded only: every sort is the pigeon-hole sort.
enum class SortChoice { pigeonSort, heapSort, unixSort, noSort };
SortChoice sortChoice();
void setSortChoice(SortChoice c);

// Re-sizes a store's array to n entries keeping its contents (new entries are fill). A large
// array is reserved first, advised onto huge pages where the platform has them, and its new
// entries are mapped in one request before they are written: touching hundreds of megabytes
// page by page costs more than loading the data that fills them. Throws std::bad_alloc like
// std::vector::resize; capacity grows at least twofold, as resize's does.
constexpr size_t largeArrayBytes = size_t{256} << 10;
// Advises huge pages for the capacityBytes at data and maps the bytes [fromBytes, toBytes)
// ahead of use. Only hints: nothing changes when the platform refuses them.
void prepareArray(void* data, size_t capacityBytes, size_t fromBytes, size_t toBytes);
// The same without asking any helper for more: it touches no state of the program, so any
// thread may call it.
void mapArray(void* data, size_t capacityBytes, size_t fromBytes, size_t toBytes);
// While a helper that maps memory in on another thread is set (a fact file's reading thread
// sets one), prepareArray also asks it to map the next stretch of an array's reserved room, as
// long as the stretch just mapped, so that the next growth step finds its pages in place. Only
// a hint: the memory may be gone by the time the helper gets to it, which harms nothing (the
// helper maps pages in without writing to them).
using Prefaulter = void (*)(void* from, size_t bytes);
void setPrefaulter(Prefaulter helper);
// Address space for n entries, keeping the contents and the size; nothing happens when it
// cannot be had (growth then moves the array as usual).
template <class T>
void reserveArray(std::vector<T>& v, size_t n) {
  if (n <= v.capacity()) return;
  try {
    std::vector<T> grown;
    grown.reserve(n);
    prepareArray(grown.data(), n * sizeof(T), 0, v.size() * sizeof(T));
    grown.insert(grown.end(), v.begin(), v.end());
    v.swap(grown);
  } catch (const std::bad_alloc&) {
  }
}
// Room for at least n entries (keeping the contents), all of it mapped in when it is new: for
// buffers filled entry by entry, whose pages would otherwise be faulted in one by one. Any
// thread may call it. Throws std::bad_alloc like std::vector::reserve.
template <class T>
void reserveMapped(std::vector<T>& v, size_t n) {
  if (n <= v.capacity()) return;
  std::vector<T> grown;
  grown.reserve(n);
  const size_t bytes = grown.capacity() * sizeof(T);
  mapArray(grown.data(), bytes, 0, bytes);
  grown.insert(grown.end(), v.begin(), v.end());
  v.swap(grown);
}
template <class T>
void resizeArray(std::vector<T>& v, size_t n, const T& fill = T()) {
  if (n * sizeof(T) < largeArrayBytes || n <= v.size()) {
    v.resize(n, fill);
  } else if (n <= v.capacity()) {
    prepareArray(v.data(), v.capacity() * sizeof(T), v.size() * sizeof(T), n * sizeof(T));
    v.resize(n, fill);
  } else {
    std::vector<T> grown;
    grown.reserve(std::max(n, 2 * v.size()));
    prepareArray(grown.data(), grown.capacity() * sizeof(T), 0, n * sizeof(T));
    grown.insert(grown.end(), v.begin(), v.end());
    grown.resize(n, fill);
    v.swap(grown);
  }
}

// Ending the program. FatalError is thrown by stop(); the command loop's guarded commands catch
// it and go on, everything else lets it reach main, which ends with its status.
struct FatalError {
  int number;
};
[[noreturn]] void stop(int number = 255);
// Ends the process at once (after flushing the standard streams), past every guard: for an
// internal inconsistency after which no command may run.
[[noreturn]] void stopNow(int status = 255);
// Writes message and a line end on standard error and stops (status 255): a store could not grow.
[[noreturn]] void outOfMemory(const char* message);
// ---- The one writer of the arrays outside globals.cpp: compaction, kept inline for speed.
namespace tableDetail {
struct Table {
  std::vector<NameNum>& rel;
  std::vector<NameNum>& src;
  std::vector<NameNum>& trg;
  std::vector<int32_t>& counts;
};
Table table();
void setSize(int32_t n);
}  // namespace tableDetail

template <class Keep>
int32_t compactTuples(int32_t from, Keep keep) {
  const tableDetail::Table t = tableDetail::table();
  const int32_t size = DBSize();
  int32_t d = 0;
  for (int32_t j = std::max(from, 1); j <= size; ++j) {
    if (!keep(j)) {
      --t.counts[t.rel[j]];
      ++d;
    } else if (d > 0) {
      t.rel[j - d] = t.rel[j];
      t.src[j - d] = t.src[j];
      t.trg[j - d] = t.trg[j];
    }
  }
  tableDetail::setSize(size - d);
  return d;
}
}  // namespace Globals
