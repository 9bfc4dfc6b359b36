// interp/frontdoor.h: what the command line offers beside the three specified forms (--help,
// --version, --strict) and the command `exitstatus N` that ends a run with a chosen status.
#pragma once
#include <string>

#include "interp/kalcmod_internal.h"

namespace KalcModule {
// --help and --version, each as the only argument: writes the usage text or the version line on
// standard output and returns true; any other argument returns false and writes nothing.
bool frontDoorOption(const std::string& argument);
// The usage text of --help.
std::string usageText();
// `exitstatus N` (two tokens; N a string operand holding 0 .. 255): ends the run like quit with
// N as the exit status. Any other N is reported and the run goes on.
CommandResult exitstatusCommand(std::string& ending, const TokenArray& t);
}  // namespace KalcModule
