// Unit tests of the block analysis: the words it lists for small blocks, and on random text
// that every listed word is what the scanner takes when it stands at the word's start.
#include "factfiles/blockwords.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "factbase/nametab.h"
#include "interp/kalcmod.h"
#include "scan_helpers.h"

namespace {
// A block as ReadAhead hands it to the analysis: the bytes at 1 .. n, room for the sentinel
// and the padding after them.
struct Block {
  std::vector<unsigned char> bytes;
  int32_t n;
  explicit Block(const std::string& text)
      : bytes(text.size() + 2 + ReadAhead::padding, 0), n(static_cast<int32_t>(text.size())) {
    std::copy(text.begin(), text.end(), bytes.begin() + 1);
  }
  std::string text(const ReadAhead::Word& w) const {
    return std::string(reinterpret_cast<const char*>(bytes.data()) + w.start, w.length());
  }
};

std::vector<ReadAhead::Word> analyze(Block& b, int32_t* groups = nullptr) {
  std::vector<ReadAhead::Word> words;
  const int32_t g = BlockWords::analyze(b.bytes.data(), b.n, words);
  if (groups != nullptr) *groups = g;
  return words;
}

// Each listed word as text:gap, with a "!" when it is marked.
std::string listing(Block& b) {
  std::string out;
  for (const ReadAhead::Word& w : analyze(b)) {
    if (!out.empty()) out += ' ';
    out += b.text(w) + ":" + std::to_string(w.gap()) + (w.marked() ? "!" : "");
  }
  return out;
}

TEST(BlockWords, ListsTheWordsTheFastPathTakes) {
  KalcModule::init();
  const std::string longWord(TAScan::maxLengthBeforeRope, 'w');
  struct Case {
    const char* what;
    std::string text;
    std::string want;
  } const cases[] = {
      {"blanks and one line end between words", "calls main f\nuses a\tb\n",
       "calls:0 main:1 f:1 uses:2 a:1 b:1"},
      {"two line ends break the gap", "a b\n\nc d\n", "a:0 b:1 c:0 d:1"},
      {"a one-character token breaks the gap", "a = b\n", "a:0 b:0"},
      {"the rest of a line after a quote is left out", "r 'x y' a\nb c\n", "r:0 b:0 c:1"},
      {"a comment is left out", "a // b c\nd e\n", "a:0 d:0 e:1"},
      {"only a word beginning with // is a comment", "a/b c\n", "a/b:0 c:1"},
      {"the texts named at once are marked", "INCLUDE f :\nFACT TUPLE :\n",
       "INCLUDE:0! f:1 ::1! FACT:2! TUPLE:1 ::1!"},
      // The backslash that joins the lines is listed as a word of its own: the scanner stands
      // there only when a word begins with it.
      {"a word ended by a backslash or a zero byte is not listed",
       std::string("ab\\\ncd e\nx\0y z\n", 16), "\\:0 cd:2 e:1 z:0"},
      {"a word at the block's end is not listed", "a b", "a:0"},
      {"a long string is not listed", "a " + longWord + " b\n" + longWord.substr(1) + "\n",
       "a:0 b:0 " + longWord.substr(1) + ":2"},
  };
  for (const Case& c : cases) {
    Block b(c.text);
    EXPECT_EQ(listing(b), c.want) << c.what;
  }
}

// Equal texts share a group, also when found through the word above them in the same column;
// different texts never do.
TEST(BlockWords, GroupsAreEqualTexts) {
  KalcModule::init();
  Block b("calls main f\ncalls main g\ncalls f main\nuses g f\n");
  int32_t groups = 0;
  const auto words = analyze(b, &groups);
  ASSERT_EQ(words.size(), 12u);
  std::map<std::string, uint32_t> groupOf;
  for (const ReadAhead::Word& w : words) groupOf.emplace(b.text(w), w.group());
  EXPECT_EQ(groups, 5);
  EXPECT_EQ(groupOf.size(), 5u);
  for (const ReadAhead::Word& w : words) EXPECT_EQ(w.group(), groupOf[b.text(w)]) << b.text(w);
}

// Random text of every lexical piece: a listed word is the word the scanner's rules take at its
// start, with the name table's hash and the mark of a text named at once; its gap tells the
// blanks and line ends before it exactly; and groups are equal exactly when texts are.
TEST(BlockWords, AgreesWithTheScannerOnRandomText) {
  KalcModule::init();
  std::mt19937 gen(20'261'217u);
  for (int round = 0; round < 20; ++round) {
    const std::string text = scantest::randomLexicalText(gen, 3'000 + gen() % 3'000);
    Block b(text);
    const auto words = analyze(b);
    ASSERT_FALSE(words.empty()) << "round " << round;
    std::map<uint32_t, std::string> textOfGroup;
    std::map<std::string, uint32_t> groupOfText;
    int32_t previousEnd = -1;
    for (const ReadAhead::Word& w : words) {
      const std::string word = b.text(w);
      const std::string where = "round " + std::to_string(round) + ", word at " +
                                std::to_string(w.start) + " '" + scantest::visible(word) + "'";
      // The rules end the word at the byte after it, and take it whole from its start.
      const unsigned char stop = b.bytes[static_cast<size_t>(w.start) + w.length()];
      EXPECT_NE(BlockWords::byteClass[stop], BlockWords::wordChar) << where;
      const scantest::RefScan ref = scantest::referenceScan(word);
      ASSERT_EQ(ref.tokens.size(), 1u) << where;
      EXPECT_EQ(ref.tokens[0].text, word) << where;
      EXPECT_EQ(ref.messages, 0) << where;
      EXPECT_EQ(w.hash, nameTab::textHash(word)) << where;
      EXPECT_EQ(w.marked(), BlockWords::namedAtOnce(word)) << where;
      if (w.gap() != 0) {
        ASSERT_GE(previousEnd, 1) << where;
        int32_t lineEnds = 0;
        for (int32_t p = previousEnd; p < w.start; ++p) {
          const uint8_t c = BlockWords::byteClass[b.bytes[static_cast<size_t>(p)]];
          ASSERT_TRUE(c == BlockWords::white || c == BlockWords::endOfLine) << where;
          lineEnds += c == BlockWords::endOfLine;
        }
        EXPECT_EQ(lineEnds, static_cast<int32_t>(w.gap()) - 1) << where;
      }
      previousEnd = w.start + static_cast<int32_t>(w.length());
      const auto [g, newGroup] = textOfGroup.emplace(w.group(), word);
      EXPECT_EQ(g->second, word) << where << ": group " << w.group();
      const auto [t, newText] = groupOfText.emplace(word, w.group());
      EXPECT_EQ(t->second, w.group()) << where;
    }
  }
}
}  // namespace
