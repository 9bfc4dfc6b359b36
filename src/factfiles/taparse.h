// factfiles/taparse.h: module TAParse, the readers that turn the scanner's tokens into tuples.
#pragma once
#include <string>

#include "factbase/nametab.h"

namespace TAParse {
// Where a reader hands each tuple: (source, relation, target), in file order.
using InsertProc = void (*)(NameNum source, NameNum relation, NameNum target);

void init();
// Reads an RSF file: every three tokens are one tuple (relation, source, target), whatever the
// line breaks. A file that cannot be opened is reported by the scanner and gives false. A token
// count that is not a multiple of three keeps the tuples before the incomplete one and reports
// "***Error: [<F>:<L>]: EOF unexpected" (one token left over) or
// "***Error: [<F>:<L>]: Header or EOF unexpected" (two). The scanner is closed on return;
// its fatal errors end the program (Globals::FatalError) with the tuples before them inserted.
bool ParseRSF(const std::string& fileName, InsertProc insert);
}  // namespace TAParse
