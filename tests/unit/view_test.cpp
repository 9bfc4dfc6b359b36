// Unit tests of how the view page carries names: as JSON strings inside an HTML script element,
// where no text may end the element, start markup or break the JSON. What the page shows of
// them is checked in a browser (tests/view/).
#include "factfiles/view.h"

#include <gtest/gtest.h>

#include <string>

namespace {
TEST(ViewJsonString, EscapesWhatCouldEndTheElementOrTheString) {
  struct Case {
    const char* what;
    std::string text, want;
  };
  const Case cases[] = {
      {"plain", "git/abspath.c", "\"git/abspath.c\""},
      {"empty", "", "\"\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"the end of a script element", "</script>", "\"\\u003c/script\\u003e\""},
      {"a comment opening", "<!--", "\"\\u003c!--\""},
      {"ampersand", "x & y", "\"x \\u0026 y\""},
      {"line feed, tab, NUL, DEL", std::string("a\nb\tc\0d\x7f", 8),
       "\"a\\u000ab\\u0009c\\u0000d\\u007f\""},
      {"two- to four-byte UTF-8 kept", "\xc3\xa9\xe2\x87\x84\xf0\x9f\x98\x80",
       "\"\xc3\xa9\xe2\x87\x84\xf0\x9f\x98\x80\""},
      {"line and paragraph separators", "\xe2\x80\xa8\xe2\x80\xa9", "\"\\u2028\\u2029\""},
      {"a byte that starts nothing",
       "a\xff"
       "b",
       "\"a\\ufffdb\""},
      {"a sequence cut short at the end", "a\xe2\x87", "\"a\\ufffd\\ufffd\""},
      {"an overlong form", "\xc0\xaf", "\"\\ufffd\\ufffd\""},
      {"a surrogate", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
  };
  for (const Case& c : cases) EXPECT_EQ(View::jsonString(c.text), c.want) << c.what;
}
}  // namespace
