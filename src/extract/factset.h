// extract/factset.h: module factSet, the facts of every translation unit merged into one fact
// base, its entities named by the rules of extract.h, and written as RSF or TA.
#pragma once
#include <cstdint>
#include <string>

#include "extract/extract.h"

namespace factSet {
struct Counts {
  int32_t entities = 0;  // entities with an $INSTANCE tuple
  int64_t tuples = 0;    // tuples written, attributes not counted
};

// Forgets everything merged so far; root is the tree's root (absolute, normalized), named
// rootName in the fact base (the root folder's own name when empty).
void start(const std::string& root, const std::string& rootName, bool noSystem);
// Adds what one unit gave (call with a lock held when units end on several threads). An
// entity seen several times keeps what its definition says, else its first declaration in
// path and line order, so the result does not depend on the order of the units.
void add(const extract::UnitFacts& unit);
// The whole fact base, names unique, tuples sorted: $INSTANCE, contain, then include, calls,
// uses, references, inherits. ta adds the FACT ATTRIBUTE section.
std::string render(bool ta, Counts& counts);
}  // namespace factSet
