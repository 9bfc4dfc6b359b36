// factbase/numtext.h: which texts read as numbers, and the text of a computed number.
#pragma once
#include <string>
#include <string_view>

namespace numText {
// A number literal: optional leading blanks, optional sign, digits with an optional point (at
// least one digit), optional exponent; nothing after it. Sets value when it is one.
bool isNumber(std::string_view text, double* value = nullptr);
// The same without point and exponent; the value must fit in 64 bits.
bool isInteger(std::string_view text, long long* value = nullptr);
// Fixed notation with up to 6 decimals for 0 and magnitudes in [0.001, 1e6), else one digit,
// up to 6 decimals and "e" with the exponent; trailing zeros dropped. Non-finite values give
// "inf", "-inf" or "nan".
std::string realText(double value);
}  // namespace numText
