// The test main: every test starts from a fresh state, so that no test sees what an earlier one
// left, whatever the order (--gtest_shuffle).
#include <gtest/gtest.h>

#include "fresh_state.h"

namespace {
class FreshStateBeforeEachTest : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { unittest::freshState(); }
};
}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FreshStateBeforeEachTest);
  return RUN_ALL_TESTS();
}
