// factbase/prefixes.cpp: reserved name forms.
#include "factbase/prefixes.h"

#include <string>

namespace Prefixes {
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
  return nameTab::nameNum(s);
}
}  // namespace Prefixes
