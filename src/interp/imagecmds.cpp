// interp/imagecmds.cpp: the commands puttac and gettac, which write and read the compressed image
// of the fact base: the operand, the verbal and timing lines, the file-control layer, messages.
#include <cerrno>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/nametab.h"
#include "factbase/safefile.h"
#include "factbase/sets.h"
#include "factfiles/image.h"
#include "interp/filecmds.h"
#include "interp/filectl.h"
#include "interp/kalcmod_internal.h"
#include "relops/relops.h"

namespace KalcModule {
namespace {
// The sets in use hold name numbers of the names being replaced. They keep their elements by
// text: taken before the image is read, interned again after it (relNames is rebuilt instead).
struct SetTexts {
  SetHandle handle;
  std::vector<std::string> texts;  // in list order
};

std::vector<SetTexts> takeSetTexts() {
  std::vector<SetTexts> all;
  for (SetHandle h = 1; h <= sets::handleCapacity(); ++h) {
    if (!sets::inUse(h) || h == Facts::relNames()) continue;
    SetTexts s{h, {}};
    for (int32_t cell = sets::firstLoc(h); cell != 0; cell = sets::nextLoc(cell))
      s.texts.emplace_back(nameTab::numName(sets::element(cell)));
    all.push_back(std::move(s));
  }
  return all;
}

void restoreSetTexts(const std::vector<SetTexts>& all) {
  for (const SetTexts& s : all) {
    size_t i = 0;
    for (int32_t cell = sets::firstLoc(s.handle); cell != 0; cell = sets::nextLoc(cell))
      sets::replaceElement(cell, nameTab::nameNum(s.texts[i++]));
  }
}

void putSeconds(const char* what, double seconds) {
  std::cout << "   Time for gettac to " << what << " data: " << std::fixed << std::setprecision(1)
            << seconds << "\n";
  std::cout.unsetf(std::ios::floatfield);
  std::cout << std::setprecision(6);
}
}  // namespace

void puttac(const std::string& file) {
  if (Globals::verbal()) std::cout << "Outputting TAC (TA Compressed) File: " << file << "\n";
  switch (Image::writeTAC(file)) {
    case Image::TACWrite::openFailed: {
      const int why = errno;
      std::cerr << "***Error: Can't open file '" << file << "' in 'puttac'\n"
                << safeFile::reasonLine(why);
      return;
    }
    case Image::TACWrite::writeFailed:
      std::cerr << "***Error: Write fails for file '" << file << "' in 'puttac'\n";
      return;
    case Image::TACWrite::written:
      break;
  }
  if (Globals::verbal())
    std::cout << "Wrote " << Globals::DBSize() << " tuples and " << nameTab::nameCount()
              << " names into file " << file << "\n";
}

void gettac(const std::string& file) {
  if (Globals::verbal()) std::cout << "Inputting (compressed): " << file << "\n";
  const int stream = fileControl::openForRead(file);
  if (stream < 1) return;
  std::vector<SetTexts> kept = takeSetTexts();
  Image::TACRead result;
  const bool ok = Image::readTAC(fileControl::file(stream), result);
  fileControl::closeFile(stream, file);
  if (!ok) {
    std::cerr << result.message << "\n";
    return;
  }
  restoreSetTexts(kept);
  if (Globals::timing()) {
    putSeconds("read", result.readSeconds);
    putSeconds("hash", result.hashSeconds);
  }
  if (Globals::verbal())
    std::cout << "Read " << Globals::DBSize() << " tuples and " << nameTab::nameCount()
              << " names from file " << file << "\n";
}
}  // namespace KalcModule
