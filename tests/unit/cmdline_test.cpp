// Unit tests of tokenizing and parameter substitution.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "factbase/globals.h"
#include "interp/filemgr.h"
#include "interp/kalcmod.h"
#include "interp/kalcmod_internal.h"
#include "runtime/params.h"

namespace {
using Tokens = std::vector<std::string>;

// Returns only the tokens themselves: scanCommandLine fills the array from index 1 and returns
// their count n, so the vector takes t[1] to t[n]. The capacity of 30 is the limit that
// TooManyTokens reaches, and resolve turns on the $ substitution that ResolveParam checks.
Tokens scan(const std::string& line, bool resolve = false, int32_t capacity = 30) {
  KalcModule::TokenArray t;
  const int32_t n = KalcModule::scanCommandLine(line, t, capacity, resolve);
  return Tokens(t.begin() + 1, t.begin() + 1 + n);
}

// Two-character operators are taken whole only when their characters touch, so "< =" gives "<" and
// "=". A leading colon or tilde stays part of its word. The characters . $ ! ? [ ] @ and ' inside
// a word never split it.
TEST(ScanCommandLine, Operators) {
  struct Case {
    const char* line;
    Tokens want;
  };
  const Case cases[] = {
      {"x:=y+1", {"x", ":=", "y", "+", "1"}},
      {"a == b", {"a", "==", "b"}},
      {"a ~= b", {"a", "~=", "b"}},
      {"a <= b", {"a", "<=", "b"}},
      {"a >= b", {"a", ">=", "b"}},
      {"a < = b", {"a", "<", "=", "b"}},
      {"r+ X s", {"r", "+", "X", "s"}},
      {"{a,b}", {"{", "a", ",", "b", "}"}},
      {"#s&t^u", {"#", "s", "&", "t", "^", "u"}},
      {":x ~y", {":x", "~y"}},
      {"a.b$c!d?e[f]@g'", {"a.b$c!d?e[f]@g'"}},
  };
  for (const Case& c : cases) EXPECT_EQ(scan(c.line), c.want) << c.line;
}

// A line starting with % or // is dropped, and so is an interpreter line "#!...". Inside a word, %
// is kept ("a%b"), but // still cuts the rest of the line ("a//b" gives "a"). A lone "#" is a
// token.
TEST(ScanCommandLine, CommentsAndInterpreterLines) {
  struct Case {
    const char* line;
    Tokens want;
  };
  const Case cases[] = {
      {"% a comment", {}}, {"   // another", {}}, {"#!/usr/bin/kalc", {}},
      {"a%b", {"a%b"}},    {"a//b", {"a"}},       {"x := 1 % rest", {"x", ":=", "1"}},
      {"# s", {"#", "s"}}, {"#", {"#"}},          {"\t \t", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(scan(c.line), c.want) << c.line;
}

// A doubled single quote ends one string and starts another, giving two tokens. An escaped quote
// stays inside the string. An unclosed double quote is closed for the caller and reported on
// standard error.
TEST(ScanCommandLine, QuotedStrings) {
  EXPECT_EQ(scan("'it''s'"), (Tokens{"'it'", "'s'"}));
  EXPECT_EQ(scan("'it\\'s'"), (Tokens{"'it\\'s'"}));
  EXPECT_EQ(scan("put \"a b\" c"), (Tokens{"put", "\"a b\"", "c"}));
  EXPECT_EQ(scan("x := \"$1\""), (Tokens{"x", ":=", "\"$1\""}));
  testing::internal::CaptureStderr();
  EXPECT_EQ(scan("put \"open"), (Tokens{"put", "\"open\""}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "***Error: Missing final quote on string: '\"open'\n");
}

// The line holds 31 words against a capacity of 30, so the scanner reports the overflow and keeps
// the first 30 words, ending at "t30".
TEST(ScanCommandLine, TooManyTokens) {
  std::string line;
  for (int i = 1; i <= 31; ++i) line += "t" + std::to_string(i) + " ";
  testing::internal::CaptureStderr();
  const Tokens got = scan(line);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "***Command is too long\n");
  ASSERT_EQ(got.size(), 30u);
  EXPECT_EQ(got.back(), "t30");
}

// With no parameter list, "$1" comes back unchanged with an error, and "$n" gives "0". With ten
// parameters, "$1" to "$10" become their quoted values. "$90", "$0", "$", "$x" and references with
// text on either side stay as written.
TEST(ResolveParam, ReferencesToTheTopList) {
  KalcModule::init();
  testing::internal::CaptureStderr();
  EXPECT_EQ(KalcModule::resolveParam("$1"), "$1");
  EXPECT_EQ(KalcModule::resolveParam("$n"), "0");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "***Error: No parameter for: $1\n");
  // ASSERT rather than EXPECT, because setParam needs the pushed list.
  ASSERT_TRUE(params::pushParamList(10));
  for (int i = 1; i <= 10; ++i) params::setParam(i, "v" + std::to_string(i));
  struct Case {
    const char* token;
    const char* want;
  };
  const Case cases[] = {{"$n", "10"},   {"$1", "\"v1\""}, {"$10", "\"v10\""}, {"$9", "\"v9\""},
                        {"$90", "$90"}, {"$0", "$0"},     {"$", "$"},         {"$x", "$x"},
                        {"x$1", "x$1"}, {"$1x", "$1x"}};
  for (const Case& c : cases) EXPECT_EQ(KalcModule::resolveParam(c.token), c.want) << c.token;
  testing::internal::CaptureStderr();
  // A number past the list's length gets its own message, different from the no-list one above.
  EXPECT_EQ(KalcModule::resolveParam("$11"), "$11");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "***Error: Missing parameter for $11\n");
  EXPECT_EQ(scan("exec f $2 $n", true), (Tokens{"exec", "f", "\"v2\"", "10"}));
  EXPECT_EQ(scan("exec f $2", false), (Tokens{"exec", "f", "$2"}));
  // Popping the list leaves later tests with no parameters, as the start of this test assumed.
  params::popParamList();
}
}  // namespace

