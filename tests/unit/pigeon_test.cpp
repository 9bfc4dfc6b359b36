// Unit tests of the pigeon-hole sort, the model of the tuple sorts.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "interp/kalcmod.h"
#include "pigeon_model.h"

namespace {
TEST(PigeonHoleSort, OnePassIsStable) {
  KalcModule::init();
  const NameNum a = nameTab::nameNum("a"), b = nameTab::nameNum("b");
  struct Case {
    const char* what;
    std::vector<NameNum> keys;
    int32_t n;
    std::vector<int32_t> want;
  };
  // In the third case positions 2 and 4 hold a and 1 and 3 hold b, so a sort by key gives 2, 4, 1,
  // 3. This expects a's number to be below b's.
  const Case cases[] = {{"empty list stays", {0, b, a}, 0, {0, 1, 2}},
                        {"equal keys keep order", {0, a, a, a}, 3, {0, 1, 2, 3}},
                        {"ties stay in table order", {0, b, a, b, a}, 4, {0, 2, 4, 1, 3}}};
  for (const Case& c : cases) {
    // Slot 0 is never sorted; n is less than the vector size, so the positions past n must stay as
    // they are.
    std::vector<int32_t> items(c.keys.size()), work(items.size()), links(items.size());
    std::vector<int32_t> heads(nameTab::nameCount() + 1);
    std::iota(items.begin(), items.end(), 0);
    Pigeon::PigeonHoleSort(c.keys, c.n, items, work, heads, links);
    EXPECT_EQ(items, c.want) << c.what;
  }
}

TEST(PigeonHoleSort, MatchesStableSortOnRandomKeys) {
  KalcModule::init();
  for (int i = 0; i < 50; ++i) nameTab::nameNum("key" + std::to_string(i));
  std::mt19937 gen(7);
  const int32_t n = 2000;
  std::vector<NameNum> keys(n + 1);
  // Keys run from 1 to 80. The 50 names interned above plus the predefined ones make nameCount at
  // least 80, so heads has a slot for every key.
  for (int32_t i = 1; i <= n; ++i) keys[i] = 1 + static_cast<NameNum>(gen() % 80);
  std::vector<int32_t> items(n + 1), work(n + 1), links(n + 1);
  std::vector<int32_t> heads(nameTab::nameCount() + 1);
  std::iota(items.begin(), items.end(), 0);
  // Slot 0 stays 0; only 1 .. n are shuffled, which gives the sort a start that is not in table
  // order.
  std::shuffle(items.begin() + 1, items.end(), gen);
  std::vector<int32_t> want = items;
  // std::stable_sort with the same keys is the reference: one stable pass by key.
  std::stable_sort(want.begin() + 1, want.end(),
                   [&](int32_t x, int32_t y) { return keys[x] < keys[y]; });
  Pigeon::PigeonHoleSort(keys, n, items, work, heads, links);
  EXPECT_EQ(items, want);
}
}  // namespace
