// Unit tests of TA reading and writing: generated TA files with awkward names read into the
// tuples of the mapping, written back with putta and read again to the same tuples and the same
// bytes; the list and prefix forms; reading damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/predef.h"
#include "factbase/prefixes.h"
#include "factbase/ropepool.h"
#include "factfiles/taoutput.h"
#include "factfiles/taparse.h"
#include "interp/filecmds.h"
#include "interp/kalcmod.h"
#include "interp/kalcmod_internal.h"
#include "relops/relops.h"
#include "scan_helpers.h"

namespace {
using scantest::TextTuple;

// What a stored name stands for, read the slow way: a reserved prefix ("$_@_", "$_", "@_") stays,
// a long string after it is its text, a list name "$LIST_<n>" is "LIST" and the text of name n.
std::string meaning(NameNum n) {
  std::string s(nameTab::numName(n));
  std::string prefix;
  for (const char* p : {"$_@_", "$_", "@_"})
    if (s.rfind(p, 0) == 0) {
      prefix = p;
      break;
    }
  std::string rest = s.substr(prefix.size());
  if (const int32_t k = RopePool::ropeNumberOf(rest))
    return prefix + std::string(RopePool::rope(k).text());
  if (rest.rfind("$LIST_", 0) == 0 && rest.size() > 6 &&
      rest.find_first_not_of("0123456789", 6) == std::string::npos)
    return prefix + "LIST" + std::string(nameTab::numName(std::stoi(rest.substr(6))));
  return s;
}

std::vector<TextTuple> tableMeanings() {
  std::vector<TextTuple> out;
  for (int32_t i = 1; i <= Globals::DBSize(); ++i)
    out.push_back(
        {meaning(Globals::DBRel()[i]), meaning(Globals::DBSrc()[i]), meaning(Globals::DBTrg()[i])});
  return out;
}

// Every name in double quotes, with the eight escapes: the reader takes any name so.
std::string quoted(const std::string& s) { return scantest::escapedInQuotes(s); }

// A TA file made at random, with the tuples the mapping gives for it in file order, and after
// each attribute block or tuple line the file's length (every tuple before it is complete).
class TAFile {
 public:
  explicit TAFile(uint32_t seed) : gen_(seed) {}
  int pick(int n) { return static_cast<int>(gen_() % static_cast<unsigned>(n)); }

  // Awkward names: the quoting and escape characters, blanks, braces, "=", bytes above 127,
  // empty names, names of 235 characters (the longest ordinary name) and long strings. Never a
  // word the reader gives a meaning in every place (a section word, INCLUDE, a bracket).
  std::string name(bool plain = false) {
    const std::string special = "\n\t\f\r\x1b\x7f\"\\ '(){}=:/,_";
    const int shape = pick(30);
    int len = shape == 0 ? 0 : shape == 1 ? 235 : shape == 2 ? 236 + pick(300) : 1 + pick(12);
    if (plain && len > 40) len = 1 + pick(40);
    std::string s;
    for (int i = 0; i < len; ++i) {
      const int k = pick(4);
      if (k == 0)
        s += special[pick(static_cast<int>(special.size()))];
      else if (k == 1)
        s += static_cast<char>(1 + pick(255));
      else
        s += static_cast<char>('a' + pick(26));
    }
    for (char& c : s)
      if (c == 26 || c == 0) c = 'z';
    static const std::set<std::string> reserved = {
        "SCHEME",      "FACT", "INCLUDE",
        "### EOF ###", "=",    "{",
        "}",           ")",    "$$ LEFT PAREN WITHOUT QUOTES"};
    if (reserved.count(s)) s += "!";
    // Parts of lists and edges are split at ",_" when written.
    if (plain)
      for (size_t at; (at = s.find(",_")) != std::string::npos;) s[at] = ';';
    return s;
  }
  std::string token(const std::string& s) {
    const bool bare =
        !s.empty() && s.find_first_of("\n\t\f\r\x1b\x7f\"\\ '(){}=/") == std::string::npos;
    return bare && pick(2) ? s : quoted(s);
  }
  void line(const std::string& s) { text += s + (pick(8) == 0 ? " // a note\n" : "\n"); }
  void tuple(const std::string& src, const std::string& rel, const std::string& trg) {
    tuples.push_back({rel, src, trg});
  }

