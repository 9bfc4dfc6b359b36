// factbase/numtext.cpp: number literals and the text of numbers.
#include "factbase/numtext.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Scans a number literal; returns false unless the whole text is one. pointOrExp tells whether
// it had a decimal point or an exponent; nonZero whether any mantissa digit is not 0.
bool scanNumber(std::string_view t, size_t& start, bool& pointOrExp, bool& nonZero) {
  // Leading blanks are skipped, and start is left on the sign or first digit, so callers can hand
  // strtod or strtoll the text without blanks.
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  start = i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  pointOrExp = false;
  nonZero = false;
  while (i < t.size() && isDigit(t[i])) nonZero |= t[i++] != '0', ++digits;
  if (i < t.size() && t[i] == '.') {
    pointOrExp = true;
    ++i;
    while (i < t.size() && isDigit(t[i])) nonZero |= t[i++] != '0', ++digits;
  }
  // digits counts the digits on both sides of the point, so ".5" and "5." pass while ".", "+" and
  // "-." fail.
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    pointOrExp = true;
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < t.size() && isDigit(t[i])) ++i, ++expDigits;
    // An exponent needs at least one digit: "1e" and "1e+" are rejected.
    if (expDigits == 0) return false;
  }
  // Anything after the literal, trailing blanks included, makes the whole text fail.
  return i == t.size();
}

// Zeros are stripped only after a point, so "100" keeps its zeros while "2.500000" becomes "2.5".
std::string stripZeros(std::string s) {
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}
}  // namespace

namespace numText {
bool isNumber(std::string_view text, double* value) {
  size_t start = 0;
  bool pointOrExp = false, nonZero = false;
  if (!scanNumber(text, start, pointOrExp, nonZero)) return false;
  // The copy gives strtod a null-terminated string, which a string_view does not promise.
  const std::string s(text.substr(start));
  errno = 0;
  const double v = std::strtod(s.c_str(), nullptr);
  if (!std::isfinite(v)) return false;                     // exponent far above the range
  // On underflow strtod gives 0 with ERANGE; nonZero keeps "0e-999" (value 0) accepted while
  // "1e-999" is rejected.
  if (v == 0 && nonZero && errno == ERANGE) return false;  // far below it
  if (value) *value = v;
  return true;
}

bool isInteger(std::string_view text, long long* value) {
  size_t start = 0;
  bool pointOrExp = false, nonZero = false;
  // A point or exponent rules out an integer, so "1.0" and "1e3" fail here though isNumber accepts
  // them.
  if (!scanNumber(text, start, pointOrExp, nonZero) || pointOrExp) return false;
  const std::string s(text.substr(start));
  errno = 0;
  const long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (errno == ERANGE) return false;
  if (value) *value = v;
  return true;
}

std::string realText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if (value == 0) return "0";
  char buf[64];
  const double mag = std::fabs(value);
  // For example, 1234.5 prints as "1234.500000" and is returned as "1234.5".
  if (mag >= 0.001 && mag < 1e6) {
    std::snprintf(buf, sizeof buf, "%.6f", value);
    std::string s = stripZeros(buf);
    return s == "-0" ? "0" : s;
  }
  // For example, 1234567 prints as "1.234567e+06", giving mantissa "1.234567" and exponent 6, so
  // "1.234567e6"; 2e-5 gives "2e-5".
  std::snprintf(buf, sizeof buf, "%.6e", value);
  const std::string all(buf);
  const size_t e = all.find('e');
  const std::string mantissa = stripZeros(all.substr(0, e));
  const int exponent = std::atoi(all.c_str() + e + 1);
  return mantissa + "e" + std::to_string(exponent);
}
}  // namespace numText
