// factbase/quoting.h: the quoted form of names, shared by the set printer, the long strings
// and the fact-base writers. A name is written in double quotes when it is empty or holds one of
// 16 characters; inside the quotes eight characters are written as a backslash and a letter.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace quoting {
// True for line feed, tab, form feed, carriage return, escape, delete, double quote, backslash,
// blank, apostrophe, ( ) { } = and the colon.
constexpr bool needsQuote(unsigned char c) {
  switch (c) {
    case '\n':
    case '\t':
    case '\f':
    case '\r':
    case 27:
    case 127:
    case '"':
    case '\\':
    case ' ':
    case '\'':
    case '(':
    case ')':
    case '{':
    case '}':
    case '=':
    case ':':
      return true;
    default:
      return false;
  }
}

// The letter written after a backslash for the eight escaped characters, 0 for any other.
constexpr char escapeLetter(unsigned char c) {
  switch (c) {
    case '\n':
      return 'n';
    case '\t':
      return 't';
    case '\f':
      return 'f';
    case '\r':
      return 'r';
    case 27:
      return 'e';
    case 127:
      return 'd';
    case '"':
      return '"';
    case '\\':
      return '\\';
    default:
      return 0;
  }
}

// The text as one word of a POSIX shell command line: in apostrophes, inside which no character
// is special to the shell, each apostrophe of the text written as '\'' (close,
// an escaped apostrophe, open again). Nothing the text holds can end the word or start a command.
inline std::string shellQuoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += '\'';
  return out;
}
}  // namespace quoting
