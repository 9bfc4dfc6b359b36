// Unit tests of set storage: element order, algebra, comparison and aggregates.
#include "factbase/sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "factbase/facts.h"
#include "interp/kalcmod.h"

namespace {
// Walks the set's locations from firstLoc, following nextLoc until it gives 0, so the names come
// out in the set's stored order. An empty set gives an empty vector.
std::vector<std::string> elements(SetHandle s) {
  std::vector<std::string> r;
  for (int32_t c = sets::firstLoc(s); c != 0; c = sets::nextLoc(c))
    r.emplace_back(nameTab::numName(sets::element(c)));
  return r;
}

// Makes a new set and inserts each name's number in the order given. The caller owns the handle
// and must pass it to freeSet.
SetHandle setOf(std::initializer_list<const char*> names) {
  const SetHandle s = sets::newEmptySet();
  for (const char* n : names) sets::insertIntoSet(s, nameTab::nameNum(n));
  return s;
}

using Names = std::vector<std::string>;

TEST(Sets, ElementOrderRules) {
  KalcModule::init();
  // Interned in the order b2, a2, c2: name-number order is not alphabetical.
  nameTab::nameNum("b2");
  // With the interning order b2 < a2 < c2, insertion order and name-number order differ, so the
  // checks below can tell which order each operation keeps.
  nameTab::nameNum("a2");
  nameTab::nameNum("c2");
  // Inserted a2, c2, b2; listed as b2, c2, a2, the reverse of insertion.
  const SetHandle s = setOf({"a2", "c2", "b2"});
  EXPECT_EQ(elements(s), (Names{"b2", "c2", "a2"})) << "newest insertion first";
  // c2 is already present, so the count stays 3 and the order b2, c2, a2 is untouched.
  sets::insertIntoSet(s, nameTab::nameNum("c2"));
  EXPECT_EQ(sets::count(s), 3) << "inserting a present element changes nothing";
  // pickElement gives b2, the head of the list, which is the newest insertion.
  EXPECT_EQ(nameTab::numName(sets::pickElement(s)), "b2");

  const SetHandle u = setOf({"c2"});
  // setUnion writes into its first argument, so u itself is checked. The result lists b2, a2, c2,
  // the interning order, whatever order either operand kept.
  sets::setUnion(u, s);
  EXPECT_EQ(elements(u), (Names{"b2", "a2", "c2"})) << "mark-array results: name-number order";
  const SetHandle copy = sets::copySet(s);
  EXPECT_EQ(elements(copy), (Names{"b2", "a2", "c2"}));
  // With the empty prefix every element qualifies, and the result reverses s's list b2, c2, a2
  // into a2, c2, b2.
  const SetHandle pre = sets::subsetWithPrefix("", s);
  EXPECT_EQ(elements(pre), (Names{"a2", "c2", "b2"})) << "subsets reverse the source order";
  for (SetHandle h : {s, u, copy, pre}) sets::freeSet(h);
}

TEST(Sets, AlgebraAndComparison) {
  KalcModule::init();
  const SetHandle a = setOf({"p3", "q3", "r3"});
  const SetHandle b = setOf({"q3", "s3"});
  // Copies of a are passed because intersection and subtraction overwrite their first argument; a
  // must stay whole for the comparisons below.
  const SetHandle i = sets::setIntersection(sets::copySet(a), b);
  EXPECT_EQ(elements(i), (Names{"q3"}));
  const SetHandle d = sets::setSubtraction(sets::copySet(a), b);
  EXPECT_EQ(elements(d), (Names{"p3", "r3"}));
  const SetHandle e1 = sets::newEmptySet(), e2 = sets::newEmptySet();
  struct Case {
    const char* op;
    SetHandle x, y;
    bool want;
  };
  // Two empty sets are equal, so neither is a proper subset of the other and "~=" fails. i = {q3}
  // is a proper subset of a, and a is a proper superset of d = {p3, r3}.
  const Case cases[] = {{"==", e1, e2, true}, {"<=", e1, e2, true}, {">=", e1, e2, true},
                        {"<", e1, e2, false}, {">", e1, e2, false}, {"~=", e1, e2, false},
                        {"<", i, a, true},    {"<=", a, a, true},   {"<", a, a, false},
                        {">", a, d, true},    {"~=", a, b, true},   {"=", a, b, false}};
  // The operator text is streamed, so a failing case shows which comparison went wrong.
  for (const Case& c : cases) EXPECT_EQ(sets::setComparison(c.op, c.x, c.y), c.want) << c.op;
  for (SetHandle h : {a, b, i, d, e1, e2}) sets::freeSet(h);
}

TEST(Sets, HandlesAreReusedLowestFirst) {
  KalcModule::init();
  // x is made before y, so freeing x and asking for a new set must hand back x's handle while y is
  // still in use.
  const SetHandle x = sets::newEmptySet();
  const SetHandle y = sets::newEmptySet();
  sets::freeSet(x);
  EXPECT_EQ(sets::newEmptySet(), x);
  sets::freeSet(x);
  sets::freeSet(y);
}

TEST(Sets, Aggregates) {
  KalcModule::init();
  const SetHandle s = setOf({"1", "x", "5"});
  testing::internal::CaptureStderr();
  // The average is 2.0 = (1 + 5) / 3. x adds nothing to the total but still counts toward the
  // divisor, and it is reported under 'total'.
  EXPECT_DOUBLE_EQ(sets::avg(s), 2.0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "***Error: 'total' finds non-number: x\n");
  EXPECT_DOUBLE_EQ(sets::Max(s), 5.0);
  EXPECT_DOUBLE_EQ(sets::Min(s), 1.0);
  const SetHandle words = setOf({"u", "v"});
  testing::internal::CaptureStderr();
  // With no numeric element the maximum is 0.0. Both names are reported, v before u, which is list
  // order: newest insertion first.
  EXPECT_DOUBLE_EQ(sets::Max(words), 0.0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "***Error: 'max' finds non-number: v\n***Error: 'max' finds non-number: u\n");
  sets::freeSet(s);
  sets::freeSet(words);
}

TEST(Sets, QuotedForm) {
  KalcModule::init();
  struct Case {
    std::string name, want;
  };
  // Names of letters, digits, '#', '/', '$', '_' and bytes above 127 stay bare. A blank, the empty
  // name, a quote, a tab or byte 127 forces double quotes, and byte 127 is written as "\d".
  const Case cases[] = {{"plain", "plain"},
                        {"a b", "\"a b\""},
                        {"", "\"\""},
                        {"say \"hi\"", "\"say \\\"hi\\\"\""},
                        {"tab\there", "\"tab\\there\""},
                        {"x#1/$_y", "x#1/$_y"},
                        {"\x7f", "\"\\d\""},
                        {"caf\xc3\xa9", "caf\xc3\xa9"}};
  for (const Case& c : cases) EXPECT_EQ(sets::quotedForm(c.name), c.want) << c.name;
}

// The names a set file holds, in the order read back (increasing name number).
Names readSetFile(const std::string& bytes) {
  // Read into a fresh set, so repeated names in the bytes collapse to one element.
  std::istringstream in(bytes);
  const SetHandle s = sets::newEmptySet();
  sets::getSet(in, s);
  Names r = elements(s);
  sets::freeSet(s);
  return r;
}

TEST(SetFiles, TokenReader) {
  KalcModule::init();
  struct Case {
    const char* what;
    std::string bytes;
    Names want;
  };
  const Case cases[] = {
      {"blank-separated words, any white space",
       " tk-a\ttk-b\r\n\f tk-c\n",
       {"tk-a", "tk-b", "tk-c"}},
      {"a word runs to white space, quotes and all", "tk-x\"y\\n", {"tk-x\"y\\n"}},
      {"quoted with blanks", "\"tk a b\"", {"tk a b"}},
      {"the empty name", "\"\"", {""}},
      {"the writer's eight escapes",
       "\"tk\\n\\t\\f\\r\\e\\d\\\"\\\\\"",
       {"tk\n\t\f\r\x1b\x7f\"\\"}},
      {"backspace, apostrophe and caret escapes", "\"tk\\b\\'\\^\"", {"tk\b'^"}},
      {"a caret stands for itself", "\"tk^A^?\"", {"tk^A^?"}},
      {"a zero byte ends the name", "\"tk-zero\\0cut\"", {"tk-zero"}},
      {"an unknown escape keeps its letter", "\"tk\\q\"", {"tkq"}},
      {"a quote left open runs to the end", "\"tk open", {"tk open"}},
      {"duplicates collapse", "tk-d tk-d \"tk-d\"", {"tk-d"}},
      {"at most 255 characters", std::string(300, 'T'), {std::string(255, 'T')}},
      {"nothing at all", " \n\t ", {}},
  };
  // Each case names the rule it checks. A bare word ends only at white space, so quotes and
  // backslashes inside it are kept literally; 300 bytes are cut to 255.
  for (const Case& c : cases) EXPECT_EQ(readSetFile(c.bytes), c.want) << c.what;
}

TEST(SetFiles, WrittenSetsReadBackTheSame) {
  KalcModule::init();
  // Names of any printable characters, blanks and the writer's escaped characters; only control
  // characters without an escape are left out.
  const std::string alphabet =
      " !\"#$%&'()*+,-./0123456789:;<=>?@AZ[\\]^_`az{|}~\n\t\f\r\x1b\x7f\xc3\xa9";
  // Fixed seed, so a failing round repeats. Each round builds 0 to 5 names of 0 to 39 characters,
  // writes them with putSet and reads them back with getSet.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const SetHandle s = sets::newEmptySet();
    // random() % 6 gives 0 to 5 names. A repeated name collapses, so the set may hold fewer.
    for (int k = random() % 6; k > 0; --k) {
      std::string name;
      for (int len = random() % 40; len > 0; --len) name += alphabet[random() % alphabet.size()];
      sets::insertIntoSet(s, nameTab::nameNum(name));
    }
    std::ostringstream out;
    sets::putSet(out, s);
    const SetHandle back = sets::newEmptySet();
    std::istringstream in(out.str());
    sets::getSet(in, back);
    // The written text is streamed on failure, showing which quoting or escape did not read back.
    EXPECT_TRUE(sets::setComparison("==", s, back)) << out.str();
    sets::freeSet(s);
    sets::freeSet(back);
  }
}
}  // namespace

