// factbase/text.cpp: padding and word lists.
#include "factbase/text.h"

namespace Text {
std::string padRight(std::string_view s, size_t width) {
  std::string r(s);
  if (r.size() < width) r.append(width - r.size(), ' ');
  return r;
}

bool isOneOf(std::string_view w, std::initializer_list<const char*> words) {
  for (const char* x : words)
    if (w == x) return true;
  return false;
}
}  // namespace Text
