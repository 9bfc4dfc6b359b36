// factfiles/taparse.cpp: the RSF reader.
#include "factfiles/taparse.h"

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
  TAScan::RawScan();
  TAScan::Scan();
  const NameNum eof = Predef::taEOF;
  for (;;) {
    if (TAScan::token().kind == eof) break;
    const NameNum relation = TAScan::token().kind;
    TAScan::Scan();
    if (TAScan::token().kind == eof) {
      TAScan::errorAt() << "]: EOF unexpected\n";
      break;
    }
    const NameNum source = TAScan::token().kind;
    TAScan::Scan();
    if (TAScan::token().kind == eof) {
      TAScan::errorAt() << "]: Header or EOF unexpected\n";
      break;
    }
    const NameNum target = TAScan::token().kind;
    TAScan::Scan();  // the next relation becomes current before the tuple is stored
    insert(source, relation, target);
  }
  TAScan::Close();
  return true;
}
}  // namespace TAParse
