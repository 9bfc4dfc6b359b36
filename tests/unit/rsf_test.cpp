// Unit tests of RSF reading and writing: the name-writing rule and the output blocks, the older
// writer's quoting, putdb/getdb round trips of generated awkward names, the order in which names
// are made, and reading damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/predef.h"
#include "factbase/ropepool.h"
#include "factbase/sets.h"
#include "factfiles/taoutput.h"
#include "factfiles/tascan.h"
#include "interp/filecmds.h"
#include "interp/kalcmod.h"
#include "relops/relops.h"
#include "scan_helpers.h"

namespace {
using scantest::textOf;

// The name-writing rule spelled out slowly: what a name must look like in an RSF file.
std::string slowWrittenForm(const std::string& s) {
  // A name is written bare unless it is empty, begins with "//" or holds any of these bytes; for
  // example "a/b" stays bare while "x:y" must be quoted.
  const std::string special = "\n\t\f\r\x1b\x7f\"\\ '(){}=:";
  // rfind with position 0 is a prefix test, so only a leading "//" forces quotes, and "a//b" is
  // still written bare.
  bool quote = s.empty() || s.rfind("//", 0) == 0;
  for (char c : s) quote = quote || special.find(c) != std::string::npos;
  if (!quote) return s;
  return scantest::escapedInQuotes(s);
}

// What outputName writes for a name.
std::string written(NameNum n) {
  // Writes a single name to its own scratch file. outputClose must come before readFile so that
  // the whole written form is in the file when it is read.
  const std::string path = scantest::scratchDir() + "/name.out";
  EXPECT_TRUE(TAOutput::outputOpen(path));
  TAOutput::outputName(n);
  TAOutput::outputClose();
  return scantest::readFile(path);
}

TEST(TAOutputNames, QuotingTables) {
  KalcModule::init();
  // Every byte value from 0 to 255 is checked against the same byte set that slowWrittenForm uses;
  // byte 0 is expected never to need quoting.
  const std::string quoted = "\n\t\f\r\x1b\x7f\"\\ '(){}=:";
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(TAOutput::needsQuote(static_cast<unsigned char>(c)),
              c != 0 && quoted.find(static_cast<char>(c)) != std::string::npos)
        << c;
  // escapeCharLoc puts the i-th of these eight bytes at odd position 2i+1, so '\n' gives 1 and
  // '\\' gives 15. A byte with no escape gives 0, even a blank that forces quotes.
  const unsigned char escaped[] = {'\n', '\t', '\f', '\r', 27, 127, '"', '\\'};
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(TAOutput::escapeCharLoc(escaped[i]), 2 * i + 1);
  EXPECT_EQ(TAOutput::escapeCharLoc(' '), 0);
  EXPECT_EQ(TAOutput::escapeCharLoc('a'), 0);
}

TEST(TAOutputNames, NameWritingRule) {
  KalcModule::init();
  struct Case {
    std::string name, want;
  };
  // Each case is checked against both outputName and slowWrittenForm, so the two must agree. Bytes
  // above 127 and control bytes such as 1 and 31 stay bare. Texts that only look like long-string
  // names, such as "$STR_999999", are expected as their own text.
  const Case cases[] = {
      {"a", "a"},
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"x:y", "\"x:y\""},
      {"it's", "\"it's\""},
      {"a/b", "a/b"},
      {"x#1", "x#1"},
      {"$_foo", "$_foo"},
      {"\xe9t\xe9", "\xe9t\xe9"},
      {"\x01\x1f", "\x01\x1f"},
      {"//x", "\"//x\""},  // bare, it would read back as a comment
      {"//", "\"//\""},
      {"a//b", "a//b"},
      {"/", "/"},
      {"(", "\"(\""},
      {"=", "\"=\""},
      {"}", "\"}\""},
      {"a\nb", "\"a\\nb\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\t\f\r\x1b\x7f", "\"\\t\\f\\r\\e\\d\""},
      {"$STR_", "$STR_"},
      {"$STR_0", "$STR_0"},
      {"$STR_999999", "$STR_999999"},
      {"$STR_1x", "$STR_1x"},
  };
  for (const Case& c : cases) {
    // nameNum turns the test text into a name number, so outputName is driven exactly as the
    // writer would drive it.
    EXPECT_EQ(written(nameTab::nameNum(c.name)), c.want) << c.name;
    EXPECT_EQ(slowWrittenForm(c.name), c.want) << c.name;
  }
}

