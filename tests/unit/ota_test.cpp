// Unit tests of the older TA reader and writer: the line scanner's tokens and messages, its
// INCLUDE stack, the writer's attribute values, and reading damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "factbase/globals.h"
#include "factbase/predef.h"
#include "factbase/ropepool.h"
#include "factfiles/otaoutput.h"
#include "factfiles/otaparse.h"
#include "factfiles/otascan.h"
#include "interp/kalcmod.h"
#include "relops/relops.h"
#include "scan_helpers.h"

namespace {
using scantest::Tok;

// Every token of text through the older scanner, read as the file "old.ta", with what the scan
// wrote on standard error.
std::vector<Tok> scanOld(const std::string& text, std::string& messages,
                         const std::string& name = "old.ta") {
  // The file is opened in binary mode so that carriage returns reach the scanner as they are; the
  // CR LF case expects "b\r" as a token.
  const std::string path = scantest::writeFile(name, text);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions that
  // return void, and this one returns the tokens.
  EXPECT_NE(f, nullptr);
  // Capturing starts before Start, so any message the scanner writes while opening the file is
  // also collected.
  testing::internal::CaptureStderr();
  std::vector<Tok> out;
  // The name given here, not the path, is what the messages show, as in "[old.ta:1]".
  oldTAScan::Start(f, name);
  for (;;) {
    oldTAScan::Scan();
    // The EOF token ends the loop and is never recorded, so no expected list contains it.
    if (oldTAScan::token().kind == Predef::taEOF) break;
    out.push_back({scantest::textOf(oldTAScan::token().kind), oldTAScan::token().line});
  }
  // CloseAll runs before the capture ends, so messages from closing INCLUDE files are collected
  // too; the IncludeStack test checks depth() is 0 after it.
  oldTAScan::CloseAll();
  std::fclose(f);
  messages = testing::internal::GetCapturedStderr();
  return out;
}

TEST(OlderTAScan, TokensLinesAndMessages) {
  scantest::freshFactBase();
  struct Case {
    const char* what;
    std::string text;
    std::vector<Tok> want;
    std::string messages;
  };
  // The tail of the warning that each \x escape gives; it starts at "]" because the cases put
  // "[old.ta:N" in front of it. A string with two \x escapes gets it twice.
  const std::string xWarning = "] Kalc handles escape \"\\x\nN\" badly\n";
  const Case cases[] = {
      {"CR LF: the carriage return ends the last word of a line",
       "a b\r\nc\r\n",
       {{"a", 1}, {"b\r", 1}, {"c\r", 2}},
       ""},
      {"special characters end words; quotes inside words do not",
       "a=b{c}(d)it's x\"y",
       {{"a", 1},
        {"=", 1},
        {"b", 1},
        {"{", 1},
        {"c", 1},
        {"}", 1},
        {"(", 1},
        {"d", 1},
        {")", 1},
        {"it's", 1},
        {"x\"y", 1}},
       ""},
      {"a form feed is a word character", "a\fb c", {{"a\fb", 1}, {"c", 1}}, ""},
      {"comments run to the end of the logical line",
       "a // b \\\nc\nd//e f\n",
       {{"a", 1}, {"d//e", 3}, {"f", 3}},
       ""},
      {"backslash continuation joins lines, inside quotes too",
       "x\\\ny \"ab\\\ncd\" z\nw",
       {{"xy", 1}, {"abcd", 1}, {"z", 1}, {"w", 4}},
       ""},
      {"escapes of the table",
       "'\\\"\\'\\\\\\b\\d\\e\\f\\n\\r\\t' \"it's\"",
       {{"\"'\\\b\x7f\x1b\f\n\r\t", 1}, {"it's", 1}},
       ""},
      {"\\x with two hex digits, with its warning",
       "\"a\\x41b\\x7e\"",
       {{"aAb~", 1}},
       "***Error: [old.ta:1" + xWarning + "***Error: [old.ta:1" + xWarning},
      {"\\x00 and \\x80 become ?",
       "\n\"\\x00\\x80\"",
       {{"??", 2}},
       "***Error: [old.ta:2" + xWarning +
           "***Error: [old.ta:2]: Kalc can't handle char value 'x00', substituting '?'\n"
           "***Error: [old.ta:2" +
           xWarning +
           "***Error: [old.ta:2]: Kalc can't handle char value '128', substituting '?'\n"},
      {"\\x without two hex digits keeps both characters",
       "\"\\x4g\"",
       {{"\\x4g", 1}},
       "***Error: [old.ta:1" + xWarning + "***Error: [old.ta:1]: Bad escape character: '\\x'\n"},
      {"an unknown escape keeps both characters",
       "\"a\\qb\"",
       {{"a\\qb", 1}},
       "***Error: [old.ta:1]: Unknown escape character: '\\q'\n"},
      {"a quote left open ends at the line end",
       "\"ab\nc",
       {{"ab", 1}, {"c", 2}},
       "***Error: [old.ta:1]: Missing final quote on string\n"},
      {"a quote left open at the end of the file",
       "x 'ab\\",
       {{"x", 1}, {"ab\\", 1}},
       "***Error: [old.ta:1]: Missing final quote on string\n"},
      {"a byte 127 ends the file", "a b\x7f c\n", {{"a", 1}, {"b", 1}}, ""},
      {"a byte 0 ends a name's text", std::string("ab\0cd e", 7), {{"ab", 1}, {"e", 1}}, ""},
      {"an empty quoted string is a name", "\"\" ''", {{"", 1}, {"", 1}}, ""},
  };
  // Both the tokens and the exact text written on standard error must match, so an extra or
  // missing message fails the case.
  for (const Case& c : cases) {
    std::string messages;
    EXPECT_EQ(scanOld(c.text, messages), c.want) << c.what;
    EXPECT_EQ(messages, c.messages) << c.what;
  }
}

TEST(OlderTAScan, LongTokensAndLongLines) {
  scantest::freshFactBase();
  std::string messages;
  // Tokens of more than 231 characters, quoted or not, are long strings "$STR_<k>", so that
  // "$_" and "@_" still fit in front of any plain name.
  for (const int32_t len : {231, 232, 235, 7'649}) {
    // quoted is len - 2 characters (len - 3 q's plus a blank), so at len 232 the word goes past
    // 231 and the quoted string does not. Only at 235 and above is the quoted string long as well.
    // The trailing blank checks that blanks inside quotes are kept.
    const std::string word(len, 'w'), quoted = std::string(len - 3, 'q') + " ";
    const std::string path = scantest::writeFile("long.ta", word + "\n'" + quoted + "'");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    testing::internal::CaptureStderr();
    oldTAScan::Start(f, "long.ta");
    for (const std::string& want : {word, quoted}) {
      oldTAScan::Scan();
      const std::string name(nameTab::numName(oldTAScan::token().kind));
      // A token becomes a "$STR_<k>" name exactly when its text is longer than 231 characters,
      // whether it was quoted or not.
      EXPECT_EQ(name.substr(0, 5) == "$STR_", want.size() > 231) << len;
      // Whatever the form, textOf has to give back the full original text.
      EXPECT_EQ(scantest::textOf(oldTAScan::token().kind), want) << len;
    }
    oldTAScan::CloseAll();
    std::fclose(f);
    // None of these lengths, 7,649 included, may produce a message.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << len;
  }

  // A logical line of 7,650 characters, also one made of joined lines: reported, and the file
  // ends before it.
  for (const std::string& line :
       {std::string(7'650, 'x'), std::string(4'000, 'y') + "\\\n" + std::string(3'650, 'z')}) {
    // Only the two tokens of the first line come back: the too-long line ends the file, so "c d"
    // is never read.
    const std::vector<Tok> got = scanOld("a b\n" + line + "\nc d\n", messages);
    EXPECT_EQ(got, (std::vector<Tok>{{"a", 1}, {"b", 1}}));
    // The message shows the first 20 characters of the logical line and then " ...". For the
    // joined line these are the first 20 y's.
    EXPECT_EQ(messages, "***Error: Line too long: " + line.substr(0, 20) + " ...\n");
  }
}

TEST(OlderTAScan, IncludeStack) {
  scantest::freshFactBase();
  const std::string dir = scantest::scratchDir();
  std::string messages;
  // A file that includes itself stops at 40 open files; every level reads on after it.
  const std::string self = dir + "/self.ta";
  // self.ta reads "r", includes itself and then reads "s". Each of the 40 levels gives r, the 41st
  // INCLUDE fails and leaves its file name and colon as tokens, and each level then gives its s:
  // 40 + 2 + 40 tokens.
  std::vector<Tok> got = scanOld("r\nINCLUDE " + self + " :\ns\n", messages, "self.ta");
  EXPECT_EQ(messages, "***Error: Too many INCLUDE files nested\n");
  // ASSERT here because the checks below index got[40] and got[41].
  ASSERT_EQ(got.size(), 40u + 2u + 40u);
  EXPECT_EQ(std::count(got.begin(), got.end(), Tok{"r", 1}), 40);
  EXPECT_EQ(std::count(got.begin(), got.end(), Tok{"s", 3}), 40);
  EXPECT_EQ(got[40], (Tok{self, 2}));  // the file name stays as a token
  EXPECT_EQ(got[41], (Tok{":", 2}));
  // scanOld's CloseAll must leave no included file open, even after 40 levels.
  EXPECT_EQ(oldTAScan::depth(), 0);

  // A missing colon is reported; the file is included and the token in its place is kept. A
  // missing file is reported and its name stays.
  scantest::writeFile("inner.ta", "i1 i2");
  got = scanOld("INCLUDE " + dir + "/inner.ta x y\nINCLUDE " + dir + "/none.ta : z", messages);
  EXPECT_EQ(
      got,
      (std::vector<Tok>{
          {"i1", 1}, {"i2", 1}, {"x", 1}, {"y", 1}, {dir + "/none.ta", 2}, {":", 2}, {"z", 2}}));
  // The missing-colon message repeats the INCLUDE and its file name. The open failure gives the
  // path as written.
  EXPECT_EQ(messages, "***Error: Missing colon ':' after: INCLUDE " + dir +
                          "/inner.ta\n***Error: Can't open TA file '" + dir + "/none.ta'\n");
  // Errors inside an included file name it and its own lines.
  scantest::writeFile("bad.ta", "\n\"open");
  got = scanOld("a INCLUDE " + dir + "/bad.ta :\n\"b", messages);
  // Each message names the file it belongs to and that file's own line number: bad.ta:2 for the
  // inner quote, old.ta:2 for the outer one.
  EXPECT_EQ(messages, "***Error: [" + dir + "/bad.ta:2]: Missing final quote on string\n" +
                          "***Error: [old.ta:2]: Missing final quote on string\n");
  EXPECT_EQ(got, (std::vector<Tok>{{"a", 1}, {"open", 2}, {"b", 2}}));
}

// What outputTATuple writes for one tuple of a section.
std::string tupleLine(int32_t section, const std::string& rel, NameNum src, NameNum trg,
                      std::string& messages) {
  const std::string path = scantest::scratchDir() + "/line.ta";
  // The tuple is written to a scratch file and read back, so the test sees the bytes exactly as
  // outputTATuple writes them.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  testing::internal::CaptureStderr();
  oldTAOutput::outputTATuple(f, section, nameTab::nameNum(rel), src, trg);
  messages = testing::internal::GetCapturedStderr();
  // fclose comes before readFile so the FILE buffer is flushed; read back earlier, the file could
  // be empty.
  std::fclose(f);
  return scantest::readFile(path);
}

TEST(OlderTAWriter, LinesOfEachSection) {
  scantest::freshFactBase();
  auto n = [](const std::string& s) { return nameTab::nameNum(s); };
  // A list value is a name "$LIST_<k>", where k is the number of the encoded name "[_p,_q r_]".
  // The writer shows it as (p "q r").
  const NameNum pq = n("$LIST_" + std::to_string(n("[_p,_q r_]")));
  // The second member of this list is pq's own "$LIST_" name, so the writer has to expand one list
  // inside another.
  const NameNum nested =
      n("$LIST_" + std::to_string(n("[_a,_" + std::string(nameTab::numName(pq)) + "_]")));
  const std::string text(300, 't');
  // The 302-character string (300 t's, a blank and an x) goes into the rope pool. The handle k it
  // returns is what the name "$STR_<k>" refers to.
  const int32_t k = RopePool::AllocAndStore((text + " x").c_str(), 303, 0);
  const NameNum longValue = n("$STR_" + std::to_string(k));
  // A list name whose number is far past the names interned here.
  const NameNum later = n("$LIST_99999999");
  // nameCount() + 1 is computed before the new name is interned, so it is the number this new name
  // itself gets. Its only member is therefore "$LIST_" followed by its own number.
  const NameNum selfList = n("[_$LIST_" + std::to_string(nameTab::nameCount() + 1) + "_]");
  // cyclic's text is the same as selfList's member, so interning it returns that same name.
  // Expanding it leads to selfList, whose member is cyclic again.
  const NameNum cyclic = n("$LIST_" + std::to_string(selfList));
  struct Case {
    const char* what;
    int32_t section;
    std::string rel;
    NameNum src, trg;
    std::string want, messages;
  };
  const Case cases[] = {
      {"inherit loses the scheme prefixes", 1, "$INHERIT", n("$_A"), n("$_B C"),
       "$INHERIT\tA\t\"B C\"\n", ""},
      {"names without the prefix stay whole", 1, "$INHERIT", n("A"), n("$B"), "$INHERIT\tA\t$B\n",
       ""},
      {"a scheme relation loses it on all three", 1, "$_uses", n("$_A"), n("$_B"), "uses\tA\tB\n",
       ""},
      {"instance loses it on the target only", 3, "$INSTANCE", n("$_f"), n("$_File"),
       "$INSTANCE\t$_f\tFile\n", ""},
      {"fact tuples are quoted by the older rule", 3, "calls", n("a b"), n("x=1"),
       "calls\t\"a b\"\t\"x=1\"\n", ""},
      {"scheme attribute with a value", 2, "$_@_size", n("$_E"), n("$_3"), "E\t{ size = 3 }\n", ""},
      {"scheme attribute without a value", 2, "$_@_kind", n("$_E"), n("$_No_Attr"), "E\t{ kind }\n",
       ""},
      {"relation entity", 2, "$_@_color", n("$_[?calls?]"), n("$_red"),
       "(calls)\t{ color = red }\n", ""},
      {"edge entity, quoted value", 4, "@_weight", n("[_call,_f,_g_]"), n("two words"),
       "(call f g)\t{ weight = \"two words\" }\n", ""},
      {"fact attribute without a value", 4, "@_flag", n("f"), n("No_Attr"), "f\t{ flag }\n", ""},
      {"list value, members quoted", 4, "@_l", n("f"), pq, "f\t{ l = (p \"q r\") }\n", ""},
      {"nested list", 4, "@_l", n("f"), nested, "f\t{ l = (a (p \"q r\")) }\n", ""},
      {"long string value", 4, "@_doc", n("f"), longValue, "f\t{ doc =  \"" + text + " x\" }\n",
       ""},
      {"list name of no list", 4, "@_l", n("f"), n("$LIST_x1"), "f\t{ l =  BadList:$LIST_x1 }\n",
       "***Error: Bad encoded list: $LIST_x1\n"},
      {"list name past the names", 4, "@_l", n("f"), later,
       "f\t{ l =  BadList:" + std::string(nameTab::numName(later)) + " }\n",
       "***Error: Bad encoded list: " + std::string(nameTab::numName(later)) + "\n"},
      {"a list that holds itself stops", 4, "@_l", n("f"), cyclic,
       "f\t{ l = ( BadList:" + std::string(nameTab::numName(cyclic)) + ") }\n",
       "***Error: Bad list token:" + std::string(nameTab::numName(cyclic)) + "\n"},
      {"long-string name of no long string", 4, "@_doc", n("f"), n("$STR_99999"),
       "f\t{ doc =  BadLongString:$STR_99999 }\n",
       "***Error: Bad encoded long string: $STR_99999\n"},
  };
  // Each case writes one tuple of the given section and compares both the line and the messages,
  // which are empty unless a value cannot be decoded.
  for (const Case& c : cases) {
    std::string messages;
    EXPECT_EQ(tupleLine(c.section, c.rel, c.src, c.trg, messages), c.want) << c.what;
    EXPECT_EQ(messages, c.messages) << c.what;
  }
  // The section follows from the relation's name alone: $INHERIT 1, $INSTANCE 3, "$_@_" names 2,
  // other "$_" names 1, "@_" names 4, and everything else 3, including "@x", which has no
  // underscore.
  EXPECT_EQ(oldTAOutput::whatSection(n("$INHERIT")), 1);
  EXPECT_EQ(oldTAOutput::whatSection(n("$INSTANCE")), 3);
  EXPECT_EQ(oldTAOutput::whatSection(n("$_@_x")), 2);
  EXPECT_EQ(oldTAOutput::whatSection(n("$_x")), 1);
  EXPECT_EQ(oldTAOutput::whatSection(n("@_x")), 4);
  EXPECT_EQ(oldTAOutput::whatSection(n("contain")), 3);
  EXPECT_EQ(oldTAOutput::whatSection(n("@x")), 3);
}

using scantest::TextTuple;

// The tuples the parser hands over, kept as relation, source, target, the order TextTuple is
// compared in.
std::vector<TextTuple> parsed;
// The parser calls back with source first; collect stores the relation first.
void collect(NameNum source, NameNum relation, NameNum target) {
  parsed.push_back(
      {scantest::textOf(relation), scantest::textOf(source), scantest::textOf(target)});
}

// Names for generated TA: plain words and quoted strings with blanks, braces, quotes, escapes,
// bytes above 127 and, where allowed, the odd long one; never a keyword.
std::string randomName(std::mt19937& gen, bool mayBeLong) {
  // Characters that end words or need quoting or escaping in TA: blanks, braces, parentheses, =,
  // :, quotes, backslash, slash, CR and form feed.
  const std::string special = " \t{}()=:\"'\\/\r\f";
  std::string s;
  const int shape = static_cast<int>(gen() % 20);
  // One name in 20, where long names are allowed, gets 232 to 271 characters, past the 231 at
  // which the scanner turns text into a "$STR_" long string.
  const size_t len = shape == 0 && mayBeLong ? 232 + gen() % 40 : 1 + gen() % 12;
  while (s.size() < len) {
    // A quarter of the characters are special, a quarter are bytes 128 to 255, and half are
    // lower-case letters.
    const uint32_t k = gen() % 4;
    s += k == 0   ? special[gen() % special.size()]
         : k == 1 ? static_cast<char>(128 + gen() % 128)
                  : static_cast<char>('a' + gen() % 26);
  }
  // The one-character names "{", "}" and "=" get a "k" in front, so no generated name equals one
  // of these.
  return s == "{" || s == "}" || s == "=" ? "k" + s : s;
}

// A name is always written in double quotes, with '"' and '\' escaped by a backslash and a tab
// written as \t. For example a"b comes out as "a\"b"; every other byte goes out raw.
std::string written(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\t') {
      out += "\\t";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// The fuzz loop: generated TA with random damage after some point, or random bytes. Reading
// never crashes or hangs, every INCLUDE file is closed, and every tuple completed before the
// damage is kept.
TEST(OlderTAParse, DamagedInputKeepsEveryTupleBeforeTheDamage) {
  scantest::freshFactBase();
  // A fixed seed, so a failing round happens again at the same round number.
  std::mt19937 gen(5'550'123u);
  auto pick = [&](size_t n) { return static_cast<size_t>(gen() % n); };
  // Fragments that the damage can splice in: quotes, a backslash, line ends, byte 127, punctuation
  // and the section keywords.
  const std::string nasty = "\"'\\\n\r\x7f{}()=:/ \tSCHEME FACT INCLUDE";
  for (int round = 0; round < 400; ++round) {
    std::string text;
    std::vector<TextTuple> tuples;
    std::vector<size_t> ends;
    // One round in eight is random bytes only. tuples stays empty, so only a crash, a hang or an
    // open INCLUDE file can fail it.
    if (pick(8) == 0) {
      text.resize(1 + pick(5000));
      for (char& c : text) c = static_cast<char>(gen());
    } else {
      for (int s = 0, sections = 1 + static_cast<int>(pick(4)); s < sections; ++s) {
        // A scheme section puts "$_" in front of every name, and an attribute section turns each
        // line into a tuple of an attribute relation.
        const bool inScheme = pick(2) == 0, attributes = pick(2) == 0;
        text += std::string(inScheme ? "SCHEME " : "FACT ") +
                (attributes ? "ATTRIBUTE :\n" : "TUPLE :\n");
        for (size_t k = 0, n = 1 + pick(12); k < n; ++k) {
          const std::string p = inScheme ? "$_" : "", e = randomName(gen, !inScheme);
          if (attributes) {
            const std::string x = randomName(gen, false), v = randomName(gen, !inScheme);
            const bool hasValue = pick(4) != 0;
            text += written(e) + " {" + written(x) + (hasValue ? " = " + written(v) : "") + " }\n";
            // An attribute line gives the tuple (@_x or $_@_x, entity, value); with no value the
            // target is No_Attr, with the section's prefix.
            tuples.push_back(
                {(inScheme ? "$_@_" : "@_") + x, p + e, hasValue ? p + v : p + "No_Attr"});
          } else {
            const std::string a = randomName(gen, !inScheme), b = randomName(gen, !inScheme);
            text += written(e) + " " + written(a) + " " + written(b) + "\n";
            tuples.push_back({p + e, p + a, p + b});
          }
          // ends holds the text offset just after each tuple's line, in the same order as tuples.
          ends.push_back(text.size());
        }
      }
      // The damage starts anywhere from the first byte to the very end of the text; at the end, no
      // tuple is lost.
      const size_t damage = pick(text.size() + 1);
      // The INCLUDE fragment names damaged.ta in the scratch directory, the very file this round
      // reads, so damage can make the file include itself.
      scantest::damageFrom(text, damage, gen, nasty, 5,
                           [] { return "INCLUDE " + scantest::scratchDir() + "/damaged.ta : "; });
      // Expected tuples whose line does not end before the damage are dropped from the back. A
      // line ending exactly at the damage point goes too, since the damage may join onto it.
      while (!ends.empty() && ends.back() >= damage) {
        ends.pop_back();
        tuples.pop_back();
      }
    }
    const std::string path = scantest::writeFile("damaged.ta", text);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    parsed.clear();
    testing::internal::CaptureStderr();
    bool stopped = false;
    try {
      oldTAParse::Parse("damaged.ta", f, collect);
    } catch (const Globals::FatalError&) {
      stopped = true;
    }
    // The messages about the damage are discarded; only the tuples are checked.
    testing::internal::GetCapturedStderr();
    std::fclose(f);
    ASSERT_FALSE(stopped) << "round " << round;
    ASSERT_EQ(oldTAScan::depth(), 0) << "round " << round;
    // Damage can add tuples, so the parser may return more, but the first tuples.size() must be
    // exactly the expected ones.
    ASSERT_GE(parsed.size(), tuples.size()) << "round " << round;
    for (size_t i = 0; i < tuples.size(); ++i)
      ASSERT_EQ(parsed[i], tuples[i]) << "round " << round << ", tuple " << i + 1;
    // Long names add to the rope pool each round, so past 15,000 the fact base starts fresh. This
    // keeps it from growing over 400 rounds.
    if (RopePool::top() > 15'000) scantest::freshFactBase();
  }
}
}  // namespace
