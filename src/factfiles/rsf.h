// factfiles/rsf.h: the RSF commands of the command module, reached from the command table with
// the file name already read as a string.
#pragma once
#include <string>
#include <string_view>

#include "factbase/nametab.h"

namespace KalcModule {
// getdb (clearFirst) and adddb: read an RSF file through the scanner.
void getdb(const std::string& file, bool clearFirst);
// putdb: write the whole tuple table as RSF.
void putdb(const std::string& file);
// relToFile: write the tuples of one relation as RSF.
void relToFile(NameNum relation, const std::string& file);
// appendRelToFile: append one relation's tuples, unquoted, as "R a b" lines.
void appendRelToFile(const std::string& relation, const std::string& file);
// The older commands: ogetdb (clearFirst) / oadddb, and oputdb.
void ogetdb(const std::string& file, bool clearFirst);
void oputdb(const std::string& file);
// The older writer's form of a name (at most 255 characters): in double quotes with escapes
// when it is empty or holds one of the 16 quoting characters, cut to fit 255 characters with
// the messages "***Error: chopping too long string: ..." and
// "***Error: Deleting escape char in too long string: ...".
std::string oldQuoted(std::string_view name);
}  // namespace KalcModule
