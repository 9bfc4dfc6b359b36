// Unit tests of commands that read string variables, which scripts cannot make without the
// expression evaluator: put, delrel $ and varnames. Each line runs as a one-line script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "factbase/facts.h"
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
}  // namespace
