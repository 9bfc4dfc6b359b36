// Unit tests of the name table: the bucket function, interning and growth.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "factbase/globals.h"
#include "factbase/predef.h"
#include "factbase/storage.h"
#include "interp/filecmds.h"
#include "interp/kalcmod.h"
#include "test_hooks.h"

namespace {
TEST(HashName, BucketsOfKnownStrings) {
  struct Case {
    const char* what;
    std::string text;
    int32_t bucket;
  };
  const Case cases[] = {
      {"empty string is one empty chunk", "", 0},
      {"one character", "a", 97},
      {"seven characters are one chunk", "abcdefg", 103319},
      {"the eighth character alone is the second chunk", "abcdefgh", 103319 + 104},
      {"bytes above 127 count negative, floored into range", "\xe9t\xe9", 999433},
      {"seven bytes of 255", std::string(7, '\xff'), 700407},
      {"255 characters", std::string(255, 'x'), 250520},
  };
  for (const Case& c : cases) EXPECT_EQ(nameTab::hashName(c.text), c.bucket) << c.what;
}

TEST(NameTab, PredefinedNamesComeFirst) {
  KalcModule::init();
  EXPECT_EQ(nameTab::nameNum("### EOF ###"), 1);
  EXPECT_EQ(nameTab::nameNum("contain"), 25);
  EXPECT_EQ(nameTab::nameNum(""), 32);
  EXPECT_EQ(nameTab::nameNum("("), 33);  // the scanner's own name, interned at start
  EXPECT_EQ(Predef::taContain, 25);
}

TEST(NameTab, InterningIsStableAndCaseSensitive) {
  KalcModule::init();
  const NameNum a = nameTab::nameNum("Alpha unit");
  const int32_t used = nameStorage::nextFree();
  EXPECT_EQ(nameTab::nameNum("Alpha unit"), a);
  EXPECT_EQ(nameStorage::nextFree(), used) << "re-interning must not grow the store";
  const NameNum lower = nameTab::nameNum("alpha unit");
  EXPECT_NE(lower, a);
  EXPECT_EQ(nameTab::numName(a), "Alpha unit");
  EXPECT_EQ(nameTab::findName("never interned here"), 0);
}

TEST(NameTab, GrowsByFixedStepsKeepingNumbers) {
  KalcModule::init();
  const NameNum first = nameTab::nameNum("grow-0");
  const int32_t startCount = nameTab::nameCount();
  // Enough names to pass 100,000 and 300,000 (the capacities before the first two steps).
  for (int32_t i = 1; nameTab::nameCount() <= 300'000; ++i)
    nameTab::nameNum("grow-" + std::to_string(i));
  EXPECT_EQ(Globals::maxNames(), 500'000);
  EXPECT_EQ(nameTab::nameNum("grow-0"), first);
  EXPECT_EQ(nameTab::numName(startCount + 5), "grow-" + std::to_string(5 + startCount - first));
  EXPECT_GE(static_cast<int32_t>(Globals::nameTemp1().size()), Globals::maxNames() + 1);
}

TEST(NameTab, LongNameGrowsCharacterStore) {
  KalcModule::init();
  // Fill the store to just below its capacity, then intern a name that does not fit.
  const int32_t capacity = nameStorage::maxStorage();
  int32_t i = 0;
  while (nameStorage::nextFree() + 300 < capacity)
    nameTab::nameNum("fill-" + std::to_string(i++) + std::string(200, 'f'));
  const NameNum big = nameTab::nameNum(std::string(255, 'z'));
  EXPECT_GT(nameStorage::maxStorage(), capacity);
  EXPECT_EQ(nameStorage::maxStorage() % 2'000'000, 0);
  EXPECT_EQ(nameTab::numName(big), std::string(255, 'z'));
}

TEST(NameTabDeathTest, CorruptChainWritesTraceAndStops) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must see this test's folder
  // Two names of one bucket: in the last chunk, -1 on a character of weight 8 and +8 on the
  // character of weight 1 leave the chunk's value unchanged.
  const std::string head = "chain-head";
  std::string other = head;
  other[other.size() - 2] -= 1;
  other.back() += 8;
  ASSERT_EQ(nameTab::hashName(other), nameTab::hashName(head));
  // The second name comes by itself, or from a file, whose names are linked into their chains
  // behind the reading (on the reading thread or when it stops).
  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "appended by getdb" : "appended by nameNum");
    char dirTemplate[] = "/tmp/kalc-bug-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    const std::string file = dir + "/facts.rsf";
    std::ofstream(file) << "r a b\nr " << other << " c\n";
    EXPECT_EXIT(
        {
          if (chdir(dir.c_str()) != 0) std::exit(1);
          KalcModule::init();
          const NameNum k = nameTab::nameNum(head);
          nameTab::setChainLinkForTest(k, 123'456'789);  // a link far outside the table
          if (fromFile)
            KalcModule::getdb(file, true);
          else
            nameTab::nameNum(other);
        },
        ::testing::ExitedWithCode(255), "clobbered name table");
    std::ifstream bug(dir + "/kalc.bug");
    std::string l1, l2, l3;
    std::getline(bug, l1);
    std::getline(bug, l2);
    std::getline(bug, l3);
    EXPECT_EQ(l1, "Trace for locating bug in Kalc");
    EXPECT_EQ(l2, "");
    EXPECT_EQ(l3, "loc  numName   nextName");
    std::string line, last;
    while (std::getline(bug, line)) last = line;
    if (!fromFile)
      EXPECT_EQ(last.substr(0, 17), "   34 chain-head=")
          << "one line per name, the first user name (34) last";
    else
      EXPECT_EQ(last.substr(0, 8), "   40 c ")
          << "the file's names (its own, r, a, b, " << other << ", c) are all in the trace";
    std::filesystem::remove_all(dir);
  }
}
}  // namespace
