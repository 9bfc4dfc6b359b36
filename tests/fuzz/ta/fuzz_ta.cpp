// tests/fuzz/ta/fuzz_ta.cpp: the TA reader on any bytes; what it read, written by putta and read
// again, is the same set of tuples (putta groups them by section; getta drops duplicates).
#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factfiles/taoutput.h"
#include "factfiles/taparse.h"
#include "harness.h"

namespace {
bool read(const std::string& path) {
  try {
    TAParse::ParseTA(path, Facts::insertDB);
  } catch (const Globals::FatalError&) {
    return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::freshState();
  if (!read(fuzz::scratchFile("in.ta", data, size))) return 0;
  const auto first = fuzz::tupleSet();
  if (fuzz::anyReservedName(first)) return 0;
  const std::string copy = fuzz::scratchPath("copy.ta");
  if (!TAOutput::outputTA(copy)) fuzz::fail("ta", "putta could not write " + copy);
  fuzz::freshState();
  if (!read(copy)) fuzz::fail("ta", "reading back what putta wrote stopped the program");
  fuzz::expectSame("ta", first, fuzz::tupleSet());
  return 0;
}