  // Parts whose bracketed text is exactly 255 characters now and then, else short ones.
  std::vector<std::string> parts(int count, bool atLimit) {
    std::vector<std::string> out;
    int room = 255 - 2 - 2 * count;
    for (int i = 0; i < count; ++i) {
      std::string p = name(true);
      if (atLimit) {
        const int left = count - i;
        p.assign(std::min(235, room - (left - 1)), static_cast<char>('k' + i));
        if (left == 1) p.assign(std::min(235, room), 'z');
      }
      room -= static_cast<int>(p.size());
      out.push_back(p);
    }
    return out;
  }
  static std::string joined(const std::vector<std::string>& parts) {
    std::string s = "[_";
    for (size_t i = 0; i < parts.size(); ++i) s += (i ? ",_" : "") + parts[i];
    return s + "_]";
  }

  // Sections of random kinds; kind 0 .. 3 only of that kind, and without the header line (a
  // file to be included into a section of that kind). INCLUDE lines come anywhere in a section
  // for which an included file is given.
  struct Included {
    std::string path;
    std::vector<TextTuple> tuples;
  };
  Included includes[4];
  void make(int sections, int onlyKind = -1) {
    for (int k = 0; k < sections; ++k) {
      const int kind = onlyKind >= 0 ? onlyKind : pick(4);
      const bool scheme = kind & 1, attrs = kind & 2;
      if (onlyKind < 0)
        line(std::string(scheme ? "SCHEME" : "FACT") + (attrs ? " ATTRIBUTE :" : " TUPLE :"));
      for (int n = 1 + pick(12); n > 0; --n) {
        if (!includes[kind].path.empty() && pick(10) == 0) {
          line("INCLUDE " + token(includes[kind].path) + " :");
          for (const TextTuple& t : includes[kind].tuples) tuples.push_back(t);
          ends.push_back({text.size(), tuples.size()});
        }
        if (attrs)
          block(scheme);
        else
          tupleLine(scheme);
        ends.push_back({text.size(), tuples.size()});
      }
    }
  }

  void tupleLine(bool scheme) {
    const int which = pick(6);
    const std::string rel = which == 0              ? (scheme ? "$INHERIT" : "$INSTANCE")
                            : which == 1 && !scheme ? "contain"
                                                    : name();
    const std::string a = name(), b = name();
    line(token(rel) + " " + token(a) + "\t" + token(b));
    if (scheme)
      tuple("$_" + a, rel == "$INHERIT" ? rel : "$_" + rel, "$_" + b);
    else
      tuple(a, rel, rel == "$INSTANCE" ? "$_" + b : b);
  }

  void block(bool scheme) {
    std::string head, owner;
    if (pick(3) == 0) {
      if (scheme) {
        const std::string r = name(true);  // inside "[?...?]" a long string stays "$STR_<k>"
        head = "( " + token(r) + " )";
        owner = "$_[?" + r + "?]";
      } else {
        const std::vector<std::string> p = parts(3, pick(3) == 0);
        head = "(" + token(p[0]) + " " + token(p[1]) + " " + token(p[2]) + ")";
        owner = joined(p);
      }
    } else {
      const std::string e = name();
      head = token(e);
      owner = scheme ? "$_" + e : e;
    }
    std::string body;
    for (int n = pick(4); n >= 0; --n) {
      const std::string x = name();
      body += " " + token(x);
      const std::string rel = (scheme ? "$_@_" : "@_") + x;
      const int kind = pick(5);
      if (scheme && kind == 0) {
        tuple(owner, rel, "$_No_Attr");
      } else if (kind == 1) {
        const std::vector<std::string> p = parts(pick(5), pick(4) == 0);
        body += " = (";
        for (const std::string& m : p) body += " " + token(m);
        body += " )";
        tuple(owner, rel, (scheme ? "$_LIST" : "LIST") + joined(p));
      } else {
        const std::string v = name();
        body += " = " + token(v);
        tuple(owner, rel, scheme ? "$_" + v : v);
      }
    }
    line(head + "\t{" + body + " }");
  }

  std::string text;
  std::vector<TextTuple> tuples;
  struct End {
    size_t bytes, tuples;  // the file's length after a line or block, the tuples up to there
  };
  std::vector<End> ends;

