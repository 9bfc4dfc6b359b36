// interp/cmdline.cpp: collecting logical lines from a command source and splitting them into
// tokens, with script parameters substituted.
#include <iostream>

#include "factbase/globals.h"
#include "interp/filemgr.h"
#include "interp/kalcmod_internal.h"
#include "runtime/params.h"

namespace {
// Whether c is one of the characters of set (never true for the zero byte).
bool oneOf(std::string_view set, char c) { return c != '\0' && set.find(c) != set.npos; }

// Only "=" follows these to make a two-character token. ':' and '~' are not one-character
// operators, so a ':' or '~' with no '=' after it starts a word token: ":ab" scans as the single
// token ":ab".
const std::string_view twoCharStarts = "=~<>:";  // followed by "=": ==, ~=, <=, >=, :=
const std::string_view oneCharOperators = "=+-*/^()<>#&,{}";
// These characters end a word token. ':' and '~' are among them, so "x:=y" scans as "x", ":=",
// "y". '$' and '.' are not, so "$12" and "a.b" each stay one token.
const std::string_view wordEnders = ":=+-*/^~()<>#&,{}";
}  // namespace

namespace KalcModule {
// The backslash is still part of the piece when the 256 limit is checked, so it counts. With 200
// characters collected, a 56-character piece is refused. The 200 characters already collected are
// then returned without it.
std::string collectCommandLine(int source) {
  std::string collected;
  for (;;) {
    std::string piece;
    if (source == interactiveStream) {
      std::cout << ">> " << std::flush;
      if (!std::getline(std::cin, piece)) {
        std::cerr << "***End-of-file on interactive input stream\n";
        Globals::stop(255);
      }
    } else {
      piece = fileMgr::Get(source);
    }
    // This is decided before the backslash is removed, so a piece consisting of a lone "\" still
    // continues the line, adding nothing to it.
    const bool continued = !piece.empty() && piece.back() == '\\';
    if (piece.size() + collected.size() >= 256) {
      std::cerr << "***ERROR: Kalc can't handle long statement: " << collected << " ... \n";
      return collected;
    }
    if (continued) piece.pop_back();
    collected += piece;
    if (!continued) return collected;
  }
}

// Tokens are stored from index 1 (tokens[++n]), and the count is returned. A "#!" first line gives
// 0 tokens. A '%' or "//" where a token would start ends the line. When capacity is reached, the
// capacity tokens already found are kept and the rest of the line is dropped.
int32_t scanCommandLine(const std::string& line, TokenArray& tokens, int32_t capacity,
                        bool resolve) {
  int32_t n = 0;
  if (line.size() > 1 && line[0] == '#' && line[1] == '!') return 0;
  const size_t len = line.size();
  size_t i = 0;
  for (;;) {
    while (i < len && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == len) break;
    const char ch = line[i];
    if (ch == '%') break;
    if (ch == '/' && i + 1 < len && line[i + 1] == '/') break;
    if (n == capacity) {
      std::cerr << "***Command is too long\n";
      break;
    }
    std::string tok(1, ch);
    ++i;
    if (oneOf(twoCharStarts, ch) && i < len && line[i] == '=') {
      tok += '=';
      ++i;
    } else if (oneOf(oneCharOperators, ch)) {
      // a one-character operator
    } else if (ch == '"' || ch == '\'') {
      // The token keeps both quotes. A backslash before either quote character is copied along
      // with it and does not close the string. An unclosed string gets its opening quote appended,
      // so later code still sees a quoted token: 'ab becomes 'ab'.
      bool closed = false;
      while (i < len) {
        const char c = line[i];
        if (c == '\\' && i + 1 < len && (line[i + 1] == '"' || line[i + 1] == '\'')) {
          tok += c;
          tok += line[i + 1];
          i += 2;
          continue;
        }
        tok += c;
        ++i;
        if (c == ch) {
          closed = true;
          break;
        }
      }
      if (!closed) {
        std::cerr << "***Error: Missing final quote on string: '" << tok << "'\n";
        tok += ch;
      }
    } else {
      while (i < len && line[i] != ' ' && line[i] != '\t' && !oneOf(wordEnders, line[i]))
        tok += line[i++];
      // Only word tokens are resolved; quoted strings and operators are never substituted.
      if (resolve) tok = resolveParam(tok);
    }
    tokens[++n] = std::move(tok);
  }
  return n;
}

// "$n" gives the parameter count, or "0" when no list is pushed. A resolved parameter comes back
// wrapped in double quotes, so it scans on as a string literal. Any token that is not a valid
// parameter reference is returned unchanged.
std::string resolveParam(const std::string& token) {
  if (token.empty() || token[0] != '$') return token;
  if (token == "$n") return params::noLists() ? "0" : std::to_string(params::listSize());
  const std::string_view r = std::string_view(token).substr(1);
  // "$9" and numbers starting with 1 to 8 qualify: "$1", "$12" and "$10" do. "$0", "$90" and "$"
  // do not, and are returned as words.
  const bool inRange = r == "9" || (!r.empty() && r[0] >= '1' && r[0] <= '8');
  if (!inRange) return token;
  long long k = 0;
  for (char c : r) {
    // The check comes before the multiply, so k stays below about ten million and cannot overflow.
    if (c < '0' || c > '9' || k > 1'000'000) return token;  // not a parameter number: a word
    k = k * 10 + (c - '0');
  }
  if (params::noLists()) {
    std::cerr << "***Error: No parameter for: " << token << "\n";
    return token;
  }
  // "$3" with a list of 2 parameters prints this error and returns "$3" itself.
  if (k > params::listSize()) {
    std::cerr << "***Error: Missing parameter for " << token << "\n";
    return token;
  }
  return "\"" + params::getParam(static_cast<int32_t>(k)) + "\"";
}
}  // namespace KalcModule
