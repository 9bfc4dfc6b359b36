// Unit tests of the fact-base scanner: character classes, escapes, tokens and their lines,
// long tokens, block boundaries, and INCLUDE depth.
#include "factfiles/tascan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "factbase/globals.h"
#include "factbase/predef.h"
#include "factbase/ropepool.h"
#include "interp/kalcmod.h"
#include "scan_helpers.h"

namespace {
using scantest::Tok;

// Expected class numbers: 0 for space, tab and CR; 1 for LF and FF, the line ends; 2 for the five
// one-byte tokens; 5 for both quotes; 6 for byte 26. Everything else is 3, a word byte, including
// zero, other controls, backslash, ':', '/' and bytes above 127.
TEST(TAScanTables, CharacterClasses) {
  KalcModule::init();
  struct Case {
    unsigned char byte;
    int32_t cls;
  };
  const Case cases[] = {
      {' ', 0}, {'\t', 0}, {'\r', 0}, {'\n', 1}, {'\f', 1}, {'=', 2}, {'(', 2}, {')', 2},  {'{', 2},
      {'}', 2}, {'"', 5},  {'\'', 5}, {26, 6},   {'a', 3},  {0, 3},   {1, 3},   {'\\', 3}, {':', 3},
      {'/', 3}, {'[', 3},  {27, 3},   {127, 3},  {128, 3},  {255, 3}, {11, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TAScan::char2CodeNo(c.byte), c.cls) << "byte " << int(c.byte);
  // Only the five one-byte tokens map to predefined names; any other byte gives 0.
  EXPECT_EQ(TAScan::specChar2num('('), Predef::taLeftParen) << "unquoted ( is its own name";
  EXPECT_EQ(TAScan::specChar2num(')'), Predef::taRightParen);
  EXPECT_EQ(TAScan::specChar2num('='), Predef::taEquals);
  EXPECT_EQ(TAScan::specChar2num('{'), Predef::taLeftBrace);
  EXPECT_EQ(TAScan::specChar2num('}'), Predef::taRightBrace);
  EXPECT_EQ(TAScan::specChar2num('a'), 0);
}

TEST(TAScanTables, Escapes) {
  struct Case {
    unsigned char after;
    int32_t value;
  };
  // Ten letters give their character. LF and FF give -2, which matches a quoted string continued
  // over a line break in the token cases. Any other byte, CR and blank among them, gives -1.
  const Case cases[] = {{'"', '"'}, {'\'', '\''}, {'\\', '\\'}, {'b', 8},  {'d', 127},
                        {'e', 27},  {'f', 12},    {'n', 10},    {'r', 13}, {'t', 9},
                        {'\n', -2}, {'\f', -2},   {'a', -1},    {'x', -1}, {'0', -1},
                        {'N', -1},  {'\r', -1},   {' ', -1},    {200, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(TAScan::escapeValue(c.after), c.value) << "backslash " << int(c.after);
}

struct ScanCase {
  const char* what;
  std::string input;
  std::vector<Tok> want;
  std::string messages;  // with F standing for the file's path
};

// Each case gets its own file case<n>.rsf, so the path in its messages is that file's.
void runCases(const std::vector<ScanCase>& cases) {
  int n = 0;
  for (const ScanCase& c : cases) {
    const std::string path = scantest::writeFile("case" + std::to_string(++n) + ".rsf", c.input);
    std::string messages;
    EXPECT_EQ(scantest::scanFile(path, &messages), c.want) << c.what;
    std::string want = c.messages;
    // Replaces only the F after '[', so "[F:3]" becomes "[<path>:3]". The loop repeats for every
    // message in the case.
    for (size_t at; (at = want.find("[F:")) != std::string::npos;) want.replace(at + 1, 1, path);
    EXPECT_EQ(messages, want) << c.what;
  }
}

TEST(TAScanTokens, WordsQuotesAndComments) {
  // The reserved name an unquoted "(" scans as; a quoted "(" keeps its own text.
  const std::string lp = "$$ LEFT PAREN WITHOUT QUOTES";
  // Errors do not stop the scan: each message is printed and the tokens after it are still
  // expected. Only a word beginning "//" starts a comment, which runs to LF or FF.
  runCases({
      {"empty file", "", {}, ""},
      {"no final line break", "a b", {{"a", 1}, {"b", 1}}, ""},
      {"six tokens on a line",
       "R a b S c d\n",
       {{"R", 1}, {"a", 1}, {"b", 1}, {"S", 1}, {"c", 1}, {"d", 1}},
       ""},
      {"comment lines count", "// one\n// two\n//\n// four\nx\n", {{"x", 5}}, ""},
      {"only a word beginning // is a comment", "a/x//y //y z\nw", {{"a/x//y", 1}, {"w", 2}}, ""},
      {"comment ended by form feed", "//c\fx", {{"x", 2}}, ""},
      {"one-character tokens",
       "f(x)={}",
       {{"f", 1}, {lp, 1}, {"x", 1}, {")", 1}, {"=", 1}, {"{", 1}, {"}", 1}},
       ""},
      {"quoted ( is the name (", "\"(\" '='", {{"(", 1}, {"=", 1}}, ""},
      {"quotes of either kind give the same text",
       "\"a b\" 'a b' \"it's\" 'say \"hi\"'",
       {{"a b", 1}, {"a b", 1}, {"it's", 1}, {"say \"hi\"", 1}},
       ""},
      {"every escape",
       "\"\\\"\\'\\\\\\b\\d\\e\\f\\n\\r\\t\"",
       {{"\"'\\\b\x7f\x1b\f\n\r\t", 1}},
       ""},
      {"empty quoted string", "\"\" ''", {{"", 1}, {"", 1}}, ""},
      {"unknown escape",
       "x \"a\\qb\"\n",
       {{"x", 1}, {"a?b", 1}},
       "***Error: [F:1]: Unknown escape character: '\\q'.  Replaced by '?'\n"},
      {"line break in a quoted string",
       "\"ab\ncd e\n",
       {{"ab", 1}, {"cd", 2}, {"e", 2}},
       "***Error: [F:1]: Quoted string missing final quotation mark\n"},
      {"unclosed quote at the end",
       "a 'bc",
       {{"a", 1}, {"bc", 1}},
       "***Error: [F:1]: Unclosed quote at EOF\n"},
      {"backslash at the end inside quotes",
       "'bc\\",
       {{"bc", 1}},
       "***Error: [F:1]: Unclosed quote at EOF\n"},
      {"quoted string continued on the next line", "\"ab\\\ncd\" e", {{"abcd", 1}, {"e", 2}}, ""},
      {"backslash at the start of a word stays", "\\ab c", {{"\\ab", 1}, {"c", 1}}, ""},
      {"backslash inside a word is dropped",
       "a\\bc d",
       {{"abc", 1}, {"d", 1}},
       "***Error: [F:1]: Ignoring illegal backslash \\. Must be in quotes\n"},
      {"backslash before a blank ends the word",
       "ab\\ c",
       {{"ab", 1}, {"c", 1}},
       "***Error: [F:1]: Ignoring illegal backslash \\. Must be in quotes\n"},
      {"backslash at a line end joins the lines", "ab\\\ncd e", {{"abcd", 1}, {"e", 2}}, ""},
      {"backslash just before the end",
       "ab\\",
       {{"ab", 1}},
       "***Error: [F:1]: Backslash \\ just before EOF\n"},
      {"CR LF line ends",
       "a b c\r\nd e f\r\n",
       {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 2}, {"e", 2}, {"f", 2}},
       ""},
      {"backslash before CR LF joins the lines",
       "ab\\\r\ncd 'x\\\r\ny' z",
       {{"abcd", 1}, {"xy", 2}, {"z", 3}},
       ""},
      {"byte 26 ends the file", "a b\x1a c d", {{"a", 1}, {"b", 1}}, ""},
      {"bytes above 127 and controls are word characters",
       "\xe9t\xe9 \x01x\x7f",
       {{"\xe9t\xe9", 1}, {"\x01x\x7f", 1}},
       ""},
      {"zero byte cuts a name short",
       std::string("ab\0cd e", 7),
       {{"ab", 1}, {"e", 1}},
       "***Error: [F:1]: Zero byte inside a token: the name ends before it\n"},
      {"zero byte first gives the empty name",
       std::string("\0x '\0y'", 7),
       {{"", 1}, {"", 1}},
       "***Error: [F:1]: Zero byte inside a token: the name ends before it\n"
       "***Error: [F:1]: Zero byte inside a token: the name ends before it\n"},
      {"message line is where the scanner stands",
       "a\n\n\"b\\zc\" d",
       {{"a", 1}, {"b?c", 3}, {"d", 3}},
       "***Error: [F:3]: Unknown escape character: '\\z'.  Replaced by '?'\n"},
  });
}

TEST(TAScanTokens, LongTokensBecomeLongStrings) {
  KalcModule::init();
  // Lengths on both sides of TAScan::maxLengthBeforeRope, up to one short of the 100,000 that
  // stops the run in the next test.
  for (const int32_t len : {235, 236, 255, 300, 99'999}) {
    // One text unquoted and quoted, then a text that differs from it in its last character:
    // one long string for each text, numbered in order of first appearance.
    const std::string word(static_cast<size_t>(len), 'w');
    const std::string other = word.substr(1) + "v";
    const std::string path =
        scantest::writeFile("long.rsf", "x " + word + " '" + word + "' " + other + "\n");
    // Long strings are counted by the pool's top before and after, so whatever earlier tests left
    // in the pool does not matter.
    const int32_t ropesBefore = RopePool::top();
    const auto toks = scantest::scanFile(path);
    ASSERT_EQ(toks.size(), 4u) << len;
    EXPECT_EQ(toks[1].text, word) << len;
    EXPECT_EQ(toks[2].text, word) << len;
    EXPECT_EQ(toks[3].text, other) << len;
    const bool isLong = len >= TAScan::maxLengthBeforeRope;
    // Three long tokens make only two long strings: word unquoted and word quoted share one, and
    // other gets its own.
    ASSERT_EQ(RopePool::top() - ropesBefore, isLong ? 2 : 0) << len;
    if (isLong) {
      EXPECT_EQ(RopePool::rope(ropesBefore + 1).text(), word) << len;
      EXPECT_EQ(RopePool::rope(ropesBefore + 2).text(), other) << len;
      // The newer long string is known as the name "$STR_<k>", with k its pool number.
      EXPECT_NE(nameTab::findName("$STR_" + std::to_string(ropesBefore + 2)), 0) << len;
    }
    // Scanning the file again finds the same long strings.
    scantest::scanFile(path);
    // A second scan adds no long strings, so existing ones are found again by their text.
    EXPECT_EQ(RopePool::top() - ropesBefore, isLong ? 2 : 0) << len;
  }
}

TEST(TAScanTokens, TokenOfHundredThousandCharactersEndsTheRun) {
  KalcModule::init();
  for (const bool quoted : {false, true}) {
    // 100,000 characters, one more than the longest length the previous test scans without
    // stopping.
    const std::string word(100'000, 'q');
    const std::string path =
        scantest::writeFile("huge.rsf", "a b c\n" + (quoted ? "\"" + word + "\"" : word) + "\n");
    testing::internal::CaptureStderr();
    bool stopped = false;
    try {
      scantest::scanFile(path);
    } catch (const Globals::FatalError& e) {
      // Only a FatalError with number 255 counts as the expected stop; any other number leaves
      // stopped false.
      stopped = e.number == 255;
    }
    EXPECT_TRUE(stopped) << quoted;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "***Error: [" + path + ":2]: Token longer than 100000\n");
  }
}

// Tokens and lines against the slow obvious scanner on seeded random text of a few blocks, so
// that every kind of token falls across a block boundary somewhere.
TEST(TAScanTokens, AgreesWithReferenceOnRandomText) {
  // Starts from an empty fact base, since some 2 MB of random text interns many names and long
  // strings.
  scantest::freshFactBase();
  std::mt19937 gen(7'041'989u);
  for (int round = 0; round < 2; ++round) {
    // 2,000,000 to 2,299,999 bytes per round, so several block boundaries fall inside the text.
    const std::string text = scantest::randomLexicalText(gen, 2'000'000 + gen() % 300'000);
    const std::string path = scantest::writeFile("random.rsf", text);
    std::string messages;
    const auto got = scantest::scanFile(path, &messages);
    const scantest::RefScan want = scantest::referenceScan(text);
    ASSERT_EQ(got.size(), want.tokens.size()) << "round " << round;
    for (size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(got[i], want.tokens[i]) << "round " << round << ", token " << i;
    // Only the number of messages is compared, one line feed each, not their text.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), want.messages);
  }
}

// Each awkward piece placed at every position around the end of the first block (999,999
// bytes), after filler that ends on a blank.
TEST(TAScanTokens, PiecesAcrossTheBlockEnd) {
  // Each piece needs look-ahead or carries state: a comment, continued lines, quoted escapes, CR
  // LF, a trailing backslash, an open quote, a one-byte token.
  const std::string pieces[] = {"//comment\nz", "ab\\\ncd",   "'q\\nr' s", "x/y",   "/",
                                "a\\\r\nb",     "'a\\\r\nb'", "c\r\nd",    "e\\",   "\"f\\",
                                "\"g\"",        "h(i)",       "\\j",       "k\\l m"};
  for (const std::string& piece : pieces)
    for (int32_t shift = -4; shift <= 3; ++shift) {
      // Shifts -4 to 3 start the piece from four bytes before to three bytes after the end of the
      // first block.
      const size_t fill = static_cast<size_t>(TAScan::blockSize + shift);
      std::string text;
      text.reserve(fill + piece.size() + 8);
      while (text.size() + 101 < fill) text += std::string(100, 'f') + "\n";
      text.append(fill - text.size(), ' ');
      text += piece + " end";
      const std::string path = scantest::writeFile("edge.rsf", text);
      std::string messages;
      const auto got = scantest::scanFile(path, &messages);
      const scantest::RefScan want = scantest::referenceScan(text);
      ASSERT_EQ(got, want.tokens) << "piece '" << piece << "' at shift " << shift;
      EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), want.messages)
          << "piece '" << piece << "' at shift " << shift;
    }
}

TEST(TAScanTokens, FilesOfBlockSize) {
  // Sizes one byte under, at and over one block, and just under two blocks.
  for (const size_t size : {size_t{999'998}, size_t{999'999}, size_t{1'000'000}, size_t{1'999'998},
                            size_t{1'999'999}}) {
    std::string text(size, 'x');
    // Bytes 9, 19, 29, ... are LF, so each line is nine x's. A size not ending in 9 ends on a
    // partial word with no line break.
    for (size_t i = 9; i < size; i += 10) text[i] = '\n';
    const std::string path = scantest::writeFile("sized.rsf", text);
    EXPECT_EQ(scantest::scanFile(path), scantest::referenceScan(text).tokens) << size;
  }
}

// A chain of includes: file 0 includes file 1, ..., file depth - 1 includes file depth.
std::string writeChain(int32_t depth) {
  // Writes depth + 1 files. File i holds "t<i>", then (unless it is the last) an INCLUDE line for
  // file i + 1 by its full path, then "u<i>" with no final line break.
  for (int32_t i = 0; i <= depth; ++i) {
    std::string body = "t" + std::to_string(i) + " ";
    if (i < depth)
      body += "INCLUDE " + scantest::scratchDir() + "/chain" + std::to_string(i + 1) + ".rsf :\n";
    scantest::writeFile("chain" + std::to_string(i) + ".rsf", body + "u" + std::to_string(i));
  }
  return scantest::scratchDir() + "/chain0.rsf";
}

TEST(TAScanInclude, FiftyNestedIncludesAreRead) {
  const auto toks = scantest::scanFile(writeChain(50));
  // 51 files give 102 tokens, so the INCLUDE lines add none. t0 to t50 come in order, then u50
  // down to u0 as each include returns.
  ASSERT_EQ(toks.size(), 102u);
  for (int32_t i = 0; i <= 50; ++i) {
    EXPECT_EQ(toks[i].text, "t" + std::to_string(i));
    // u<i> sits at index 101 − i: u50 at 51, u0 at 101.
    EXPECT_EQ(toks[101 - i].text, "u" + std::to_string(i)) << "each file goes on after its include";
  }
}

TEST(TAScanInclude, FiftyOneNestedIncludesEndTheRun) {
  // 52 files make 51 nested includes, one more than the 50 read in the previous test.
  const std::string top = writeChain(51);
  testing::internal::CaptureStderr();
  bool stopped = false;
  try {
    scantest::scanFile(top);
  } catch (const Globals::FatalError&) {
    stopped = true;
  }
  EXPECT_TRUE(stopped);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "***Error: Depth of includes exceeeds 50\n");
  // A parse that ended by the fatal error leaves nothing open for the next one.
  const auto toks = scantest::scanFile(scantest::writeFile("after.rsf", "p q"));
  EXPECT_EQ(toks, (std::vector<Tok>{{"p", 1}, {"q", 1}}));
}
}  // namespace
