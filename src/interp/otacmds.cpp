// interp/otacmds.cpp: the older TA commands ogetta, oaddta and oputta: their data files opened
// and closed through the data-file layer, the verbal lines, and the relation names and
// duplicates after a load.
#include <iostream>

#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factfiles/otaoutput.h"
#include "factfiles/otaparse.h"
#include "interp/filecmds.h"
#include "interp/filectl.h"
#include "interp/kalcmod_internal.h"
#include "relops/relops.h"

namespace KalcModule {
namespace {
// Closes a data file when the command leaves, a fatal error included.
struct DataFile {
  int stream;
  const std::string& name;
  ~DataFile() {
    if (stream >= 1) fileControl::closeFile(stream, name);
  }
  // Closes now; false when a write or the close failed (reported).
  bool close() {
    const bool ok = fileControl::closeFile(stream, name);
    stream = 0;
    return ok;
  }
};
}  // namespace

void oldgetta(const std::string& file, bool clearFirst) {
  if (Globals::verbal()) std::cout << "Inputting TA: " << file << "\n";
  const int32_t before = startLoad(clearFirst);
  {
    const DataFile in{fileControl::openForRead(file), file};
    if (in.stream >= 1) oldTAParse::Parse(file, fileControl::file(in.stream), Facts::insertDB);
  }
  if (Globals::verbal()) {
    std::cout << "Read " << Globals::DBSize() - before << " tuples into DB from TA file " << file
              << "\n";
    std::cout << "   DB size is " << Globals::DBSize() << "\n";
  }
  Facts::findRelationNames(before);
}

void oldputta(const std::string& file) {
  if (Globals::verbal()) std::cout << "Outputting TA: " << file << "\n";
  {
    DataFile out{fileControl::openForWrite(file), file};
    if (out.stream < 1) {
      std::cout << "Sorry, can't output file " << file << "\n";
      return;
    }
    std::FILE* f = fileControl::file(out.stream);
    oldTAOutput::putFactBase(f);
    if (!out.close()) return;
  }
  if (Globals::verbal())
    std::cout << "Wrote " << Globals::DBSize() << " tuples lines for TA into file " << file << "\n";
}

void olderTACommand(const std::string& word, const std::string& file) {
  if (word == "oputta") return oldputta(file);
  oldgetta(file, word == "ogetta");
  if (word == "ogetta") deleteDuplicateTuples(1);
}
}  // namespace KalcModule
