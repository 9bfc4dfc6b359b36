// Helpers shared by the scanner and RSF tests.
#include "scan_helpers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "factbase/globals.h"
#include "factbase/predef.h"
#include "factbase/ropepool.h"
#include "factfiles/tascan.h"
#include "interp/kalcmod.h"
#include "interp/kalcmod_internal.h"

namespace scantest {
void freshFactBase() {
  // init comes first, then resetAll clears the fact base and TAScan::Reset clears the scanner's
  // state for the next file.
  KalcModule::init();
  KalcModule::resetAll();
  TAScan::Reset();
}

void loadQuietly(bool verbal, const std::function<void()>& load) {
  // Verbal mode is on only for this load and is set back to false afterwards; all output of the
  // load is captured and discarded.
  Globals::setVerbal(verbal);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  load();
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  Globals::setVerbal(false);
}

std::string textOf(NameNum n) {
  const std::string_view s = nameTab::numName(n);
  // A nonzero rope number means the name is a long string, so its stored text is returned instead
  // of the "$STR_" name.
  if (const int32_t k = RopePool::ropeNumberOf(s)) return std::string(RopePool::rope(k).text());
  return std::string(s);
}

std::vector<Tok> scanFile(const std::string& path, std::string* messages) {
  KalcModule::init();
  if (messages != nullptr) testing::internal::CaptureStderr();
  std::vector<Tok> out;
  TAScan::Reset();
  // RawScan runs once after Open and before the first Scan. Each token's kind is a name number,
  // turned back into text with its line. If the file cannot be opened, the list is empty.
  if (TAScan::Open(path)) {
    TAScan::RawScan();
    for (;;) {
      TAScan::Scan();
      const TAScan::Token& t = TAScan::token();
      if (t.kind == Predef::taEOF) break;
      out.push_back({textOf(t.kind), t.line});
    }
    TAScan::Close();
  }
  if (messages != nullptr) *messages = testing::internal::GetCapturedStderr();
  return out;
}

namespace {
// Classes: 0 is a blank, 1 is a line end, 2 is single-byte punctuation, 5 is a quote and 3 is a
// word byte. The b != 0 test is needed because strchr finds the string's terminating NUL when
// asked for byte 0.
int classOf(int b) {
  if (b == ' ' || b == '\t' || b == '\r') return 0;
  if (b == '\n' || b == '\f') return 1;
  if (std::strchr("=(){}", b) != nullptr && b != 0) return 2;
  if (b == '"' || b == '\'') return 5;
  return 3;
}

int escaped(int c) {
  switch (c) {
    case '"':
      return '"';
    case '\'':
      return '\'';
    case '\\':
      return '\\';
    case 'b':
      return 8;
    case 'd':
      return 127;
    case 'e':
      return 27;
    case 'f':
      return 12;
    case 'n':
      return 10;
    case 'r':
      return 13;
    case 't':
      return 9;
    default:
      // Any other letter gives -1, which the reference counts as one message and replaces with
      // '?'.
      return -1;
  }
}
}  // namespace

RefScan referenceScan(const std::string& s) {
  RefScan r;
  size_t i = 0;
  int32_t line = 1;
  // Gives -1 past the end of the text, so every lookahead can test for the end in the same way.
  auto at = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : -1; };
  // A token is cut at its first NUL byte, with one message for the cut.
  auto finish = [&](std::string text, int32_t start) {
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) {
      text.resize(zero);
      ++r.messages;
    }
    r.tokens.push_back({text, start});
  };
  for (;;) {
    const int b = at(i);
    if (b < 0) break;
    const int c = classOf(b);
    if (c == 0) {
      ++i;
    } else if (c == 1) {
      ++i;
      ++line;
    } else if (c == 2) {
      r.tokens.push_back(
          {b == '(' ? "$$ LEFT PAREN WITHOUT QUOTES" : std::string(1, char(b)), line});
      ++i;
    } else if (c == 5) {
      // A quoted token takes the line where it starts; only the same quote byte closes it, so
      // 'a"b' keeps its inner double quote.
      const int32_t start = line;
      std::string text;
      ++i;
      for (;;) {
        const int x = at(i);
        if (x < 0) {
          ++r.messages;  // unclosed quote at the end
          break;
        }
        if (x == b) {
          ++i;
          break;
        }
        if (x == '\n') {
          ++r.messages;  // missing final quotation mark; the line feed stays
          break;
        }
        if (x != '\\') {
          text += char(x);
          ++i;
          continue;
        }
        const int y = at(i + 1);
        if (y < 0) {
          ++r.messages;
          i += 1;
          break;
        }
        i += 2;
        if (escaped(y) >= 0) {
          text += char(escaped(y));
        } else if (y == '\n' || y == '\f') {
          ++line;
        } else if (y == '\r' && at(i) == '\n') {
          ++line;
          ++i;
        } else {
          text += '?';
          ++r.messages;
        }
      }
      finish(text, start);
    } else if (b == '/' && at(i + 1) == '/') {
      i += 2;
      while (at(i) >= 0 && at(i) != '\n' && at(i) != '\f') ++i;
      if (at(i) >= 0) {
        ++i;
        ++line;
      }
    } else {
      const int32_t start = line;
      std::string text(1, char(b));
      ++i;
      for (;;) {
        const int x = at(i);
        if (x < 0) break;
        if (x == '\\') {
          const int y = at(i + 1);
          if (y < 0) {
            ++r.messages;
            ++i;
            break;
          }
          if (y == '\n' || y == '\f') {
            ++line;
            i += 2;
            continue;
          }
          if (y == '\r' && at(i + 2) == '\n') {
            ++line;
            i += 3;
            continue;
          }
          ++r.messages;  // the backslash is dropped, the byte after it examined as usual
          ++i;
          continue;
        }
        // A word ends at any byte of another class, including a quote, so a"b gives the word a
        // followed by a quoted token.
        if (classOf(x) != 3) break;
        text += char(x);
        ++i;
      }
      finish(text, start);
    }
  }
  return r;
}

