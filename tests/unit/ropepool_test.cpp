// Unit tests of the long-string pool: one long string per text, found again by its text after
// growth and after the pool is filled from an image; the pool grows past its first size.
#include "factbase/ropepool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "factbase/globals.h"
#include "factbase/nametab.h"

namespace {
int32_t longString(const std::string& text) { return RopePool::AllocAndStore(text); }

// A text of 240 characters or more that is the i-th of its kind.
std::string numbered(int32_t i) { return std::string(240, 'n') + std::to_string(i); }

TEST(LongStrings, EqualTextsAreOneLongString) {
  const std::string a(300, 'a');
  const std::string b = a + "b";
  const std::string c = "c" + a.substr(1);
  struct Case {
    const char* what;
    std::string text;
    int32_t number;
  };
  const Case cases[] = {
      {"first text", a, 1},
      {"a text that only adds a character", b, 2},
      {"the first text again", a, 1},
      {"a text that differs in its first character", c, 3},
      {"the second text again", b, 2},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(longString(k.text), k.number) << k.what;
    EXPECT_EQ(RopePool::rope(k.number).text(), k.text) << k.what;
  }
  EXPECT_EQ(RopePool::top(), 3);
  // From a buffer: the text starts at start and ends at its zero byte or the buffer's end.
  const std::string buffer = "xx" + a + '\0' + "tail";
  EXPECT_EQ(RopePool::AllocAndStore(buffer.data(), static_cast<int32_t>(buffer.size()), 2), 1);
  EXPECT_EQ(RopePool::AllocAndStore(b.data(), static_cast<int32_t>(b.size()), 0), 2);
  EXPECT_EQ(RopePool::top(), 3);
  // After a reset the numbers start at 1 again and no old text is found.
  RopePool::Reset();
  EXPECT_EQ(longString(c), 1);
  EXPECT_EQ(longString(a), 2);
}

TEST(LongStrings, PoolGrowsAndFindsEveryText) {
  constexpr int32_t count = 2 * RopePool::ropeStep + 5'000;
  for (int32_t i = 1; i <= count; ++i) ASSERT_EQ(longString(numbered(i)), i) << i;
  for (int32_t i = 1; i <= count; ++i) ASSERT_EQ(longString(numbered(i)), i) << i;
  EXPECT_EQ(RopePool::top(), count);
  const std::string last = "$STR_" + std::to_string(count);
  EXPECT_EQ(RopePool::ropeNumberOf(last), count);
  EXPECT_EQ(RopePool::fullText(last), numbered(count));
  EXPECT_EQ(RopePool::ropeNumberOf("$STR_" + std::to_string(count + 1)), 0);
}

TEST(LongStrings, PoolFilledFromAnImageKeepsItsNumbers) {
  // An image may hold one text twice (written before texts were interned): both keep their
  // numbers, and a lookup finds the first.
  const std::string a(260, 'a'), b(260, 'b'), c(260, 'c');
  longString(c);
  RopePool::readRopes({a, b, a});
  EXPECT_EQ(RopePool::top(), 3);
  EXPECT_EQ(RopePool::rope(3).text(), a);
  EXPECT_EQ(longString(a), 1);
  EXPECT_EQ(longString(b), 2);
  EXPECT_EQ(longString(c), 4);
  // More texts than the pool's first size.
  std::vector<std::string> texts;
  for (int32_t i = 1; i <= RopePool::ropeStep + 10; ++i) texts.push_back(numbered(i));
  RopePool::readRopes(texts);
  EXPECT_EQ(RopePool::top(), RopePool::ropeStep + 10);
  for (int32_t i = 1; i <= RopePool::ropeStep + 10; ++i) ASSERT_EQ(longString(numbered(i)), i);
  EXPECT_EQ(longString(a), RopePool::ropeStep + 11);
}
}  // namespace
