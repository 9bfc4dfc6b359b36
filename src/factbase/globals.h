// factbase/globals.h: module Globals, the process-wide state the layers share: the tuple table
// (factbase/tupletable.h), memory growth and mapping (factbase/memory.h), the option flags
// (factbase/options.h), and here the scratch arrays the relational operations share, the
// name-sized work arrays, the shared I/O buffer and the ending of the program. Including this
// header brings all of it; the three parts can be included alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "factbase/memory.h"
#include "factbase/nametab.h"
#include "factbase/options.h"
#include "factbase/tupletable.h"

namespace Globals {
void init();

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
}  // namespace Globals
