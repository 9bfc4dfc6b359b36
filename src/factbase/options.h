// factbase/options.h: the process-wide option flags of module Globals (defined in globals.cpp).
#pragma once

namespace Globals {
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
}  // namespace Globals
