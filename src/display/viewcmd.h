// display/viewcmd.h: the command putview, which writes the fact base as one HTML page with the
// contain tree and a dependency structure matrix (factfiles/view.h). The interpreter reaches it
// through the handler registered at start-up.
#pragma once
#include <cstdint>

#include "eval/values.h"

namespace KalcModule {
// putview F [show S] [place P] [root E]: the page into file F; S the relations the matrix
// counts (a set or one relation; default every relation but contain, $INSTANCE, the attribute
// and scheme relations), P the relations that place entities contain leaves out (defines), E
// the one root shown. True when the line was a putview command.
bool viewCommands(TokenArray& tokens, int32_t n);
}  // namespace KalcModule
