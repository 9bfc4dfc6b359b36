// The reset to the state of a kalc process that has just started, shared by the unit tests and
// the fuzz targets.
#include "fresh_state.h"

#include "display/display.h"
#include "factbase/globals.h"
#include "factbase/nametab.h"
#include "factbase/predef.h"
#include "factfiles/tascan.h"
#include "interp/filemgr.h"
#include "interp/kalcmod.h"
#include "interp/kalcmod_internal.h"
#include "runtime/msg.h"
#include "runtime/params.h"
#include "test_hooks.h"

namespace unittest {
void freshState() {
  // What main() hands the interpreter before it starts.
  KalcModule::RegisterCommands(KalcModule::experimentalCommands, KalcModule::resetDisplaySettings);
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
