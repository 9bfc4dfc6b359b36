// tests/fuzz/rsf/fuzz_rsf.cpp: the RSF reader on any bytes; what it read, written by putdb and
// read again, is the same tuple table in the same order.
#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factfiles/taoutput.h"
#include "factfiles/taparse.h"
#include "harness.h"

namespace {
bool read(const std::string& path) {
  try {
    TAParse::ParseRSF(path, Facts::insertDB);
  } catch (const Globals::FatalError&) {
    return false;  // a store is full: ended as promised, nothing to compare
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::freshState();
  if (!read(fuzz::scratchFile("in.rsf", data, size))) return 0;
  const auto first = fuzz::tuples();
  if (fuzz::anyReservedName(first)) return 0;
  const std::string copy = fuzz::scratchPath("copy.rsf");
  if (!TAOutput::outputRSF(copy)) fuzz::fail("rsf", "putdb could not write " + copy);
  fuzz::freshState();
  if (!read(copy)) fuzz::fail("rsf", "reading back what putdb wrote stopped the program");
  fuzz::expectSame("rsf", first, fuzz::tuples());
  return 0;
}
