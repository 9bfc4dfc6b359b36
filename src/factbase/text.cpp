// factbase/text.cpp: padding and word lists.
#include "factbase/text.h"

namespace Text {
std::string padRight(std::string_view s, size_t width) {
  std::string r(s);
  // A string as long as width or longer comes back whole; it is never cut.
  if (r.size() < width) r.append(width - r.size(), ' ');
  return r;
}

std::string progressLine(int32_t count, std::string_view first, std::string_view second) {
  std::string number = std::to_string(count);
  // Counts below 100 get leading blanks, so 7 becomes "  7"; 1000 keeps all four digits.
  if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
  return number + " " + padRight(first, 25) + " " + std::string(second) + "\n";
}

bool isOneOf(std::string_view w, std::initializer_list<const char*> words) {
  // Compares text, not pointers.
  for (const char* x : words)
    if (w == x) return true;
  return false;
}
}  // namespace Text
