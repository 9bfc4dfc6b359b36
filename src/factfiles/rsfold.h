// factfiles/rsfold.h: module oldRSF, the older RSF reader and writers, working on streams that
// their caller opened and closes (the data-file layer's).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "factfiles/taparse.h"

namespace oldRSF {
// Reads blank-separated words, three to a tuple (relation, source, target), handing each tuple
// to insert; returns the number of tuples. A word over 255 characters is cut with a warning
// naming file; a last incomplete tuple writes "***Unexpected EOF" and is dropped. With the
// progress option on, every 1000th tuple is echoed.
int32_t readTuples(std::FILE* in, const std::string& file, TAParse::InsertProc insert);
// The progress echo of the older readers and writers: the count right-justified in 5 columns,
// the relation padded to 8, the source to 14, the target, each after one blank, and a line feed.
void progressEcho(int32_t count, std::string_view rel, std::string_view src, std::string_view trg);
// Writes the whole tuple table as padded, quoted columns, one tuple a line.
void writeTuples(std::FILE* out);
// Writes each tuple of relation as "R a b", unquoted.
void appendRelation(std::FILE* out, const std::string& relation);
}  // namespace oldRSF
