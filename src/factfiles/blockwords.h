// factfiles/blockwords.h: module BlockWords, the lexical classes of the fact-base scanner and the
// reading thread's analysis of a block: the list of words the scanner's fast path would take.
//
// The analysis is a pure function of a block's bytes (the texts-seen table it works in is its own
// and holds nothing from one call to the next). It runs on the reading thread (ReadAhead), so it
// prints nothing, interns nothing and reserves memory only with Globals::reserveMapped.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "factbase/text.h"
#include "factfiles/readahead.h"
#include "factfiles/tascan.h"

namespace BlockWords {
// The class of a byte.
enum : uint8_t {
  white = 0,
  endOfLine = 1,
  oneChar = 2,  // = ( ) { }: a token of its own
  wordChar = 3,
  quote = 5,
  sentinelClass = 6
};

inline constexpr std::array<uint8_t, 256> byteClass = [] {
  std::array<uint8_t, 256> c{};
  for (auto& b : c) b = wordChar;
  c[' '] = c['\t'] = c['\r'] = white;
  c['\n'] = c['\f'] = endOfLine;
  for (unsigned char b : {'=', '(', ')', '{', '}'}) c[b] = oneChar;
  c['"'] = c['\''] = quote;
  c[TAScan::sentinel] = sentinelClass;
  return c;
}();

// Bytes that continue an unquoted word run: a word character but the backslash and byte 0 (so
// a name cut by a zero byte is noticed without searching every token).
inline constexpr std::array<bool, 256> wordRun = [] {
  std::array<bool, 256> r{};
  for (int b = 0; b < 256; ++b) r[b] = byteClass[b] == wordChar && b != '\\' && b != 0;
  return r;
}();

// Whether the word from buf[p] up to end (the first byte after p that does not continue a word
// run) is whole in the block and named from the bytes as they stand: it does not begin with a
// zero byte, is ended by neither a backslash, a zero byte nor the block's end, and is shorter
// than a long string.
inline bool wholeWord(const unsigned char* buf, int32_t p, int32_t end) {
  const unsigned char t = buf[end];
  return buf[p] != 0 && t != '\\' && t != 0 && t != TAScan::sentinel &&
         end - p < TAScan::maxLengthBeforeRope;
}

// Texts the scanner or a parser must recognise by kind as soon as they are scanned: the end,
// INCLUDE and its colon, and for the TA reader the section words and "$INSTANCE" (whose target
// takes a prefix). Tested by length first: most tokens leave after one comparison.
inline bool namedAtOnce(std::string_view text) {
  switch (text.size()) {
    case 1:
      return text[0] == ':';
    case 4:
      return text == "FACT";
    case 6:
      return text == "SCHEME";
    case 7:
      return text == "INCLUDE";
    case 9:
      return text == "$INSTANCE";
    case 11:
      return text == Text::eofText;
    default:
      return false;
  }
}

// The analysis of buf[1 .. n] (a ReadAhead::Analyzer): puts the sentinel at n + 1 and fills
// words with the words wholeWord holds for, in order, each with the name table's hash
// (nameTab::paddedTextHash), its group (equal for two words of the block only when their texts
// are equal), its gap from the word listed before it, and a mark when namedAtOnce holds for it.
// Returns the number of groups. Where a word begins depends on what came before (a quoted
// string, a comment, the previous block); a listed word only says what the bytes from its
// start are, so the scanner uses it only when it stands at that start. After a quote, and from
// a "//" on, the rest of the line is left out: whether the quote opens or closes a string is
// not known here. buf must have ReadAhead::padding bytes after n + 1.
int32_t analyze(unsigned char* buf, int32_t n, std::vector<ReadAhead::Word>& words);
}  // namespace BlockWords
