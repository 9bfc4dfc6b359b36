// extract/astwalk.h: module astWalk, one translation unit parsed by libclang and walked into
// facts. Any number of threads may run units at once, each with its own CXIndex.
#pragma once
#include <mutex>
#include <string>
#include <unordered_map>

#include "extract/extract.h"

namespace astWalk {
// What the units share: the root, the options, and which unit took each file of the tree (a
// file's facts come from the unit that saw it first, so a header is walked once).
struct Shared {
  std::string root;  // absolute, normalized, symbolic links resolved
  bool noSystem = false;
  bool macros = false;  // also macro definitions, and the functions that expand them
  std::mutex lock;
  std::unordered_map<std::string, int> owner;  // absolute path -> unit number
};

// Parses job with a parser index of the calling thread (a CXIndex, passed as void* so that this
// header needs no libclang) and puts what unit number unitNo gives into out. A unit that cannot
// be read or has errors sets out.failed and out.diagnostics; whatever clang recovered from it
// is still walked.
void unit(void* index, const extract::Job& job, int unitNo, Shared& shared,
          extract::UnitFacts& out);
}  // namespace astWalk
