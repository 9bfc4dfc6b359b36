// factfiles/taparse.h: module TAParse, the readers that turn the scanner's tokens into tuples:
// RSF triples and the sections of TA.
#pragma once
#include <string>
#include <string_view>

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

// Reads a TA file: SCHEME and FACT sections, each TUPLE or ATTRIBUTE, in any order and number,
// INCLUDE anywhere. Scheme-level names take the prefix "$_" (but the relation "$INHERIT"),
// attribute relations "@_" (fact) or "$_@_" (scheme), the target of "$INSTANCE" "$_"; a relation
// in parentheses is the entity "[?R?]", an edge in parentheses "[_R,_a,_b_]", a value list
// "$LIST_<n>" with n the name number of "[_u1,_u2,_..._]", a scheme attribute without value
// "$_No_Attr". Each tuple goes to insert in file order. Problems are reported on standard error
// as "***Error: [<F>:<L>]: ..." (the scanner's position) or "***ERROR TA Syntax [<F>:<L>]: ..."
// (the current token's position) and reading goes on where it can; the tuples before stay.
// False when the file cannot be opened or a SCHEME/FACT header lacks TUPLE or ATTRIBUTE (the
// rest of the file is then skipped). The scanner is closed on return; its fatal errors end the
// program (Globals::FatalError) with the tuples before them inserted.
bool ParseTA(const std::string& fileName, InsertProc insert);

}  // namespace TAParse
