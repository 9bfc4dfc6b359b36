// interp/filecmds.cpp: the file commands of the command module: they take the file name the
// command table evaluated, open and close the file where the data-file layer does it, print the
// verbal lines and record the relation names of what was loaded; the readers and writers of
// factfiles/ do the rest.
#include "interp/filecmds.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "factbase/busy.h"
#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/storage.h"
#include "factfiles/rsfold.h"
#include "factfiles/taoutput.h"
#include "factfiles/taparse.h"
#include "interp/filectl.h"

namespace KalcModule {
int32_t startLoad(bool clearFirst) {
  if (!clearFirst) return Globals::DBSize();
  Globals::clearTuples();
  return 0;
}

void getdb(const std::string& file, bool clearFirst) {
  const int32_t before = startLoad(clearFirst);
  if (Globals::verbal()) std::cout << "Inputting: " << file << "\n";
  // Room for the tuples a file of this size may hold (a tuple line takes some 16 bytes or more),
  // for as many new names, and for its characters, so that the tables grow without being
  // moved. Address space only: pages are added as the tables grow.
  std::error_code error;
  if (const auto bytes = std::filesystem::file_size(file, error); !error) {
    const auto most = static_cast<int64_t>(bytes / 16);
    Globals::reserveTuples(Globals::DBSize() + most);
    nameTab::reserveNames(nameTab::nameCount() + most);
    nameStorage::reserve(static_cast<int64_t>(bytes));
  }
  Busy::Scope busy((clearFirst ? "getdb " : "adddb ") + file);
  TAParse::ParseRSF(file, Facts::insertDB);
  if (Globals::verbal()) std::cout << "DB size is " << Globals::DBSize() << "\n";
  Facts::findRelationNames(before);
}

void putdb(const std::string& file) {
  if (Globals::verbal()) std::cout << "Outputting: " << file << "\n";
  Busy::Scope busy("putdb " + file);
  if (TAOutput::outputRSF(file) && Globals::verbal())
    std::cout << "Wrote " << Globals::DBSize() << " tuples into file " << file << "\n";
}

void relToFile(NameNum relation, const std::string& file) {
  Busy::Scope busy("relToFile " + file);
  TAOutput::relToFile(file, relation);
}

void appendRelToFile(const std::string& relation, const std::string& file) {
  std::cerr << "***Warning: appendRelToFile does not handle embedded special characters, such "
               "as blanks,  correctly\n";
  const int stream = fileControl::openForAppend(file);
  if (stream < 1) return;
  oldRSF::appendRelation(fileControl::file(stream), relation);
  fileControl::closeFile(stream, file);
}

void ogetdb(const std::string& file, bool clearFirst) {
  const int32_t before = startLoad(clearFirst);
  if (Globals::verbal()) std::cout << "Inputting: " << file << "\n";
  const int stream = fileControl::openForRead(file);
  if (stream < 1) return;
  const int32_t count = oldRSF::readTuples(fileControl::file(stream), file, Facts::insertDB);
  fileControl::closeFile(stream, file);
  if (Globals::verbal()) {
    std::cout << "Read " << count << " tuples into DB from file " << file << "\n";
    std::cout << "   DB size is " << Globals::DBSize() << "\n";
  }
  Facts::findRelationNames(before);
}

void oputdb(const std::string& file) {
  if (Globals::verbal()) std::cout << "Outputting: " << file << "\n";
  const int stream = fileControl::openForWrite(file);
  if (stream < 1) {
    std::cout << "Sorry, can't output file " << file << "\n";
    return;
  }
  oldRSF::writeTuples(fileControl::file(stream));
  if (fileControl::closeFile(stream, file) && Globals::verbal())
    std::cout << "Wrote " << Globals::DBSize() << " tuples into file " << file << "\n";
}
}  // namespace KalcModule
