// Helpers shared by the scanner and RSF tests: scratch files, scanning a file into token texts,
// and a slow, obvious tokenizer of the fact-base lexical rules to compare the scanner with.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "factbase/nametab.h"

namespace scantest {
// A scratch directory of this test process, made on first use.
inline std::string scratchDir() {
  static const std::string dir = [] {
    const auto d =
        std::filesystem::temp_directory_path() / ("kalc-unit-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d.string();
  }();
  return dir;
}

inline std::string writeFile(const std::string& name, const std::string& bytes) {
  const std::string path = scratchDir() + "/" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Forgets the fact base, the names and the long strings (as the command reset does) and
// re-interns the scanner's names, so a test that makes many names or long strings starts clean.
void freshFactBase();
// Runs load (a reader on a fresh fact base) with the verbal option as given, its messages
// captured and dropped; verbal is off again afterwards.
void loadQuietly(bool verbal, const std::function<void()>& load);

struct Tok {
  std::string text;
  int32_t line;
  bool operator==(const Tok&) const = default;
};

// A tuple as texts: what a reader stored, against what was written. Printed by gtest as
// (relation | source | target), with visible bytes.
struct TextTuple {
  std::string rel, src, trg;
  auto operator<=>(const TextTuple&) const = default;
};
void PrintTo(const TextTuple& t, std::ostream* os);

// The text a name stands for: a long string's own text for its "$STR_<k>" name.
std::string textOf(NameNum n);

// Every token of a file through TAScan (Reset, Open, RawScan, Scan until the end), with what
// the scan wrote on standard error.
std::vector<Tok> scanFile(const std::string& path, std::string* messages = nullptr);

// The lexical rules written out directly on a string: token texts (long ones in full, an
// unquoted "(" as the reserved name) and the lines where they start, and the number of
// messages the rules call for. Byte 26 is not handled (the input must not hold it).
struct RefScan {
  std::vector<Tok> tokens;
  int32_t messages = 0;
};
RefScan referenceScan(const std::string& s);

// Random input made of the pieces the rules care about: words with slashes and bytes above
// 127, quoted strings with every escape, comments, one-character tokens, backslashes in and
// after words, CR LF, LF and FF line ends, zero bytes and the odd long word. No byte 26.
std::string randomLexicalText(std::mt19937& gen, size_t bytes);
// s in double quotes with the eight two-character escapes (line feed, tab, form feed, CR, escape,
// delete, quote, backslash): the slow, obvious form of a quoted name.
std::string escapedInQuotes(const std::string& s);
// The damage of the readers' fuzz loops: 1 to 4 changes from position from on, each up to 40
// bytes after the one before, each by gen's pick of choices (5 or more): a byte of nasty
// inserted (0), the text piece() gives inserted (1), up to 20 bytes erased (2), a byte
// overwritten with a random one (3), or the text cut there (any other). Nothing before from
// changes.
void damageFrom(std::string& text, size_t from, std::mt19937& gen, const std::string& nasty,
                uint32_t choices, const std::function<std::string()>& piece);
// s for a failure message: control and non-ASCII bytes as "\x<code>", cut after 80 characters.
std::string visible(const std::string& s);
}  // namespace scantest
