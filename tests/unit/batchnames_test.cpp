// Unit tests of the batch interner: texts named together get the numbers that naming them one
// by one, in the order they were handed in, would give.
#include "factbase/batchnames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/kalcmod.h"

namespace {
TEST(BatchNames, NamesInTheOrderHandedIn) {
  KalcModule::init();
  BatchNames::reset();
  BatchNames::prepare();
  const NameNum known = nameTab::nameNum("batch-known");
  // New texts, a known one, repeats of both (copied and in place, and a repeat within the batch
  // that the recent names answer with the first one's provisional kind), and the empty text.
  const std::vector<std::string> texts = {
      "batch-n1", "batch-known", "batch-n2", "batch-n1",    "batch-n3",
      "",         "batch-n2",    "batch-n1", "batch-known", "batch-n4"};
  const std::vector<bool> inPlace = {false, true,  false, false, true,
                                     false, false, true,  false, false};
  const NameNum before = nameTab::nameCount();
  std::vector<NameNum> kinds;
  for (size_t i = 0; i < texts.size(); ++i)
    kinds.push_back(inPlace[i] ? BatchNames::deferInPlace(texts[i], nameTab::textHash(texts[i]),
                                                          static_cast<int32_t>(i))
                               : BatchNames::defer(texts[i]));
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(kinds[i], -static_cast<NameNum>(i + 1));
  EXPECT_EQ(nameTab::nameCount(), before) << "nothing is named before resolve";
  ASSERT_TRUE(BatchNames::pending());
  const BatchNames::Named named = BatchNames::resolve();
  EXPECT_EQ(named.first, 1);
  EXPECT_EQ(named.last, static_cast<int32_t>(texts.size()));
  EXPECT_FALSE(BatchNames::pending());
  // The new names are made in the order of their first occurrence.
  EXPECT_EQ(nameTab::nameCount(), before + 4);
  const std::vector<std::string> made = {"batch-n1", "batch-n2", "batch-n3", "batch-n4"};
  for (size_t k = 0; k < made.size(); ++k)
    EXPECT_EQ(nameTab::numName(before + 1 + static_cast<NameNum>(k)), made[k]);
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(BatchNames::resolved(kinds[i]), nameTab::nameNum(texts[i])) << texts[i];
    EXPECT_EQ(BatchNames::tagOf(static_cast<int32_t>(i + 1)),
              inPlace[i] ? static_cast<int32_t>(i) : -1);
  }
  EXPECT_EQ(BatchNames::resolved(kinds[1]), known);
  EXPECT_EQ(BatchNames::resolved(known), known) << "a name number stays as it is";
  BatchNames::drop();
  EXPECT_EQ(BatchNames::defer("batch-n5"), -1) << "drop starts the numbering again";
  BatchNames::resolve();
  BatchNames::drop();
}
}  // namespace
