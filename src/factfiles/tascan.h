// factfiles/tascan.h: module TAScan, the scanner shared by every fact-base reader: large
// buffered reads with a sentinel byte, one table lookup per byte, quoted strings with escapes,
// comments, long tokens as long strings, line numbers and nested INCLUDE files.
#pragma once
#include <cstdint>
#include <string>

#include "factbase/nametab.h"

namespace TAScan {
void init();
// Empties the include stack and makes sure "=", "(", ")", "{" and "}" are interned. Called
// before every parse.
void Reset();
}  // namespace TAScan
