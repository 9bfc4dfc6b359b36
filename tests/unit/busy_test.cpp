// The sign of life on standard error: when it may be drawn, what its line says, when it is due.
#include "factbase/busy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Busy, DrawnOnlyAtAPlainTerminal) {
  struct Case {
    bool terminal;
    const char* noColor;
    const char* term;
    bool wanted;
  };
  const std::vector<Case> cases = {
      {true, nullptr, "xterm-256color", true},
      {true, nullptr, nullptr, true},
      {false, nullptr, "xterm", false},  // a file or a pipe never gets it
      {true, "1", "xterm", false},
      {true, "", "xterm", false},  // NO_COLOR set to anything, even empty
      {true, nullptr, "dumb", false},
      {true, nullptr, "dumber", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Busy::wanted(c.terminal, c.noColor, c.term), c.wanted)
        << c.terminal << " " << (c.noColor ? c.noColor : "(unset)") << " "
        << (c.term ? c.term : "(unset)");
}

TEST(Busy, LineTellsWhatRunsHowFarAndHowLong) {
  auto status = [](const char* what, int32_t round, int64_t tuples, int32_t percent,
                   int64_t bytes) {
    Busy::Status s;
    s.what = what;
    s.round = round;
    s.tuples = tuples;
    s.percent = percent;
    s.bytes = bytes;
    return s;
  };
  struct Case {
    Busy::Status status;
    double seconds;
    int width;
    std::string line;
  };
  const std::vector<Case> cases = {
      {status("getdb big.rsf", 0, 3'200'000, -1, -1), 2.06, 80,
       "getdb big.rsf: 3,200,000 tuples, 2.1 s"},
      {status("getdb x", 0, 0, -1, -1), 0.5, 80, "getdb x: 0 tuples, 0.5 s"},
      {status("closure", 7, 1'234'567, -1, -1), 3.44, 80,
       "closure: round 7, 1,234,567 tuples, 3.4 s"},
      {status("closure", 1, 999, -1, -1), 0.5, 80, "closure: round 1, 999 tuples, 0.5 s"},
      {status("putdb out.rsf", 0, 0, 45, 3'000'000), 1.2, 80, "putdb out.rsf: 45%, 1.2 s"},
      {status("putta out.ta", 0, 0, -1, 12'500'000), 61.0, 80, "putta out.ta: 12 MB, 61.0 s"},
      {status("composition", 0, 1000, -1, -1), 0.5, 20, "composition: 1,000 "},
      // Control bytes of a file name would break the line; a character is never cut in two.
      {status("getdb a\nb\tc", 0, 1, -1, -1), 0.5, 80, "getdb a?b?c: 1 tuple, 0.5 s"},
      {status("getdb \xc3\xa9t\xc3\xa9", 0, 1, -1, -1), 0.5, 11, "getdb \xc3\xa9t"},
      {status("x", 0, 1, -1, -1), 0.5, 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Busy::line(c.status, c.seconds, c.width), c.line) << c.status.what;
}

TEST(Busy, PacerWaitsHalfASecondThenDrawsTenTimesASecondAtMost) {
  Busy::Pacer pacer(100.0);
  EXPECT_FALSE(pacer.due(100.0));
  EXPECT_FALSE(pacer.due(100.49));  // short work never shows anything
  EXPECT_TRUE(pacer.due(100.5));
  EXPECT_FALSE(pacer.due(100.55));
  EXPECT_FALSE(pacer.due(100.59));
  EXPECT_TRUE(pacer.due(100.61));
  // A long pause between steps: due at once, then again only 0.1 s later.
  EXPECT_TRUE(pacer.due(105.0));
  EXPECT_FALSE(pacer.due(105.05));
  EXPECT_TRUE(pacer.due(105.11));
}
