// factfiles/taparse.cpp: the RSF reader.
#include "factfiles/taparse.h"

#include <vector>

#include "factbase/globals.h"
#include "factbase/predef.h"
#include "factfiles/tascan.h"

namespace TAParse {
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  TAScan::init();
}

bool ParseRSF(const std::string& fileName, InsertProc insert) {
  init();
  TAScan::Reset();
  if (!TAScan::Open(fileName)) return false;
  // Tuples are collected in groups whose names are made together (deferred naming), in the
  // order of the file, as if each token were named when scanned. With verbal on, names and
  // tuples are made one at a time instead, so the growth reports keep the order of the file.
  TAScan::setDeferredNaming(!Globals::verbal());
  struct Triple {
    NameNum relation, source, target;
  };
  constexpr int32_t groupSize = 4096;
  std::vector<Triple> group(groupSize);
  int32_t inGroup = 0;
  auto storeGroup = [&]() {
    TAScan::resolveNames();
    for (int32_t i = 0; i < inGroup; ++i)
      insert(TAScan::resolvedName(group[i].source), TAScan::resolvedName(group[i].relation),
             TAScan::resolvedName(group[i].target));
    inGroup = 0;
    TAScan::dropNames();
  };
  const NameNum eof = Predef::taEOF;
  try {
    TAScan::RawScan();
    TAScan::Scan();
    for (;;) {
      if (TAScan::token().kind == eof) break;
      const NameNum relation = TAScan::token().kind;
      TAScan::Scan();
      if (TAScan::token().kind == eof) {
        storeGroup();
        TAScan::errorAt() << "]: EOF unexpected\n";
        break;
      }
      const NameNum source = TAScan::token().kind;
      TAScan::Scan();
      if (TAScan::token().kind == eof) {
        storeGroup();
        TAScan::errorAt() << "]: Header or EOF unexpected\n";
        break;
      }
      const NameNum target = TAScan::token().kind;
      TAScan::Scan();  // the next relation becomes current before the tuple is stored
      group[inGroup++] = {relation, source, target};
      if (inGroup == groupSize) storeGroup();
    }
    storeGroup();
  } catch (const Globals::FatalError&) {
    // The tuples completed before the fault stay, as they would one by one.
    storeGroup();
    TAScan::Close();
    throw;
  }
  TAScan::Close();
  return true;
}
}  // namespace TAParse
