// Unit tests of how names are written for other programs: DOT IDs and labels, TSV fields. What
// Graphviz and sqlite3 make of them is checked with those programs in tests/pictures/run.sh.
#include <gtest/gtest.h>

#include <string>

#include "factfiles/dot.h"
#include "factfiles/tsv.h"

namespace {
// Backslashes are kept as they stand. When an odd run of them would escape the closing quote, an
// inner quote or a line feed, the ID is put in angle brackets if its brackets balance; otherwise
// one backslash is added and exact comes back false.
TEST(DotQuoteID, BackslashesStayUnlessTheyWouldEscape) {
  struct Case {
    const char* what;
    std::string name, want;
    bool exact;
  };
  const Case cases[] = {
      {"plain", "main", "\"main\"", true},
      {"empty", "", "\"\"", true},
      {"quote escaped", "a\"b", "\"a\\\"b\"", true},
      {"lone backslash kept", "a\\b", "\"a\\b\"", true},
      {"even run before the end kept", "x\\\\", "\"x\\\\\"", true},
      {"even run before a quote, then the quote escaped", "x\\\\\"", "\"x\\\\\\\"\"", true},
      {"tab and line feed as they are", "t\tn\nx", "\"t\tn\nx\"", true},
      {"odd run at the end: angle brackets", "end\\", "<end\\>", true},
      {"odd run before a quote: angle brackets", "a\\\"b", "<a\\\"b>", true},
      {"odd run before a line feed: angle brackets", "a\\\nb", "<a\\\nb>", true},
      {"nested brackets still fit", "<a<b>>\\", "<<a<b>>\\>", true},
      {"unbalanced brackets: one more backslash", "<\\", "\"<\\\\\"", false},
      {"a closing bracket first: one more backslash", "a>b<\\\"", "\"a>b<\\\\\\\"\"", false},
  };
  for (const Case& c : cases) {
    // exact starts as the opposite of the expected value, so the check below fails unless quoteID
    // sets it.
    bool exact = !c.exact;
    EXPECT_EQ(Dot::quoteID(c.name, exact), c.want) << c.what;
    EXPECT_EQ(exact, c.exact) << c.what;
  }
}

TEST(DotQuoteLabel, EscapesWhatLabelsInterpret) {
  EXPECT_EQ(Dot::quoteLabel("Main program"), "\"Main program\"");
  // Each backslash is doubled, so "\N" cannot become Graphviz's node-name escape; quotes are
  // escaped and the line feed is written as \n.
  EXPECT_EQ(Dot::quoteLabel("a\\N \"q\"\nz\\"), "\"a\\\\N \\\"q\\\"\\nz\\\\\"");
}

// A field is quoted when it is empty, holds a quote (then doubled), tab, LF or CR, or starts or
// ends with a blank; backslashes and inner blanks pass unquoted.
TEST(TsvField, QuotedOnlyWhereAReaderWouldSplitOrTrim) {
  struct Case {
    std::string text, want;
  };
  const Case cases[] = {
      {"main", "main"},       {"back\\slash", "back\\slash"}, {"inner blank", "inner blank"},
      {"", "\"\""},           {"a\"b", "\"a\"\"b\""},         {"\"", "\"\"\"\""},
      {"t\tx", "\"t\tx\""},   {"n\nx", "\"n\nx\""},           {"r\rx", "\"r\rx\""},
      {" lead", "\" lead\""}, {"trail ", "\"trail \""},
  };
  for (const Case& c : cases) EXPECT_EQ(Tsv::field(c.text), c.want) << c.text;
}
}  // namespace
