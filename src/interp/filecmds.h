// interp/filecmds.h: the file commands of the command module, reached from the command table
// with the file name already read as a string.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "eval/values.h"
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
// The start of a load: with clearFirst the tuple table is emptied (the relation names stay
// declared). Returns the number of tuples the loaded ones will follow.
int32_t startLoad(bool clearFirst);
// The older commands: ogetdb (clearFirst) / oadddb, and oputdb.
void ogetdb(const std::string& file, bool clearFirst);
void oputdb(const std::string& file);
// tacmds.cpp: getta (clearFirst; duplicate tuples are dropped after reading) and addta; putta.
void getta(const std::string& file, bool clearFirst);
void putta(const std::string& file);
// imagecmds.cpp: puttac and gettac, the compressed image.
void puttac(const std::string& file);
void gettac(const std::string& file);
// otacmds.cpp: ogetta (clear first, then duplicates removed), oaddta and oputta with the file
// name evaluated.
void olderTACommand(const std::string& word, const std::string& file);
// dotcmds.cpp: pictures and tables for other programs: putdot R F, putdotset S F and
// putdottree E F (Graphviz DOT), puttsv F, puttsv R F, gettsv F and addtsv F (tab-separated
// triples). True when the line was one of them and has been run.
bool pictureOrTableCommand(const TokenArray& t, int32_t n);
// The relations named in a set operand, in the set's order; other elements are skipped with a
// warning naming the command word.
std::vector<NameNum> relationsOf(const std::string& word, std::string_view token);
}  // namespace KalcModule
