// Unit tests of tokenizing and parameter substitution.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/kalcmod.h"
#include "interp/kalcmod_internal.h"
#include "interp/params.h"

namespace {
using Tokens = std::vector<std::string>;

Tokens scan(const std::string& line, bool resolve = false, int32_t capacity = 30) {
  KalcModule::TokenArray t;
  const int32_t n = KalcModule::scanCommandLine(line, t, capacity, resolve);
  return Tokens(t.begin() + 1, t.begin() + 1 + n);
}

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

TEST(ScanCommandLine, CommentsAndInterpreterLines) {
  struct Case {
    const char* line;
    Tokens want;
  };
  const Case cases[] = {
      {"% a comment", {}},       {"   // another", {}},       {"#!/usr/bin/kalc", {}},
      {"a%b", {"a%b"}},          {"a//b", {"a"}},             {"x := 1 % rest", {"x", ":=", "1"}},
      {"# s", {"#", "s"}},       {"#", {"#"}},                {"\t \t", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(scan(c.line), c.want) << c.line;
}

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

TEST(ScanCommandLine, TooManyTokens) {
  std::string line;
  for (int i = 1; i <= 31; ++i) line += "t" + std::to_string(i) + " ";
  testing::internal::CaptureStderr();
  const Tokens got = scan(line);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "***Command is too long\n");
  ASSERT_EQ(got.size(), 30u);
  EXPECT_EQ(got.back(), "t30");
}

TEST(ResolveParam, ReferencesToTheTopList) {
  KalcModule::init();
  testing::internal::CaptureStderr();
  EXPECT_EQ(KalcModule::resolveParam("$1"), "$1");
  EXPECT_EQ(KalcModule::resolveParam("$n"), "0");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "***Error: No parameter for: $1\n");
  ASSERT_TRUE(params::pushParamList(10));
  for (int i = 1; i <= 10; ++i) params::setParam(i, "v" + std::to_string(i));
  struct Case {
    const char* token;
    const char* want;
  };
  const Case cases[] = {{"$n", "10"},  {"$1", "\"v1\""}, {"$10", "\"v10\""}, {"$9", "\"v9\""},
                        {"$90", "$90"}, {"$0", "$0"},     {"$", "$"},          {"$x", "$x"},
                        {"x$1", "x$1"}, {"$1x", "$1x"}};
  for (const Case& c : cases) EXPECT_EQ(KalcModule::resolveParam(c.token), c.want) << c.token;
  testing::internal::CaptureStderr();
  EXPECT_EQ(KalcModule::resolveParam("$11"), "$11");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "***Error: Missing parameter for $11\n");
  EXPECT_EQ(scan("exec f $2 $n", true), (Tokens{"exec", "f", "\"v2\"", "10"}));
  EXPECT_EQ(scan("exec f $2", false), (Tokens{"exec", "f", "$2"}));
  params::popParamList();
}
}  // namespace
