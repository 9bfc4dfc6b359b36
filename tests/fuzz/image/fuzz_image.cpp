// tests/fuzz/image/fuzz_image.cpp: the image reader (gettac) on any bytes; an image it accepts,
// written again by puttac and read back, gives the same tuple table in the same order.
#include <cstdio>

#include "factbase/globals.h"
#include "factfiles/image.h"
#include "harness.h"

namespace {
// Whether the image in path was accepted (false also when the program was stopped).
bool read(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) fuzz::fail("image", "cannot open " + path);
  bool accepted = false;
  try {
    Image::TACRead result;
    accepted = Image::readTAC(f, result);
  } catch (const Globals::FatalError&) {
    accepted = false;
  }
  std::fclose(f);
  return accepted;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::freshState();
  if (!read(fuzz::scratchFile("in.tac", data, size))) return 0;
  const auto first = fuzz::tuples();
  if (fuzz::anyReservedName(first)) return 0;
  const std::string copy = fuzz::scratchPath("copy.tac");
  if (Image::writeTAC(copy) != Image::TACWrite::written)
    fuzz::fail("image", "puttac could not write " + copy);
  fuzz::freshState();
  if (!read(copy)) fuzz::fail("image", "gettac refused what puttac wrote");
  fuzz::expectSame("image", first, fuzz::tuples());
  return 0;
}