namespace {
// Logical lines of a command file, collected until its end, with what went to standard error.
struct Collected {
  // One entry per logical line, with continuations already joined.
  std::vector<std::string> lines;
  std::string err;
};

// The pid and the serial make each path unique across processes and calls. The file is removed
// right after Open, so none is left behind, and an Open failure (negative) gives an empty result.
Collected collectFile(const std::string& bytes) {
  static int serial = 0;
  const std::string path = testing::TempDir() + "kalc-collect-" + std::to_string(getpid()) + "-" +
                           std::to_string(++serial);
  std::ofstream(path, std::ios::binary) << bytes;
  const int32_t f = fileMgr::Open(path);
  std::remove(path.c_str());
  Collected c;
  if (f < 0) return c;
  testing::internal::CaptureStderr();
  while (!fileMgr::EndOfFile(f)) c.lines.push_back(KalcModule::collectCommandLine(f));
  c.err = testing::internal::GetCapturedStderr();
  fileMgr::Close(f);
  return c;
}

// 255 characters is the most a logical line may hold. A line that would exceed it comes back as
// "", or as the text kept so far when a continued piece pushed it over. The error message shows
// that kept text, followed by " ... ".
TEST(CollectCommandLine, JoinsAndLimitsLogicalLines) {
  KalcModule::init();
  // Every error case in the table below starts with this prefix.
  const std::string tooLong = "***ERROR: Kalc can't handle long statement: ";
  const std::string w200(200, 'w');
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> want;
    std::string err;
  };
  const Case cases[] = {
      {"continued lines join without a blank", "a\\\nb \\\nc\n", {"ab c"}, ""},
      {"a continued last line joins the end-of-file text", "x\\\n", {"x### EOF ###"}, ""},
      {"a lone backslash", "\\\n", {"### EOF ###"}, ""},
      {"255 characters fit", std::string(255, 'm') + "\n", {std::string(255, 'm')}, ""},
      {"256 characters do not",
       std::string(256, 'm') + "\nnext\n",
       {"", "next"},
       tooLong + " ... \n"},
      {"joined to 255",
       w200 + "\\\n" + std::string(55, 'j') + "\n",
       {w200 + std::string(55, 'j')},
       ""},
      {"joined to 256: the piece is dropped",
       w200 + "\\\n" + std::string(56, 'j') + "\nnext\n",
       {w200, "next"},
       tooLong + w200 + " ... \n"},
      {"the backslash counts as read",
       w200 + "\\\n" + std::string(55, 'j') + "\\\n",
       {w200},
       tooLong + w200 + " ... \n"},
      {"what would have continued a dropped piece is a line of its own",
       "a\\\n" + std::string(260, 'b') + "\\\nc\n",
       {"a", "c"},
       tooLong + "a ... \n"},
  };
  for (const Case& c : cases) {
    const Collected got = collectFile(c.bytes);
    EXPECT_EQ(got.lines, c.want) << c.what;
    EXPECT_EQ(got.err, c.err) << c.what;
  }
}

// Standard input replaced by text for the life of the object.
class StdinFrom {
 public:
  // "in" is declared before "old", so the string stream exists before cin is pointed at its
  // buffer. clear() drops any end-of-file or fail state left by an earlier test.
  explicit StdinFrom(const std::string& text) : in(text), old(std::cin.rdbuf(in.rdbuf())) {
    std::cin.clear();
  }
  // Puts the saved buffer back and clears the flags again, so later reads of cin see the real
  // standard input.
  ~StdinFrom() {
    std::cin.rdbuf(old);
    std::cin.clear();
  }

 private:
  std::istringstream in;
  std::streambuf* old;
};

// Each physical piece is prompted for, so three input lines forming two logical lines print three
// ">> " prompts. One more prompt comes before the end of input, which throws FatalError.
TEST(CollectCommandLine, InteractiveStreamPromptsEachPiece) {
  KalcModule::init();
  StdinFrom input("one\\\ntwo\nthree\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(KalcModule::collectCommandLine(KalcModule::interactiveStream), "onetwo");
  EXPECT_EQ(KalcModule::collectCommandLine(KalcModule::interactiveStream), "three");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), ">> >> >> ");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_THROW(KalcModule::collectCommandLine(KalcModule::interactiveStream), Globals::FatalError)
      << "end of input there ends the program";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "***End-of-file on interactive input stream\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), ">> ");
}

// Loops are refused and stray "return" or "end loop" lines are skipped with a message. Only the
// for line is ignored, so "put b" still prints " b". "quit" ends the session, so "put never" is
// never read.
TEST(RunInteractiveKalc, RefusesLoopsAndIgnoresOtherEndings) {
  KalcModule::init();
  StdinFrom input("put a\nreturn\nloop\nfor e in s\nput b\nend loop\nquit\nput never\n");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  KalcModule::RunInteractiveKalc();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "***Interactive Kalc: Ignoring extra 'return'\n"
            "***Error: Ignoring 'loop' in interactive stream\n"
            "***Error: Ignoring 'for loop' in interactive stream\n"
            "***Interactive Kalc: Ignoring extra 'end loop'\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Welcome to Kalc (interactive version)\nFor help, type '?'\n"
            ">>  a\n>> >> >> >>  b\n>> >> ");
}
}  // namespace
