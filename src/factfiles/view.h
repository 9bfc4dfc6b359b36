// factfiles/view.h: module View, the fact base as one self-contained HTML page: the contain tree
// in the headers of a dependency structure matrix whose cells the page lifts from the tuples of
// the chosen relations to the nodes the reader has opened. The file holds the data (the tree in
// pre-order, labels, types, the tuples as pairs of entity numbers) as JSON, and the page's
// script and style (factfiles/view/, embedded at build time); it asks nothing of any other
// address. Written through the output layer of TAOutput, so it replaces its file only once
// every byte is written.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "factbase/nametab.h"

namespace View {
void init();

struct Options {
  // The relations whose tuples the matrix counts; with allShown, every relation but contain,
  // $INSTANCE, the attribute relations ("@_...") and the scheme ("$_...").
  bool allShown = true;
  std::vector<NameNum> shown;
  // Relations whose tuples (P, C) put C under P when no contain tuple places C (defines puts a
  // function under its file); tried in table order once the contain tree is built.
  std::vector<NameNum> placing;
  // The one root shown (0: every root of contain); the rest goes to the outside group.
  NameNum root = 0;
};

struct Report {
  int32_t entities = 0;       // nodes of the page's tree, the outside group not counted
  int32_t tuples = 0;         // distinct tuples of the shown relations
  int32_t relations = 0;      // shown relations written
  int32_t outside = 0;        // entities under the outside group
  int32_t cycles = 0;         // contain tuples left out because they close a cycle
  int32_t secondParents = 0;  // entities with more than one parent
  bool noContain = false;     // no contain tuple, or none below the root
};

// Writes the page for opts into fileName. False when the file could not be opened or written
// (nothing is left then; the output layer has said why).
bool writeView(const std::string& fileName, const Options& opts, Report& report);

// A text as a JSON string that is safe inside an HTML script element: quotes, backslashes and
// control characters escaped, and "<", ">", "&", U+2028 and U+2029 as \u escapes, so no text can
// end the element or start markup; a byte that is not part of valid UTF-8 becomes U+FFFD.
std::string jsonString(std::string_view text);
}  // namespace View
