// interp/tacmds.cpp: the TA commands of the command module: getta and addta read a TA file
// into the tuple table, putta writes the table as TA.
#include <iostream>

#include "factbase/busy.h"
#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factfiles/taoutput.h"
#include "factfiles/taparse.h"
#include "interp/filecmds.h"
#include "relops/relops.h"

namespace KalcModule {
void getta(const std::string& file, bool clearFirst) {
  if (Globals::verbal()) std::cout << "Inputting TA: " << file << "\n";
  const int32_t before = startLoad(clearFirst);
  {
    Busy::Scope busy((clearFirst ? "getta " : "addta ") + file);
    TAParse::ParseTA(file, Facts::insertDB);
  }
  if (Globals::verbal())
    std::cout << "Read " << Globals::DBSize() - before << " tuples into DB from TA file " << file
              << "\n"
              << "   DB size is " << Globals::DBSize() << "\n";
  Facts::findRelationNames(before);
  // A TA file states a fact once however often it is written; adding keeps what is there.
  if (clearFirst) deleteDuplicateTuples(1);
}

void putta(const std::string& file) {
  if (Globals::verbal()) std::cout << "Outputting TA: " << file << "\n";
  Busy::Scope busy("putta " + file);
  if (TAOutput::outputTA(file) && Globals::verbal())
    std::cout << "Wrote " << Globals::DBSize() << " tuples lines for TA into file " << file << "\n";
}

}  // namespace KalcModule
