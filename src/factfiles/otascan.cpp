// factfiles/otascan.cpp: module oldTAScan, the stack of older TA line scanners and INCLUDE.
#include "factfiles/otascan.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "factbase/paths.h"
#include "factbase/predef.h"
#include "factbase/ropepool.h"

namespace {
struct {
  // files[1 .. top]: the top-level file first, the innermost INCLUDE file last.
  std::array<std::unique_ptr<TAScanClass>, oldTAScan::maxFiles + 1> files;
  // resumeScans[k]: scans that move file k past its directive when the file it includes ends:
  // two (file name and colon are current and look-ahead), one when the colon was missing, so
  // that the token standing in its place is not lost.
  std::array<int32_t, oldTAScan::maxFiles + 1> resumeScans{};
  int32_t top = 0;
} state;

TAScanClass& innermost() { return *state.files[state.top]; }

void include() {
  innermost().RawScan();  // the file name is current
  std::string name(nameTab::numName(innermost().token().kind));
  if (const int32_t k = RopePool::ropeNumberOf(name)) name = RopePool::rope(k).text();
  const bool colon = innermost().nextToken().kind == Predef::taCOLON;
  if (!colon) std::cerr << "***Error: Missing colon ':' after: INCLUDE " << name << "\n";
  if (state.top == oldTAScan::maxFiles) {
    std::cerr << "***Error: Too many INCLUDE files nested\n";
    return;
  }
  // An absolute name is taken as it is: put after the working directory it could never open.
  const std::string path =
      Paths::fromRoot(name) ? name : Paths::join(Paths::workingDirectory(), name);
  auto file = std::make_unique<TAScanClass>();
  if (!file->Open(path)) {
    std::cerr << "***Error: Can't open TA file '" << path << "'\n";
    return;
  }
  state.resumeScans[state.top] = colon ? 2 : 1;
  state.files[++state.top] = std::move(file);
  innermost().RawScan();
  innermost().RawScan();
}
}  // namespace

namespace oldTAScan {
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  nameTab::init();
  Predef::init();
  RopePool::init();
}

void Start(std::FILE* stream, const std::string& fileName) {
  init();
  CloseAll();
  state.files[1] = std::make_unique<TAScanClass>();
  state.top = 1;
  innermost().Attach(stream, fileName);
  innermost().RawScan();
}

void Scan() {
  innermost().RawScan();
  // Each step consumes a token or closes a file, so this ends.
  for (;;) {
    const NameNum kind = innermost().token().kind;
    if (kind == Predef::taEOF && state.top > 1) {
      state.files[state.top--].reset();
      for (int32_t k = 1; k <= state.resumeScans[state.top]; ++k) innermost().RawScan();
    } else if (kind == Predef::taINCLUDE) {
      include();
    } else {
      return;
    }
  }
}

const TAScanClass::Token& token() { return innermost().token(); }
const TAScanClass::Token& nextToken() { return innermost().nextToken(); }
int32_t depth() { return state.top; }

void CloseAll() {
  for (; state.top > 0; --state.top) state.files[state.top].reset();
}
}  // namespace oldTAScan
