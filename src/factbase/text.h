// factbase/text.h: module Text, the small text helpers every layer uses: padding columns,
// matching a word against a list, the progress step and the end-of-file token.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Text {
// The text of the token (and command-file line) that stands for the end of the input.
constexpr const char* eofText = "### EOF ###";
// Progress lines are written for every progressStep-th tuple an operation handles.
constexpr int32_t progressStep = 1000;
inline bool atProgressStep(int64_t count) { return count % progressStep == 0; }
// The progress line of an operation that makes tuples: the count so far (three places), the
// first name it shows padded to 25 places, the second name; with its line end.
std::string progressLine(int32_t count, std::string_view first, std::string_view second);

// s followed by blanks up to width characters (s itself when it is as long or longer).
std::string padRight(std::string_view s, size_t width);
// Whether w is one of words.
bool isOneOf(std::string_view w, std::initializer_list<const char*> words);
}  // namespace Text
