// factfiles/tsv.h: module Tsv, the fact base as tab-separated triples for other engines: a
// header line "relation<TAB>source<TAB>target", then one line per tuple. A field that holds a
// tab, a line feed, a carriage return or a double quote, begins or ends with a blank, or is
// empty, is written in double quotes with its double quotes doubled (the quoting of CSV files
// with a tab as delimiter); every other field as it is, without escapes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "factbase/nametab.h"
#include "factfiles/taparse.h"

namespace Tsv {
void init();

// A name's text as a field.
std::string field(std::string_view text);

// Writes the header and the tuples of the chosen relations (all of them when all is set), in
// table order, names with their whole text (a long string's own text). written gets the number
// of tuples. False when the file could not be opened (reported by the output layer).
bool writeTSV(const std::string& fileName, bool all, const std::vector<NameNum>& relations,
              int32_t& written);

// Reads triples from f (named fileName in messages): the first line is the header, its three
// column names whatever they are; then each line, or each record when a quoted field holds line
// breaks, is (relation, source, target) and goes to insert in file order. Empty lines are
// skipped, a carriage return before a line feed ends the line with it, a field of 236 characters
// or more becomes a long string, a zero byte ends a name (reported, as the scanner does). A record
// that is not three fields, or a quoted field that is not closed, is reported as "***Error:
// [<F>:<L>]: ..." and ends the reading; the tuples before it stay. Returns the number of tuples
// inserted.
int32_t ParseTSV(std::FILE* f, const std::string& fileName, TAParse::InsertProc insert);
}  // namespace Tsv
