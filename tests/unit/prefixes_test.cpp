// Unit tests of the edge names: the plain form, the 255-character limit, and shortened names
// that keep long edges apart.
#include "factbase/prefixes.h"

#include <gtest/gtest.h>

#include <string>

#include "interp/kalcmod.h"

namespace {
// Names of their own: the unit tests share one name table, and others rely on the order in
// which short names like a and b were first interned.
std::string edge(const std::string& rel, const std::string& src, const std::string& trg) {
  const NameNum r = nameTab::nameNum(rel), s = nameTab::nameNum(src), t = nameTab::nameNum(trg);
  return std::string(nameTab::numName(Prefixes::edgeAsString(s, r, t)));
}

TEST(EdgeAsString, PlainAndShortenedNames) {
  KalcModule::init();
  // "[_" r ",_" s ",_" t "_]" is 8 characters around the three names.
  const std::string r = "calls", s245(245 - 8 - 5 - 1, 's'), s247(247 - 8 - 5 - 1, 's');
  struct Case {
    const char* what;
    std::string src, trg, want;
  };
  const Case cases[] = {
      {"relation first, then source and target", "edge-src", "edge-trg",
       "[_calls,_edge-src,_edge-trg_]"},
      {"255 characters stay as they are", s245 + "x", "1234567890",
       "[_calls,_" + s245 + "x,_1234567890_]"},
  };
  for (const Case& c : cases) EXPECT_EQ(edge(r, c.src, c.trg), c.want) << c.what;

  // 256 characters and more: 236 of the text, "~", 16 hexadecimal digits, "_]".
  const std::string a = edge(r, s247, "target-one"), b = edge(r, s247, "target-two");
  for (const std::string& e : {a, b}) {
    ASSERT_EQ(e.size(), 255u);
    EXPECT_EQ(e.substr(0, 236), ("[_calls,_" + s247).substr(0, 236));
    EXPECT_EQ(e[236], '~');
    EXPECT_EQ(e.substr(237, 16).find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(e.substr(253), "_]");
  }
  EXPECT_NE(a, b) << "edges that differ only beyond the cut keep different names";
  EXPECT_EQ(edge(r, s247, "target-one"), a) << "the same tuple gets the same name again";
}
}  // namespace
