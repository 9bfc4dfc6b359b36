// The per-test reset and the test main that applies it to every test, so that no test sees what
// an earlier one left, whatever the order (--gtest_shuffle).
#include "fresh_state.h"

#include <gtest/gtest.h>

#include "factbase/globals.h"
#include "factbase/nametab.h"
#include "factbase/predef.h"
#include "factfiles/tascan.h"
#include "interp/filemgr.h"
#include "interp/kalcmod.h"
#include "interp/kalcmod_internal.h"
#include "interp/msg.h"
#include "interp/params.h"

namespace unittest {
void freshState() {
  KalcModule::init();
  // What the command reset does: tuples, relNames, set and string variables, names.
  KalcModule::resetAll();
  nameTab::resetCapacityForTest();
  Predef::Predef_Reset();
  TAScan::Reset();  // deferred naming off, and the scanner's own names again after the predefined
  // What reset leaves alone but a new process has fresh.
  Globals::setVerbal(false);
  Globals::setProgress(false);
  Globals::setTiming(false);
  Globals::setEchoCommands(false);
  Globals::setDebugging(false);
  Globals::setOptimize(true);
  Globals::setSortChoice(Globals::SortChoice::pigeonSort);
  while (!params::noLists()) params::popParamList();
  fileMgr::ResetForTest();
  Msg::RegisterMsgWriter(Msg::msgWriter);
}
}  // namespace unittest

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
