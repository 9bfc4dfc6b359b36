// factfiles/rsf.cpp: the RSF commands of the command module: getdb and adddb, putdb, relToFile
// and appendRelToFile.
#include "factfiles/rsf.h"

#include <iostream>

#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factfiles/taoutput.h"
#include "factfiles/taparse.h"
#include "interp/filectl.h"
#include "relops/relops.h"

namespace KalcModule {
// Returns the tuple count before the load, or 0 after clearing the table: adddb onto 500 tuples
// gives 500, getdb gives 0.
int32_t startLoad(bool clearFirst) {
  if (!clearFirst) return Globals::DBSize();
  Globals::clearTuples();
  return 0;
}

void getdb(const std::string& file, bool clearFirst) {
  const int32_t before = startLoad(clearFirst);
  if (Globals::verbal()) std::cout << "Inputting: " << file << "\n";
  TAParse::ParseRSF(file, Facts::insertDB);
  if (Globals::verbal()) std::cout << "DB size is " << Globals::DBSize() << "\n";
  // Gets the count taken before the read, so the tuples already held and the ones this file added
  // can be told apart.
  Facts::findRelationNames(before);
}

void putdb(const std::string& file) {
  if (Globals::verbal()) std::cout << "Outputting: " << file << "\n";
  // The tuple count is printed only when outputRSF reports that the write succeeded.
  if (TAOutput::outputRSF(file) && Globals::verbal())
    std::cout << "Wrote " << Globals::DBSize() << " tuples into file " << file << "\n";
}

void relToFile(NameNum relation, const std::string& file) { TAOutput::relToFile(file, relation); }

void appendRelToFile(const std::string& relation, const std::string& file) {
  std::cerr << "***Warning: appendRelToFile does not handle embedded special characters, such "
               "as blanks,  correctly\n";
  const int stream = fileControl::openForAppend(file);
  // A stream number below 1 means the file could not be opened, and nothing is written.
  if (stream < 1) return;
  std::FILE* out = fileControl::file(stream);
  const NameNum r = nameTab::nameNum(relation);
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  const int32_t size = Globals::DBSize();
  // The tuple table is indexed from 1 through DBSize, both ends included.
  for (int32_t i = 1; i <= size; ++i) {
    if (rel[i] != r) continue;
    const std::string_view s = nameTab::numName(src[i]), t = nameTab::numName(trg[i]);
    // The relation is written as the caller spelled it. Source and target are written as their raw
    // name texts, with no quotes or escapes, which is what the warning above is about.
    std::fwrite(relation.data(), 1, relation.size(), out);
    std::fputc(' ', out);
    std::fwrite(s.data(), 1, s.size(), out);
    std::fputc(' ', out);
    std::fwrite(t.data(), 1, t.size(), out);
    std::fputc('\n', out);
  }
  fileControl::closeFile(stream, file);
}
}  // namespace KalcModule
