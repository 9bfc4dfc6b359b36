// factbase/prefixes.cpp: reserved name forms.
#include "factbase/prefixes.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace Prefixes {
namespace {
// A name holds at most 255 characters. Cutting a longer edge name would give the edges of
// different tuples one name, and tails and heads would then join tuples that do not belong
// together; so it keeps its first 236 characters, "~", 16 hexadecimal digits of a hash of the
// whole text and the closing "_]": still an edge name, and the same tuple always gets it.
std::string shortenedEdge(const std::string& edge) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a: fixed, so names agree from run to run
  for (const unsigned char c : edge) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(h));
  return edge.substr(0, 236) + "~" + digits + edgeSuffix;
}
}  // namespace

void init() {
  static bool started = false;
  if (started) return;
  started = true;
  nameTab::init();
}

NameNum edgeAsString(NameNum source, NameNum relation, NameNum target) {
  std::string s = edgePrefix;
  s += nameTab::numName(relation);
  s += edgeSeparator;
  s += nameTab::numName(source);
  s += edgeSeparator;
  s += nameTab::numName(target);
  s += edgeSuffix;
  if (s.size() > static_cast<size_t>(nameTab::maxNameLength)) s = shortenedEdge(s);
  return nameTab::nameNum(s);
}

NameNum prefixedName(std::string_view prefix, std::string_view text) {
  if (text.size() + prefix.size() > static_cast<size_t>(nameTab::maxNameLength)) {
    std::cerr << (prefix == schemePrefix ? "***Error: Scheme name too long: "
                                         : "***Error: Attribute name too long: ")
              << text << "\n";
    text = text.substr(0, text.size() > prefix.size() ? text.size() - prefix.size() : 0);
  }
  std::string name(prefix);
  name += text;
  return nameTab::nameNum(name);
}

NameNum prefixedName(std::string_view prefix, NameNum name) {
  return prefixedName(prefix, nameTab::numName(name));
}
}  // namespace Prefixes
