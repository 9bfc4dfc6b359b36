// factfiles/otaparse.h: module oldTAParse, the older TA parser: SCHEME and FACT sections of
// TUPLE and ATTRIBUTE parts read through the older line scanner (no parenthesised groups, so no
// edges, relation entities or value lists), each construct turned into tuples with the same
// names as the current TA reader makes.
#pragma once
#include <cstdio>
#include <string>

#include "factbase/nametab.h"

namespace oldTAParse {
// Where the parser hands each tuple: (source, relation, target), in file order.
using InsertProc = void (*)(NameNum source, NameNum relation, NameNum target);

void init();
// Reads the TA file open on stream (named fileName in messages; the stream stays the caller's)
// with its INCLUDE files. Syntax errors are written to standard error as
// "***TA Syntax error[<F>:<L>]: <message>'<token> <look-ahead> ... '" and reading goes on;
// every tuple completed before a problem is inserted. All INCLUDE files are closed on return,
// also when a fatal error (the long-string pool is full) leaves by Globals::FatalError.
void Parse(const std::string& fileName, std::FILE* stream, InsertProc insert);
}  // namespace oldTAParse
