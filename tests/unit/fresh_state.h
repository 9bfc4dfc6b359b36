// The state every unit test starts from: that of a kalc process which has just started.
#pragma once

namespace unittest {
// Puts every module the tests use back to its start: an empty tuple table and relNames, no set
// or string variables, only the predefined and scanner names (with the name table and its
// character store at their start capacities), the default options, no parameter lists, no
// command files in memory, the default message writer and an idle scanner. The test main runs
// it before each test; tests that start over within themselves may call it too.
void freshState();
}  // namespace unittest