TEST(TAOutputNames, LongStringsAreWrittenAsTheirText) {
  scantest::freshFactBase();
  // Three texts longer than 255 characters: the first stays bare, a blank forces quotes in the
  // second, and a leading "//" forces them in the third.
  const std::string plain(300, 'L'), blank = std::string(250, 'b') + " x",
                                     comment = "//" + std::string(280, 'c');
  for (const std::string& text : {plain, blank, comment}) {
    // The size + 1 stores the terminating NUL along with the text. k is the rope number that the
    // "$STR_k" name refers to, and outputName must write the stored text rather than that name.
    const int32_t k =
        RopePool::AllocAndStore(text.c_str(), static_cast<int32_t>(text.size()) + 1, 0);
    EXPECT_EQ(written(nameTab::nameNum("$STR_" + std::to_string(k))), slowWrittenForm(text));
  }
}

TEST(TAOutputNames, OutputInBlocksKeepsEveryByte) {
  KalcModule::init();
  // The fixed seed makes the byte stream the same on every run.
  std::mt19937 gen(99u);
  std::string want;
  const std::string path = scantest::scratchDir() + "/blocks.out";
  ASSERT_TRUE(TAOutput::outputOpen(path));
  // About 2.6 million bytes in pieces of 1 to 300 equal letters. Each piece is sent either whole
  // through outputString or byte by byte through outputChar, so both paths are checked at many
  // offsets.
  while (want.size() < 2'600'000) {
    std::string piece(1 + gen() % 300, static_cast<char>('a' + gen() % 26));
    if (gen() % 2) {
      TAOutput::outputString(piece);
    } else {
      for (char c : piece) TAOutput::outputChar(static_cast<unsigned char>(c));
    }
    want += piece;
  }
  TAOutput::outputClose();
  EXPECT_EQ(scantest::readFile(path), want);
  TAOutput::outputChar('z');  // no output open: nothing is written anywhere
  EXPECT_EQ(scantest::readFile(path), want);
}

TEST(OlderWriter, QuotingAndLimits) {
  KalcModule::init();
  struct Case {
    const char* what;
    std::string name, want, messages;
  };
  const std::string a250(250, 'a');
  // The cases show a limit of 252 written characters between the quotes. A 254-character name
  // keeps 252. After 250 a's, the first quote is kept escaped (252 with its backslash) and the
  // second is deleted. Of 253 k's and a tab, 252 k's are kept. Each cut prints one error line.
  const Case cases[] = {
      {"plain", "abc", "abc", ""},
      {"empty", "", "\"\"", ""},
      {"blank", "a b", "\"a b\"", ""},
      {"escapes", "a\n\"\\", "\"a\\n\\\"\\\\\"", ""},
      {"no // rule in the older form", "//x", "//x", ""},
      {"254 characters lose two", "x " + std::string(252, 'y'),
       "\"x " + std::string(250, 'y') + "\"",
       "***Error: chopping too long string: 'x yyyyyyyyyyyyyyyyyy ... '\n"},
      {"an escape that no longer fits is deleted", a250 + "\"\"", "\"" + a250 + "\\\"\"",
       "***Error: Deleting escape char in too long string: ' ... aaaaaaaa\\\"\" ... '\n"},
      {"253 characters: the tab is deleted", std::string(253, 'k') + "\t",
       "\"" + std::string(252, 'k') + "\"",
       "***Error: chopping too long string: 'kkkkkkkkkkkkkkkkkkkk ... '\n"},
  };
  for (const Case& c : cases) {
    // Standard error is captured for each case on its own, so each case's messages are compared
    // apart from the others.
    testing::internal::CaptureStderr();
    EXPECT_EQ(sets::quotedForm(c.name), c.want) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages) << c.what;
  }
}

