// Unit tests of commands that read string variables, which scripts cannot make without the
// expression evaluator: put, delrel $ and varnames; and the command words, which Tab completion
// offers and the sandbox refuses when they write a file. Each line runs as a one-line script.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/sets.h"
#include "interp/kalcmod.h"
#include "interp/kalcmod_internal.h"
#include "relops/relops.h"

namespace {
struct Output {
  std::string out, err;
};

Output run(const std::string& line) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  KalcModule::RunCommand(line);
  Output o;
  o.out = testing::internal::GetCapturedStdout();
  o.err = testing::internal::GetCapturedStderr();
  return o;
}

// String variables made for one test and removed after it.
class StringVariables : public testing::Test {
 protected:
  void SetUp() override {
    KalcModule::init();
    Facts::clearDB();
    KalcModule::makeSTRINGVar("sv", "value");
    KalcModule::makeSTRINGVar("rv", "cmd rel");
  }
  void TearDown() override {
    KalcModule::clearSTRINGVars();
    Facts::clearDB();
  }
};

TEST_F(StringVariables, PutWritesValuesWithoutBlanks) {
  struct Case {
    const char* line;
    const char* want;
  };
  const Case cases[] = {
      {"put \"lit\" sv , word", "litvalue word\n"},
      {"put sv 'x' sv", "valuexvalue\n"},
      {"put word sv", " wordvalue\n"},
      {"put \"sv\"", "sv\n"},
  };
  for (const Case& c : cases) {
    const Output o = run(c.line);
    EXPECT_EQ(o.out, c.want) << c.line;
    EXPECT_EQ(o.err, "") << c.line;
  }
}

TEST_F(StringVariables, DelrelThroughAVariable) {
  run("relname \"cmd rel\"");
  EXPECT_TRUE(Facts::isRel("cmd rel"));
  const Output o = run("delrel $ rv");
  EXPECT_EQ(o.err, "");
  EXPECT_FALSE(Facts::isRel("cmd rel"));
  EXPECT_EQ(run("delrel $ nosuch").err, "***Error. Syntax error: in delrel $ nosuch\n");
}

TEST_F(StringVariables, VarnamesListsThemInOrder) {
  const Output o = run("varnames");
  const std::string tail = "2 string variable(s):\n    sv\n    rv\n";
  ASSERT_GE(o.out.size(), tail.size());
  EXPECT_EQ(o.out.substr(o.out.size() - tail.size()), tail);
  EXPECT_EQ(o.out.substr(0, 15), "0 relation(s):\n");
}

TEST(SetNames, NewestFirstWithoutTemporaries) {
  KalcModule::init();
  const int32_t before = sets::setVarsSize();
  sets::makeSetVar("sn-a", sets::newEmptySet());
  sets::makeSetVar("tmp#77", sets::newEmptySet());
  sets::makeSetVar("sn-b", sets::newEmptySet());
  const SetHandle names = sets::setnames();
  std::vector<std::string> got;
  for (int32_t c = sets::firstLoc(names); c != 0; c = sets::nextLoc(c))
    got.emplace_back(nameTab::numName(sets::element(c)));
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], "sn-b");
  EXPECT_EQ(got[1], "sn-a");
  EXPECT_EQ(static_cast<int32_t>(got.size()), before + 2) << "tmp#77 is left out";
  sets::freeSet(names);
  for (const char* v : {"sn-a", "tmp#77", "sn-b"}) sets::deleteSetVar(v);
  EXPECT_EQ(sets::setVarsSize(), before);
}

bool completes(std::string_view text, std::string_view word) {
  std::vector<std::string> offered;
  KalcModule::completionsFor(text, offered);
  return std::find(offered.begin(), offered.end(), word) != offered.end();
}

// Tab offers every command word, from its whole text and from its first letter, and the
// showoption words; a word that no command answers to is not offered.
TEST(CommandWords, EveryCommandWordCompletes) {
  KalcModule::init();
  ASSERT_FALSE(KalcModule::commandWords().empty());
  for (const KalcModule::CommandWord& c : KalcModule::commandWords()) {
    EXPECT_TRUE(completes(c.word, c.word)) << c.word;
    EXPECT_TRUE(completes(c.word.substr(0, 1), c.word)) << c.word;
  }
  for (const char* word : {"showlabel", "noshowlabel", "showbrackets", "noshowbrackets"})
    EXPECT_TRUE(completes(word, word)) << word;
  EXPECT_FALSE(completes("appendr", "appendreltofile"));
  EXPECT_TRUE(completes("appendR", "appendRelToFile"));
}

// In the sandbox every command that writes a file is refused before it looks at its operands,
// and leaves no file; the others still run.
TEST(CommandWords, EveryWriterIsRefusedInTheSandbox) {
  KalcModule::init();
  std::vector<std::string> writers;
  for (const KalcModule::CommandWord& c : KalcModule::commandWords())
    if (c.writesFile) writers.emplace_back(c.word);
  std::sort(writers.begin(), writers.end());
  const std::vector<std::string> expected = {// sorted
                                             "?",      "appendRelToFile", "oputdb",    "oputta",
                                             "putdb",  "putdot",          "putdotset", "putdottree",
                                             "putset", "putta",           "puttac",    "puttoc",
                                             "puttsv", "putview",         "relToFile"};
  EXPECT_EQ(writers, expected);

  const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "sandboxed.out";
  std::filesystem::remove(file);
  Globals::setSandboxed(true);
  for (const std::string& w : writers) {
    for (const std::string& line :
         {w, w + " \"" + file.string() + "\"", w + " R \"" + file.string() + "\""}) {
      const Output o = run(line);
      EXPECT_EQ(o.err, "***Error: '" + w + "' is refused in the sandbox\n") << line;
      EXPECT_EQ(o.out, "") << line;
      EXPECT_FALSE(std::filesystem::exists(file)) << line;
    }
  }
  const Output dbsize = run("dbsize");
  Globals::setSandboxed(false);
  EXPECT_EQ(dbsize.err, "");
  EXPECT_NE(dbsize.out.find("Size of data base"), std::string::npos);
}
}  // namespace