std::string randomLexicalText(std::mt19937& gen, size_t bytes) {
  auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
  auto wordChar = [&]() -> char {
    static const char plain[] = "abcxyz_/.-#$@:0129";
    // 18 of 24 picks are plain bytes, then bytes from 128 to 255, a backslash, byte 1 or ';'.
    const int k = pick(24);
    if (k < 18) return plain[k];
    if (k < 21) return static_cast<char>(128 + pick(128));
    if (k < 22) return '\\';
    if (k < 23) return 1;
    return ';';
  };
  std::string s;
  while (s.size() < bytes) {
    switch (pick(16)) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4: {
        // Words usually have 1 to 12 characters; one in 50 has up to 300, which gives long tokens.
        const int n = 1 + pick(pick(50) == 0 ? 300 : 12);
        for (int k = 0; k < n; ++k) s += wordChar();
        break;
      }
      case 5:
      case 6:
        s += ' ';
        break;
      case 7:
        s += "\n";
        break;
      case 8:
        s += pick(4) == 0 ? "\r\n" : pick(3) == 0 ? "\f" : "\t";
        break;
      case 9:
        s += "=(){}"[pick(5)];
        break;
      case 10:
      case 11: {
        const char q = pick(2) ? '"' : '\'';
        s += q;
        for (int k = pick(10); k > 0; --k) {
          const int e = pick(10);
          if (e == 0)
            s += std::string("\\") + "\"'\\bdefnrtq\n"[pick(13)];
          else if (e == 1)
            s += q == '"' ? '\'' : '"';
          else
            s += wordChar();
        }
        // One quoted token in 20 is left unclosed.
        if (pick(20) != 0) s += q;
        break;
      }
      case 12:
        s += "//" + std::string(pick(20), 'c') + (pick(2) ? "\n" : "\f");
        break;
      case 13:
        s += "\\\n";
        break;
      case 14:
        // One time in four this is a NUL byte, otherwise a lone backslash.
        s += pick(4) == 0 ? std::string(1, '\0') : "\\";
        break;
      default:
        s += "a/x//y ";
        break;
    }
  }
  return s;
}
// Only these eight bytes get escapes. Blanks, single quotes and other control bytes are copied as
// they are inside the quotes.
std::string escapedInQuotes(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      case 27:
        out += "\\e";
        break;
      case 127:
        out += "\\d";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

std::string visible(const std::string& s) {
  std::string out;
  for (unsigned char c : s)
    if (c >= 32 && c < 127)
      out += static_cast<char>(c);
    else
      out += "\\x" + std::to_string(c);
  // Output longer than 80 characters is cut, with the original byte count given in parentheses.
  return out.size() > 80 ? out.substr(0, 80) + "...(" + std::to_string(s.size()) + ")" : out;
}

// googletest uses this to print a TextTuple in failure messages.
void PrintTo(const TextTuple& t, std::ostream* os) {
  *os << "(" << visible(t.rel) << " | " << visible(t.src) << " | " << visible(t.trg) << ")";
}

void damageFrom(std::string& text, size_t from, std::mt19937& gen, const std::string& nasty,
                uint32_t choices, const std::function<std::string()>& piece) {
  auto pick = [&](size_t n) { return static_cast<size_t>(gen() % n); };
  size_t at = from;
  // Makes 1 to 4 edits, starting at from and moving 0 to 39 bytes further each time. It stops once
  // the position passes the end of the text.
  for (size_t k = 1 + pick(4); k > 0 && at <= text.size(); --k, at += pick(40)) {
    // choices limits the kinds of edit; with 5, truncation is possible and ends all later edits
    // except inserts at the new end.
    switch (pick(choices)) {
      case 0:
        text.insert(at, 1, nasty[pick(nasty.size())]);
        break;
      case 1:
        text.insert(at, piece());
        break;
      case 2:
        // Erases from 0 to 19 bytes; erase stops at the end of the text.
        text.erase(at, pick(20));
        break;
      case 3:
        if (at < text.size()) text[at] = static_cast<char>(gen());
        break;
      default:
        text.resize(at);  // truncated
        break;
    }
  }
}
}  // namespace scantest
