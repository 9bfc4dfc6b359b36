// factbase/tupletable.h: the tuple table of module Globals (defined in globals.cpp): its
// arrays, its capacity and growth, relCount, and every change of it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "factbase/nametab.h"

namespace Globals {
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
