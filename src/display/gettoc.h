// display/gettoc.h: the reader of table-of-contents files, the indented contain tree that
// puttoc writes, for module TAParse.
#pragma once
#include <string>

#include "factfiles/taparse.h"

namespace TAParse {
// Reads the tree in fileName through the scanner and hands its tuples to insert in the order
// met: for an entity its "$INSTANCE" and "@_label" tuples, its attributes and its "->" edges,
// then each child's tuples followed by the (entity, "contain", child) tuple. A syntax error or a
// fatal scanner error ends the reading with "### TOC parser is quitting" on standard output;
// the tuples handed over before stay. Tokens after the tree are listed, the tree kept. False when
// the reading did not reach the end of the file.
bool gettoc(const std::string& fileName, InsertProc insert);
}  // namespace TAParse
