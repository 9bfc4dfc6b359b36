// tests/fuzz/ota/fuzz_ota.cpp: the older TA reader on any bytes; what it read, written by the
// older TA writer and read again by the same reader, is the same set of tuples.
#include <cstdio>

#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factfiles/otaoutput.h"
#include "factfiles/otaparse.h"
#include "harness.h"

namespace {
bool read(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) fuzz::fail("ota", "cannot open " + path);
  bool ended = false;
  try {
    oldTAParse::Parse(path, f, Facts::insertDB);
  } catch (const Globals::FatalError&) {
    ended = true;
  }
  std::fclose(f);
  return !ended;
}

// What the oputta command writes, section by section.
void write(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) fuzz::fail("ota", "cannot create " + path);
  oldTAOutput::putFactBase(f);
  if (std::fclose(f) != 0) fuzz::fail("ota", "cannot write " + path);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::freshState();
  if (!read(fuzz::scratchFile("in.ta", data, size))) return 0;
  const auto first = fuzz::tupleSet();
  if (fuzz::anyReservedName(first) || fuzz::anyCutByQuotedForm(first) || fuzz::anyTAKeyword(first))
    return 0;
  const std::string copy = fuzz::scratchPath("copy.ta");
  write(copy);
  fuzz::freshState();
  if (!read(copy)) fuzz::fail("ota", "reading back what the writer wrote stopped the program");
  fuzz::expectSame("ota", first, fuzz::tupleSet());
  return 0;
}
