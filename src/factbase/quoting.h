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

// needsQuote as a table, for the writers that test every character of every name.
inline constexpr struct QuoteTable {
  bool at[256] = {};
  constexpr QuoteTable() {
    for (int c = 0; c < 256; ++c) at[c] = needsQuote(static_cast<unsigned char>(c));
  }
} quoteTable{};

// Whether a name is written in double quotes: when it is empty, holds one of the 16 characters,
// or begins with "//" (bare, it would read back as a comment).
inline bool needsQuotes(std::string_view text) {
  if (text.empty()) return true;
  if (text.size() >= 2 && text[0] == '/' && text[1] == '/') return true;
  for (const char c : text)
    if (quoteTable.at[static_cast<unsigned char>(c)]) return true;
  return false;
}

// Appends a name as the fact-base writers write it: in double quotes with the eight escapes
// when needsQuotes, else as it is.
inline void appendName(std::string& out, std::string_view text) {
  if (!needsQuotes(text)) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    const char letter = escapeLetter(static_cast<unsigned char>(c));
    if (letter != 0) {
      out += '\\';
      out += letter;
    } else {
      out += c;
    }
  }
  out += '"';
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