// Awkward names: every byte but 0 and 26 (the format's end mark), with the quoting and escape
// characters, slashes and blanks far more often than by chance; empty names; names of 230 to
// 255 characters (long strings once read back); and long strings of up to 600 characters.
class AwkwardNames {
 public:
  explicit AwkwardNames(uint32_t seed) : gen_(seed) {}
  // One name in 20 is empty, one in 20 has 230 to 255 characters, and the rest have 1 to 24. Each
  // character is a quoting-relevant byte one time in four, any byte from 1 to 255 one time in
  // four, and a lowercase letter otherwise.
  std::string next() {
    const std::string special = "\n\t\f\r\x1b\x7f\"\\ '(){}=:/";
    std::string s;
    const int shape = pick(20);
    const int len = shape == 0 ? 0 : shape == 1 ? 230 + pick(26) : 1 + pick(24);
    for (int i = 0; i < len; ++i) {
      const int k = pick(4);
      if (k == 0)
        s += special[pick(static_cast<int>(special.size()))];
      else if (k == 1)
        s += static_cast<char>(1 + pick(255));
      else
        s += static_cast<char>('a' + pick(26));
    }
    // One name in 15 gets a leading "//", with its body cut to 200 bytes, so it has at most 202
    // characters.
    if (pick(15) == 0) s = "//" + s.substr(0, 200);
    for (char& c : s)
      if (c == 26 || c == 0) c = 'z';
    // "!" is appended to these two texts so that no generated name equals the INCLUDE directive
    // word or "### EOF ###".
    if (s == "INCLUDE" || s == "### EOF ###") s += "!";
    return s;
  }
  // Returns a value from 0 to n-1 by taking the generator's output modulo n; n must be positive.
  int pick(int n) { return static_cast<int>(gen_() % static_cast<unsigned>(n)); }

 private:
  std::mt19937 gen_;
};

// A name for text: long texts become long strings, as the scanner makes them.
NameNum nameFor(const std::string& text) {
  // Texts of up to 255 bytes become ordinary names. Longer texts are stored in the rope pool and
  // named "$STR_k" with k as their rope number.
  if (text.size() <= 255) return nameTab::nameNum(text);
  const int32_t k = RopePool::AllocAndStore(text.c_str(), static_cast<int32_t>(text.size()) + 1, 0);
  return nameTab::nameNum("$STR_" + std::to_string(k));
}

using scantest::TextTuple;

std::vector<TextTuple> tableTexts() {
  std::vector<TextTuple> out;
  // The tuple table is indexed from 1 to DBSize. textOf turns long-string names back into their
  // stored text.
  for (int32_t i = 1; i <= Globals::DBSize(); ++i)
    out.push_back(
        {textOf(Globals::DBRel()[i]), textOf(Globals::DBSrc()[i]), textOf(Globals::DBTrg()[i])});
  return out;
}

