// display/display.h: the display commands of the command module (show, oshow, showtree,
// puttoc, gettoc, showoption, showedge, interact), as the command table reaches them.
#pragma once
#include <cstdint>

#include "eval/values.h"

namespace KalcModule {
// Runs the line when it is one of the display commands with its token count and gives true;
// false leaves the line to the expression fall-back. A fatal error inside a command is caught
// here: "***Kalc got an exception (no:<N>)" on standard error, and the next command runs.
bool experimentalCommands(TokenArray& tokens, int32_t n);
// What the reset command restores: layout attributes and labels shown, nothing hidden.
void resetDisplaySettings();
}  // namespace KalcModule
