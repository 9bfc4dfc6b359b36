// Unit tests of TOC files: random trees written by the tree display and read back give the
// tuples the tree shows, and damaged or random input never crashes or hangs the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "display/gettoc.h"
#include "display/showtree.h"
#include "factbase/facts.h"
#include "factbase/globals.h"
#include "interp/kalcmod.h"
#include "relops/relops.h"
#include "scan_helpers.h"

namespace {
using Triple = std::tuple<std::string, std::string, std::string>;  // source, relation, target

std::vector<Triple> tableTriples() {
  std::vector<Triple> out;
  for (int32_t i = 1; i <= Globals::DBSize(); ++i)
    out.emplace_back(scantest::textOf(Globals::DBSrc()[i]), scantest::textOf(Globals::DBRel()[i]),
                     scantest::textOf(Globals::DBTrg()[i]));
  std::sort(out.begin(), out.end());
  return out;
}

void insertText(const Triple& t) {
  Facts::insertDB(nameTab::nameNum(std::get<0>(t)), nameTab::nameNum(std::get<1>(t)),
                  nameTab::nameNum(std::get<2>(t)));
}

// A random tree whose entities have awkward names and labels (blanks, quotes, escapes, long
// ones), types, attributes and edges. Every name starts with a letter, so none reads back as a
// keyword of the tree format.
struct RandomTree {
  std::mt19937 gen;
  std::vector<Triple> tuples;
  explicit RandomTree(uint32_t seed) : gen(seed) {}
  size_t pick(size_t n) { return static_cast<size_t>(gen() % n); }
  std::string name(const char* first) {
    static const std::string chars = "ab_/.#xyz01 \"\\\n\t'(){}=:->[]|@";
    std::string s = first;
    const size_t n = pick(12) == 0 ? 240 + pick(10) : pick(10);  // long ones still fit in a name
    for (size_t i = 0; i < n; ++i) s += chars[pick(chars.size())];
    return s;
  }
  void build(int32_t entities) {
    std::vector<std::string> names{name("root")};
    for (int32_t i = 1; i < entities; ++i) {
      names.push_back(name("e") + std::to_string(i));
      tuples.emplace_back(names[pick(names.size() - 1)], "contain", names.back());
    }
    for (const std::string& e : names) {
      if (pick(3) == 0) tuples.emplace_back(e, "$INSTANCE", "$_Kind" + std::to_string(pick(3)));
      if (pick(3) == 0) tuples.emplace_back(e, "@_label", name("l"));
      for (size_t k = pick(3); k > 0; --k)
        tuples.emplace_back(e, "@_attr" + std::to_string(k), name("v"));
      for (size_t k = pick(3); k > 0; --k)
        tuples.emplace_back(e, k == 1 ? "calls" : "uses", names[pick(names.size())]);
    }
  }
};

TEST(TocFiles, RandomTreesReadBackAsWritten) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    scantest::freshFactBase();
    RandomTree tree(seed);
    tree.build(1 + static_cast<int32_t>(seed * 7 % 60));
    for (const Triple& t : tree.tuples) insertText(t);
    Facts::findRelationNames(0);
    const std::vector<Triple> written = tableTriples();
    const std::string path = scantest::scratchDir() + "/tree.toc";
    KalcModule::showtoc(path, 0, KalcModule::noLimit);
    Facts::clearDB();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(TAParse::gettoc(path, Facts::insertDB)) << "seed " << seed;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "seed " << seed;
    EXPECT_EQ(tableTriples(), written) << "seed " << seed << "\n" << scantest::readFile(path);
  }
}

