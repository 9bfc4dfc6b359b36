// Hooks into the modules' private state that only tests call; the modules define them beside
// the state they reach.
#pragma once
#include <cstdint>
#include <vector>

#include "factbase/nametab.h"

namespace nameTab {
// Overwrites the chain link of name k; lets tests exercise the corrupt-table trace.
void setChainLinkForTest(NameNum k, int32_t link);
// The names of bucket's chain, head first (at most nameCount of them).
std::vector<NameNum> chainForTest(int32_t bucket);
// resetNameTab, and the per-name arrays back to their start capacity (100,000): lets tests start
// from the table a new process has, growth steps included.
void resetCapacityForTest();
}  // namespace nameTab

namespace fileMgr {
// Frees every record and forgets every line, as at start: for tests, which must not see the
// files of others (the command reset leaves command files alone).
void ResetForTest();
}  // namespace fileMgr