TEST(RsfRoundTrip, GeneratedAwkwardNamesReadBackTheSame) {
  scantest::freshFactBase();
  AwkwardNames names(20'240'611u);
  std::vector<std::string> pool;
  for (int i = 0; i < 3000; ++i) pool.push_back(names.next());
  for (int i = 0; i < 40; ++i) {
    // Forty long texts of 256 to 600 characters, built from the first bytes of random pool names;
    // an empty pool name gives a blank.
    std::string longText(256 + names.pick(345), 'q');
    for (char& c : longText) {
      const std::string& from = pool[names.pick(3000)];
      c = from.empty() ? ' ' : from[0];
    }
    pool.push_back(longText);
  }
  for (const char* fixed : {"", " ", "//", "//x", "/", "a//b", "\"", "'", "\\", "(", ")", "=",
                            "$STR_999999", "$$ LEFT PAREN WITHOUT QUOTES", "### EOF ##"})
    pool.push_back(fixed);
  // Every name at least once, then random triples: more than one output and input block.
  std::vector<TextTuple> want;
  Facts::clearDB();
  const int32_t count = static_cast<int32_t>(pool.size());
  // While i < count, the relation is pool[i], so every pool text is used at least once; after that
  // all three parts are random.
  for (int32_t i = 0; want.size() < 40'000; ++i) {
    const std::string& r = pool[i < count ? i : names.pick(count)];
    const std::string& s = pool[names.pick(count)];
    const std::string& t = pool[names.pick(count)];
    // insertDB takes source, relation and target in that order, while TextTuple holds relation,
    // source and target.
    Facts::insertDB(nameFor(s), nameFor(r), nameFor(t));
    want.push_back({r, s, t});
  }
  const std::string path = scantest::scratchDir() + "/roundtrip.rsf";
  KalcModule::putdb(path);
  EXPECT_GT(scantest::readFile(path).size(), 2'000'000u);
  testing::internal::CaptureStderr();
  // With true, getdb replaces the table; with false it adds to it, as the missing-file case below
  // shows.
  KalcModule::getdb(path, true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(Globals::DBSize(), static_cast<int32_t>(want.size()));
  const std::vector<TextTuple> got = tableTexts();
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "tuple " << i + 1;
  EXPECT_TRUE(Globals::relCountsInStep());
  // Written once more from what was read, the file is the same.
  const std::string again = scantest::scratchDir() + "/roundtrip2.rsf";
  KalcModule::putdb(again);
  // The second file is compared byte for byte with the first, which requires the writer to give
  // the same output for the same table.
  EXPECT_EQ(scantest::readFile(again), scantest::readFile(path));
}

// Names are made in the order of the tokens, whether the reader names them in groups (the
// usual way) or one by one (with verbal on).
TEST(RsfReading, NamesAreMadeInTokenOrder) {
  std::mt19937 gen(4'242u);
  const std::string text = scantest::randomLexicalText(gen, 400'000);
  const std::string path = scantest::writeFile("order.rsf", text);
  std::vector<std::vector<std::string>> runs;
  for (const bool verbal : {false, true}) {
    scantest::freshFactBase();
    // Names made by freshFactBase come before first, so only the names made by the load are
    // collected.
    const NameNum first = nameTab::nameCount() + 1;
    scantest::loadQuietly(verbal, [&] { KalcModule::getdb(path, true); });
    std::vector<std::string> made;
    for (NameNum k = first; k <= nameTab::nameCount(); ++k) made.push_back(textOf(k));
    runs.push_back(made);
  }
  EXPECT_EQ(runs[0], runs[1]);
  // The file's name first, then each new text at its first token; a long token is always new.
  scantest::freshFactBase();
  std::set<std::string> known;
  // known starts with every name of a fresh base, so a text that is already predefined is never
  // expected as new. insert(...).second is true only the first time a text appears.
  for (NameNum k = 1; k <= nameTab::nameCount(); ++k) known.insert(textOf(k));
  std::vector<std::string> want{path};
  for (const scantest::Tok& t : scantest::referenceScan(text).tokens)
    if (t.text.size() >= 236 || known.insert(t.text).second) want.push_back(t.text);
  EXPECT_EQ(runs[0], want);
}

TEST(RsfReading, IncompleteTriplesAndMissingFiles) {
  scantest::freshFactBase();
  struct Case {
    const char* what;
    std::string text;
    int32_t tuples;
    std::string message;
  };
  // Each file has its second line holding the extra tokens. Four tokens give one tuple and "EOF
  // unexpected", five give one tuple and "Header or EOF unexpected", and six give two tuples with
  // no message.
  const Case cases[] = {
      {"four tokens", "R a b\nc", 1, "EOF unexpected"},
      {"five tokens", "R a b\nc d", 1, "Header or EOF unexpected"},
      {"six tokens", "R a b c d e", 2, ""},
  };
  for (const Case& c : cases) {
    const std::string path = scantest::writeFile("incomplete.rsf", c.text);
    testing::internal::CaptureStderr();
    KalcModule::getdb(path, true);
    const std::string err = testing::internal::GetCapturedStderr();
    // getdb with true replaces the table each time, so DBSize counts only the current file's
    // tuples.
    EXPECT_EQ(Globals::DBSize(), c.tuples) << c.what;
    EXPECT_EQ(err, c.message.empty() ? "" : "***Error: [" + path + ":2]: " + c.message + "\n")
        << c.what;
  }
  // before holds the two tuples of the last case. Both calls print the same two-line can't-open
  // message, which is compared once at the end.
  const int32_t before = Globals::DBSize();
  const std::string missing = scantest::scratchDir() + "/no-such.rsf";
  testing::internal::CaptureStderr();
  KalcModule::getdb(missing, false);
  EXPECT_EQ(Globals::DBSize(), before) << "adddb of a missing file keeps the table";
  KalcModule::getdb(missing, true);
  EXPECT_EQ(Globals::DBSize(), 0) << "getdb of a missing file leaves it empty";
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "***Error: Sorry, can't open file: '" + missing + "'\n" +
                "    Reason: No such file or directory\n" + "***Error: Sorry, can't open file: '" +
                missing + "'\n" + "    Reason: No such file or directory\n");
}

TEST(RsfReading, FatalTokenKeepsTheTuplesBefore) {
  scantest::freshFactBase();
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "r a" + std::to_string(i) + " b\n";
  // A single token of 100,000 bytes makes the reader throw Globals::FatalError, which is caught so
  // that the table can be checked.
  text += std::string(100'000, 'h') + " x y\n";
  const std::string path = scantest::writeFile("fatal.rsf", text);
  testing::internal::CaptureStderr();
  bool stopped = false;
  try {
    KalcModule::getdb(path, true);
  } catch (const Globals::FatalError&) {
    stopped = true;
  }
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(stopped);
  // The last triple is stored only once the token after it is read: that is the fault.
  EXPECT_EQ(Globals::DBSize(), 4999);
  // Tuples are numbered from 1 and sources from a0, so tuple 4999 holds a4998.
  EXPECT_EQ(textOf(Globals::DBSrc()[4999]), "a4998");
}

// The fuzz loop: valid RSF with random damage after some point, or random bytes. Reading never
// crashes or hangs, and every triple whose line lies wholly before the first damage is kept.
TEST(RsfReading, DamagedInputKeepsEveryTripleBeforeTheDamage) {
  scantest::freshFactBase();
  AwkwardNames names(31'337u);
  std::mt19937 gen(8'675'309u);
  auto pick = [&](size_t n) { return static_cast<size_t>(gen() % n); };
  const std::string nasty = "\"'\\\n\r\x1a\f(){}=:/ \t";
  for (int round = 0; round < 300; ++round) {
    std::string text;
    std::vector<TextTuple> triples;
    std::vector<size_t> ends;
    // One round in six is pure random bytes with no expected triples. Every other round writes 1
    // to 60 triples of awkward names, each part cut to 60 bytes.
    const int shape = static_cast<int>(pick(6));
    if (shape == 0) {
      text.resize(1 + pick(6000));
      for (char& c : text) c = static_cast<char>(gen());
    } else {
      for (size_t n = 1 + pick(60); triples.size() < n;) {
        TextTuple t{names.next(), names.next(), names.next()};
        for (std::string* s : {&t.rel, &t.src, &t.trg}) {
          if (s->size() > 60) s->resize(60);
          if (*s == "INCLUDE" || *s == "### EOF ###") *s += "!";
          // After a part comes a blank two times in three; otherwise a tab or a "// note" comment
          // that ends the line.
          text += slowWrittenForm(*s) + (pick(3) ? " " : pick(2) ? "\t" : " // note\n");
        }
        text += "\n";
        triples.push_back(t);
        // ends records the offset just past each triple's line, which is later compared with the
        // damage point.
        ends.push_back(text.size());
      }
      const size_t damage = pick(text.size() + 1);
      // Starting at the damage point, damageFrom inserts a nasty byte or a NUL, erases bytes,
      // overwrites a byte or truncates the text.
      scantest::damageFrom(text, damage, gen, nasty, 5, [] { return std::string(1, '\0'); });
      // Triples whose line ends after the damage point are dropped. A line that ends exactly at
      // the damage point is still expected.
      while (!ends.empty() && ends.back() > damage) {
        ends.pop_back();
        triples.pop_back();
      }
    }
    const std::string path = scantest::writeFile("damaged.rsf", text);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool stopped = false;
    try {
      KalcModule::getdb(path, true);
    } catch (const Globals::FatalError&) {
      stopped = true;
    }
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(stopped) << "round " << round;
    // At least as many tuples are required rather than exactly as many, because damaged text may
    // still read as further triples.
    ASSERT_GE(Globals::DBSize(), static_cast<int32_t>(triples.size())) << "round " << round;
    const std::vector<TextTuple> got = tableTexts();
    for (size_t i = 0; i < triples.size(); ++i)
      ASSERT_EQ(got[i], triples[i]) << "round " << round << ", tuple " << i + 1;
    ASSERT_TRUE(Globals::relCountsInStep()) << "round " << round;
  }
}
}  // namespace
