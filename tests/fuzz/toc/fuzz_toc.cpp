// tests/fuzz/toc/fuzz_toc.cpp: the table-of-contents reader (gettoc) on any bytes. When what it
// read is a plain tree (only "contain" tuples, each child under one parent, one root, no cycle,
// no name of the reserved forms and none equal to a word of the file's grammar), puttoc of it
// read back by gettoc gives the same tuples. A tree with types, labels, attributes or edges is
// not compared: the display writes an edge at both of its ends and shows the tree of one root
// only. A name such as ">" or "]" cannot come back either: quoted or not, the scanner gives the
// reader the same token as the grammar's word.
#include <map>
#include <set>

#include "display/gettoc.h"
#include "display/showtree.h"
#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/text.h"
#include "harness.h"

namespace {
bool read(const std::string& path) {
  try {
    TAParse::gettoc(path, Facts::insertDB);
  } catch (const Globals::FatalError&) {
    return false;
  }
  return true;
}

bool grammarWord(const std::string& name) {
  static const std::set<std::string> words = {"[", "]",  ">",  "{", "}", "=", "(",
                                              ")", "->", "<-", "@", ":", "|", Text::eofText};
  return words.contains(name);
}

bool plainTree(const std::vector<fuzz::Tuple>& ts) {
  if (ts.empty() || fuzz::anyReservedName(ts)) return false;
  for (const auto& [rel, src, trg] : ts)
    if (grammarWord(src) || grammarWord(trg)) return false;
  std::map<std::string, std::string> parent;
  std::set<std::string> names;
  for (const auto& [rel, src, trg] : ts) {
    if (rel != "contain" || src == trg || !parent.emplace(trg, src).second) return false;
    names.insert(src);
    names.insert(trg);
  }
  int roots = 0;
  for (const std::string& n : names) {
    if (!parent.contains(n)) {
      ++roots;
      continue;
    }
    // Walking up from n ends at the root within as many steps as there are names.
    std::string up = n;
    size_t steps = 0;
    while (parent.contains(up) && steps++ <= names.size()) up = parent[up];
    if (parent.contains(up)) return false;
  }
  return roots == 1;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::freshState();
  if (!read(fuzz::scratchFile("in.toc", data, size))) return 0;
  const auto first = fuzz::tupleSet();
  if (fuzz::tuples().size() != first.size() || !plainTree(first)) return 0;
  Facts::findRelationNames(0);
  const std::string copy = fuzz::scratchPath("copy.toc");
  KalcModule::showtoc(copy, 0, KalcModule::noLimit);
  fuzz::freshState();
  if (!read(copy)) fuzz::fail("toc", "reading back what puttoc wrote stopped the program");
  fuzz::expectSame("toc", first, fuzz::tupleSet());
  return 0;
}