// Nesting far deeper than any call stack holds: every level is read, and each entity contains
// the next.
TEST(TocFiles, DeepNestingIsReadWhole) {
  scantest::freshFactBase();
  constexpr int32_t depth = 50'000;
  std::string text;
  for (int32_t k = 0; k < depth; ++k) text += "n" + std::to_string(k) + " [\n";
  text += "leaf\n";
  for (int32_t k = 0; k < depth; ++k) text += "]\n";
  const std::string path = scantest::writeFile("deep.toc", text);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(TAParse::gettoc(path, Facts::insertDB));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  std::vector<Triple> want;
  for (int32_t k = 0; k < depth; ++k)
    want.emplace_back("n" + std::to_string(k), "contain",
                      k + 1 < depth ? "n" + std::to_string(k + 1) : "leaf");
  std::sort(want.begin(), want.end());
  EXPECT_TRUE(tableTriples() == want) << "tuples read: " << Globals::DBSize();
}

// A tree whose TOC text fills the output buffer a few times over: every byte must come out once
// and in order where the text crosses from one buffer to the next. Entity k is the child of
// entity (k - 1) / 3, so the expected text follows from the tree's shape alone.
TEST(TocFiles, TreeLargerThanTheBufferIsWrittenByteForByte) {
  scantest::freshFactBase();
  constexpr int32_t entities = 80'000;
  const NameNum contain = nameTab::nameNum("contain");
  for (int32_t k = 1; k < entities; ++k)
    Facts::insertDB(nameTab::nameNum("n" + std::to_string((k - 1) / 3)), contain,
                    nameTab::nameNum("n" + std::to_string(k)));
  Facts::findRelationNames(0);
  std::string expected;
  auto node = [&](auto& self, int32_t k, int32_t depth, bool first) -> void {
    std::string indent;
    for (int32_t i = 1; i < depth; ++i) indent += "|  ";
    if (depth > 0) expected += indent + (first ? "[  " : ">  ");
    expected += "n" + std::to_string(k) + " \n";
    const int32_t firstChild = 3 * k + 1;
    for (int32_t c = firstChild; c <= 3 * k + 3 && c < entities; ++c)
      self(self, c, depth + 1, c == firstChild);
    if (firstChild < entities) expected += indent + (depth > 0 ? "|  " : "") + "]  \n";
  };
  node(node, 0, 0, true);
  ASSERT_GT(expected.size(), 2'500'000u);
  const std::string path = scantest::scratchDir() + "/large.toc";
  KalcModule::showtoc(path, 0, KalcModule::noLimit);
  const std::string written = scantest::readFile(path);
  ASSERT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected)
      << "first difference at byte "
      << std::mismatch(written.begin(), written.end(), expected.begin()).first - written.begin();
}

// The fuzz loop: a written tree with random damage, or random bytes. The reader always returns;
// it reports quitting exactly when it did not reach the end of the file.
TEST(TocFiles, DamagedInputNeverCrashesOrHangs) {
  std::mt19937 gen(4'242'424u);
  auto pick = [&](size_t n) { return static_cast<size_t>(gen() % n); };
  const std::string nasty = "[]>{}=()|@:\"\\\n\t-<";
  for (int round = 0; round < 300; ++round) {
    scantest::freshFactBase();
    testing::internal::CaptureStderr();  // a one-entity tree has no root
    std::string text;
    if (pick(5) == 0) {
      text.resize(1 + pick(3000));
      for (char& c : text) c = static_cast<char>(gen());
    } else {
      RandomTree tree(static_cast<uint32_t>(round) + 1000u);
      tree.build(1 + static_cast<int32_t>(pick(40)));
      for (const Triple& t : tree.tuples) insertText(t);
      const std::string path = scantest::scratchDir() + "/clean.toc";
      KalcModule::showtoc(path, 0, KalcModule::noLimit);
      text = scantest::readFile(path);
      scantest::damageFrom(text, pick(text.size() + 1), gen, nasty, 5,
                           [&] { return std::string(1 + pick(3), nasty[pick(nasty.size())]); });
      Facts::clearDB();
    }
    const std::string path = scantest::writeFile("damaged.toc", text);
    testing::internal::CaptureStdout();
    const bool ok = TAParse::gettoc(path, Facts::insertDB);
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(!ok, out.find("### TOC parser is quitting\n") != std::string::npos)
        << "round " << round << "\n"
        << text << "\n"
        << out;
  }
}
}  // namespace