 private:
  std::mt19937 gen_;
};

TEST(TARoundTrip, GeneratedFilesReadWriteAndReadBackTheSame) {
  for (const uint32_t seed : {7u, 2024u, 31337u}) {
    scantest::freshFactBase();
    TAFile f(seed);
    for (int kind = 0; kind < 4; ++kind) {
      TAFile inc(seed + 1 + kind);
      inc.make(1, kind);
      f.includes[kind] = {scantest::writeFile("inc" + std::to_string(kind) + ".ta", inc.text),
                          inc.tuples};
    }
    f.make(40);
    const std::string path = scantest::writeFile("gen.ta", f.text);
    testing::internal::CaptureStderr();
    KalcModule::getta(path, false);  // added to the empty table: every tuple stays, duplicates too
    ASSERT_EQ(testing::internal::GetCapturedStderr(), "") << "seed " << seed;
    const std::vector<TextTuple> read = tableMeanings();
    ASSERT_EQ(read.size(), f.tuples.size()) << "seed " << seed;
    for (size_t i = 0; i < read.size(); ++i)
      ASSERT_EQ(read[i], f.tuples[i]) << "seed " << seed << ", tuple " << i + 1;
    // Written and read back (getta drops duplicates), the table holds the same tuples; written
    // again, the file is the same.
    KalcModule::deleteDuplicateTuples(1);
    std::vector<TextTuple> want = tableMeanings();
    std::sort(want.begin(), want.end());
    const std::string out1 = scantest::scratchDir() + "/out1.ta";
    const std::string out2 = scantest::scratchDir() + "/out2.ta";
    KalcModule::putta(out1);
    testing::internal::CaptureStderr();
    KalcModule::getta(out1, true);
    ASSERT_EQ(testing::internal::GetCapturedStderr(), "") << "seed " << seed;
    std::vector<TextTuple> got = tableMeanings();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << "seed " << seed;
    KalcModule::putta(out2);
    EXPECT_EQ(scantest::readFile(out2), scantest::readFile(out1)) << "seed " << seed;
    EXPECT_TRUE(Globals::relCountsInStep());
  }
}

// Fact tuples are scanned in runs of plain words with their names made in groups; with verbal
// on, one token at a time with each name made as it comes. Both give the same names in the same
// order and the same tuples, around "$INSTANCE" tuples, section words and includes alike.
TEST(TAReading, RunsOfWordsNameAsOneTokenAtATime) {
  TAFile f(99u);
  for (int kind = 0; kind < 4; ++kind) {
    TAFile inc(100u + kind);
    inc.make(1, kind);
    f.includes[kind] = {scantest::writeFile("inc" + std::to_string(kind) + ".ta", inc.text),
                        inc.tuples};
  }
  f.make(60);
  // Plain lines where each "$INSTANCE" tuple is followed by new names: its target's prefixed
  // name must come before them.
  std::string plain = "FACT TUPLE :\n";
  for (int i = 0; i < 3000; ++i)
    plain += (i % 7 == 3 ? "$INSTANCE e" : "calls f") + std::to_string(i) + " t" +
             std::to_string(i % 50) + "\n";
  const std::string path = scantest::writeFile("runs.ta", plain + f.text + plain);
  struct Table {
    std::vector<std::string> names;
    std::vector<NameNum> rel, src, trg;
  };
  auto load = [&](bool verbal) {
    scantest::freshFactBase();
    scantest::loadQuietly(verbal, [&] { KalcModule::getta(path, false); });
    Table t;
    for (NameNum k = 1; k <= nameTab::nameCount(); ++k) t.names.emplace_back(nameTab::numName(k));
    for (int32_t i = 1; i <= Globals::DBSize(); ++i) {
      t.rel.push_back(Globals::DBRel()[i]);
      t.src.push_back(Globals::DBSrc()[i]);
      t.trg.push_back(Globals::DBTrg()[i]);
    }
    return t;
  };
  const Table inRuns = load(false), oneByOne = load(true);
  ASSERT_GT(oneByOne.rel.size(), 1000u);
  ASSERT_EQ(inRuns.names, oneByOne.names);
  EXPECT_EQ(inRuns.rel, oneByOne.rel);
  EXPECT_EQ(inRuns.src, oneByOne.src);
  EXPECT_EQ(inRuns.trg, oneByOne.trg);
}

TEST(TAReading, ListsAndPrefixes) {
  scantest::freshFactBase();
  const std::string path = scantest::writeFile(
      "lists.ta", "FACT ATTRIBUTE :\na { x = ( p q ) y = ( p q ) z = ( ) w = ( ( ) }\n");
  KalcModule::getta(path, true);
  ASSERT_EQ(Globals::DBSize(), 4);
  const auto& trg = Globals::DBTrg();
  const auto listOf = [](const char* text) {
    return nameTab::nameNum("$LIST_" + std::to_string(nameTab::nameNum(text)));
  };
  EXPECT_EQ(trg[1], listOf("[_p,_q_]"));
  EXPECT_EQ(trg[2], trg[1]) << "equal lists are one name";
  EXPECT_EQ(trg[3], listOf("[__]"));
  EXPECT_EQ(trg[4], listOf("[_$$ LEFT PAREN WITHOUT QUOTES_]")) << "lists do not nest";

  struct Case {
    const char* prefix;
    std::string text, want, message;
  };
  const std::string n253(253, 'n'), n254(254, 'n'), n252(252, 'n');
  const Case cases[] = {
      {"$_", n253, "$_" + n253, ""},
      {"$_", n254, "$_" + n252, "***Error: Scheme name too long: " + n254 + "\n"},
      {"$_@_", n253, "$_@_" + std::string(249, 'n'),
       "***Error: Attribute name too long: " + n253 + "\n"},
      {"@_", n254, "@_" + n252, "***Error: Attribute name too long: " + n254 + "\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    const NameNum n = Prefixes::prefixedName(c.prefix, c.text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    EXPECT_EQ(nameTab::numName(n), c.want);
  }
}

TEST(TAWriting, KindsAndOddNames) {
  scantest::freshFactBase();
  struct Case {
    const char* relation;
    int32_t kind;
  };
  const Case kinds[] = {{"contain", 6}, {"$INSTANCE", 3}, {"$INHERIT", 0}, {"@_x", 5},
                        {"$_@_x", 2},   {"$_x", 1},       {"$_", 1},       {"@x", 4},
                        {"$x", 4},      {"calls", 4},     {"$_@", 1},      {"@_", 5}};
  for (const Case& c : kinds)
    EXPECT_EQ(TAOutput::findKindOfRel(nameTab::nameNum(c.relation)), c.kind) << c.relation;
  // Scheme-level names without the prefix (written as they are), a list name that names no
  // list, an edge and a relation entity whose parts need quotes: written without reading past
  // a name, and readable.
  auto add = [](const char* s, const char* r, const char* t) {
    Facts::insertDB(nameTab::nameNum(s), nameTab::nameNum(r), nameTab::nameNum(t));
  };
  add("$", "$_r", "x");
  add("$_[?a b?]", "$_@_w", "$");
  add("[_a b,_c,_d_]", "@_v", "$LIST_999999");
  add("e", "@_v", "$LIST_1");
  add("e", "@_u", "$LIST_x");
  const std::string path = scantest::scratchDir() + "/odd.ta";
  KalcModule::putta(path);
  EXPECT_EQ(scantest::readFile(path),
            "SCHEME TUPLE :\nr\t$\tx\nSCHEME ATTRIBUTE :\n(\"a b\")\t{w=$}\n"
            "FACT ATTRIBUTE :\n(\"a b\" c d)\t{v=$LIST_999999}\ne\t{v=$LIST_1 u=$LIST_x}\n");
}

// The fuzz loop: valid TA with random damage after some point, or random bytes. Reading never
// crashes or hangs, and every tuple whose line or block lies wholly before the damage is kept.
TEST(TAReading, DamagedInputKeepsEveryTupleBeforeTheDamage) {
  std::mt19937 gen(8'675'309u);
  auto pick = [&](size_t n) { return static_cast<size_t>(gen() % n); };
  const std::string nasty = "\"'\\\n\r\x1a\f(){}=:/ \t";
  const char* const words[] = {"SCHEME", "FACT", "TUPLE", "ATTRIBUTE", ":",         "(",
                               ")",      "{",    "}",     "=",         "$INSTANCE", "\n"};
  for (int round = 0; round < 300; ++round) {
    scantest::freshFactBase();
    TAFile f(static_cast<uint32_t>(round) * 7919u + 1u);
    std::vector<TextTuple> want;
    const int shape = static_cast<int>(pick(6));
    if (shape == 0) {
      f.text.resize(1 + pick(6000));
      for (char& c : f.text) c = static_cast<char>(gen());
    } else {
      f.make(1 + static_cast<int>(pick(4)));
      const size_t damage = pick(f.text.size() + 1);
      scantest::damageFrom(f.text, damage, gen, nasty, 6,
                           [&] { return std::string(" ") + words[pick(std::size(words))] + " "; });
      // The tuples of the lines and blocks that end before the damage.
      size_t kept = 0;
      for (const TAFile::End& e : f.ends)
        if (e.bytes <= damage) kept = e.tuples;
      want.assign(f.tuples.begin(), f.tuples.begin() + static_cast<long>(kept));
    }
    const std::string path = scantest::writeFile("damaged.ta", f.text);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool stopped = false;
    try {
      Facts::clearDB();
      KalcModule::getta(path, false);  // no duplicate removal: the file's order stays
    } catch (const Globals::FatalError&) {
      stopped = true;
    }
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(stopped) << "round " << round;
    const std::vector<TextTuple> got = tableMeanings();
    ASSERT_GE(got.size(), want.size()) << "round " << round;
    for (size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(got[i], want[i]) << "round " << round << ", tuple " << i + 1;
    ASSERT_TRUE(Globals::relCountsInStep()) << "round " << round;
  }
}
}  // namespace
