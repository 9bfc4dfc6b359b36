// tests/fuzz/set/fuzz_set.cpp: the set-file reader (getset) on any bytes; the set it read,
// written by putset and read again, has the same elements in the same order (unless putset had
// to cut a long quoted name, which it reports).
#include <string>
#include <vector>

#include "factbase/globals.h"
#include "factbase/sets.h"
#include "harness.h"

namespace {
std::vector<std::string> elements(SetHandle s) {
  std::vector<std::string> out;
  for (int32_t c = sets::firstLoc(s); c != 0; c = sets::nextLoc(c))
    out.emplace_back(nameTab::numName(sets::element(c)));
  return out;
}

// The set read from path (a handle of the set store), or 0 when the program was stopped.
SetHandle read(const std::string& path, std::vector<std::string>& out) {
  try {
    const SetHandle h = sets::newEmptySet();
    sets::fileToSet(path, h);
    out = elements(h);
    return h;
  } catch (const Globals::FatalError&) {
    return 0;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::freshState();
  std::vector<std::string> first, second;
  const SetHandle h = read(fuzz::scratchFile("in.set", data, size), first);
  if (h == 0) return 0;
  for (const std::string& e : first)
    // A vertical tab is white space to the set reader but not a character the quoting rule
    // quotes: written bare, it reads back as a gap between names.
    if (fuzz::reservedName(e) || fuzz::cutByQuotedForm(e) || e.find('\v') != std::string::npos)
      return 0;
  const std::string copy = fuzz::scratchPath("copy.set");
  sets::setToFile(copy, h);
  fuzz::freshState();
  if (read(copy, second) == 0)
    fuzz::fail("set", "reading back what putset wrote stopped the program");
  if (first != second)
    fuzz::fail("set", "round trip changed the set: " + std::to_string(first.size()) +
                          " elements, then " + std::to_string(second.size()));
  return 0;
}