namespace {
// Whole-set operations take one of two routes by the sizes of the sets against the number of
// names; both must give the reference result, listed in increasing name-number order.
TEST(Sets, AlgebraMatchesReferenceForSmallAndLargeSets) {
  KalcModule::init();
  // Interns names until there are 60,000, so the 20,000-element sets are a third of all names
  // while the 5- and 40-element sets are tiny.
  for (int i = 0; nameTab::nameCount() < 60'000; ++i) nameTab::nameNum("ref-" + std::to_string(i));
  std::mt19937 gen(11);
  const int32_t names = nameTab::nameCount();
  for (int32_t size : {5, 40, 20'000}) {
    std::set<NameNum> ra, rb;
    const SetHandle a = sets::newEmptySet(), b = sets::newEmptySet();
    while (static_cast<int32_t>(ra.size()) < size) {
      // e lies in 1 .. names, so every element is an interned name number.
      const NameNum e = 1 + static_cast<NameNum>(gen() % names);
      // insertNew is called only when ra.insert reports a new element, so a never receives a
      // duplicate, and ra mirrors a exactly.
      if (ra.insert(e).second) sets::insertNew(a, e);
    }
    while (static_cast<int32_t>(rb.size()) < size) {
      // About half of b is shared with a.
      const NameNum e = gen() % 2 ? *std::next(ra.begin(), static_cast<long>(gen() % ra.size()))
                                  : 1 + static_cast<NameNum>(gen() % names);
      if (rb.insert(e).second) sets::insertNew(b, e);
    }
    auto listOf = [](SetHandle s) {
      std::vector<NameNum> v;
      for (int32_t c = sets::firstLoc(s); c != 0; c = sets::nextLoc(c))
        v.push_back(sets::element(c));
      return v;
    };
    std::vector<NameNum> want;
    // std::set iterates in increasing order, so the standard algorithms give each expected result
    // already sorted by name number.
    std::set_union(ra.begin(), ra.end(), rb.begin(), rb.end(), std::back_inserter(want));
    EXPECT_EQ(listOf(sets::setUnion(sets::copySet(a), b)), want) << "union of " << size;
    want.clear();
    std::set_intersection(ra.begin(), ra.end(), rb.begin(), rb.end(), std::back_inserter(want));
    EXPECT_EQ(listOf(sets::setIntersection(sets::copySet(a), b)), want) << "intersection";
    want.clear();
    std::set_difference(ra.begin(), ra.end(), rb.begin(), rb.end(), std::back_inserter(want));
    const SetHandle d = sets::setSubtraction(sets::copySet(a), b);
    EXPECT_EQ(listOf(d), want) << "difference";
    EXPECT_EQ(sets::count(d), static_cast<int32_t>(want.size()));
    EXPECT_EQ(listOf(sets::copySet(a)), std::vector<NameNum>(ra.begin(), ra.end())) << "copy";
    // d = a − b is a proper subset of a as long as b shares at least one element with a, which the
    // shared draws above make near certain.
    EXPECT_TRUE(sets::setComparison("<", d, a)) << "a proper subset, " << size;
    EXPECT_FALSE(sets::setComparison("==", a, b));
    EXPECT_TRUE(sets::setComparison("==", sets::copySet(a), a));
    EXPECT_TRUE(sets::setComparison(">=", a, sets::newEmptySet()));
    // Runs once per size, so the copies and empty sets made inline in the checks are reclaimed
    // before the next, larger round.
    sets::freeUnusedSets(Facts::relNames());  // the copies above are held by no variable
  }
}
}  // namespace
