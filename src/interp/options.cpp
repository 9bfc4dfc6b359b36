// interp/options.cpp: the option command, which switches a flag or prints a dump.
#include <iostream>

#include "factbase/globals.h"
#include "factbase/nametab.h"
#include "factbase/ropepool.h"
#include "factbase/sets.h"
#include "factbase/storage.h"
#include "interp/kalcmod_internal.h"
#include "runtime/params.h"

namespace KalcModule {
// Matches w exactly and case-sensitively: a flag word sets its Globals switch and its no- form
// clears it, a sort word replaces the earlier sort choice, and a dump word prints that module's
// table; an unknown word only prints a message on standard error.
void optionCommand(const std::string& w) {
  // Compared in this order; the first exact match acts.
  using SC = Globals::SortChoice;
  // echo and trace are the same switch, as are noecho and notrace.
  if (w == "echo" || w == "trace")
    Globals::setEchoCommands(true);
  else if (w == "noecho" || w == "notrace")
    Globals::setEchoCommands(false);
  else if (w == "unixsort")
    Globals::setSortChoice(SC::unixSort);
  else if (w == "heapsort")
    Globals::setSortChoice(SC::heapSort);
  else if (w == "pigeonsort")
    Globals::setSortChoice(SC::pigeonSort);
  else if (w == "nosort")
    Globals::setSortChoice(SC::noSort);
  else if (w == "verbal")
    Globals::setVerbal(true);
  else if (w == "noverbal")
    Globals::setVerbal(false);
  else if (w == "timing") {
    // Unlike this case, notiming only clears the flag and leaves the line's clock as it is.
    Globals::setTiming(true);
    restartLineClock();  // the line's own report measures only what follows
  } else if (w == "notiming")
    Globals::setTiming(false);
  else if (w == "optimize")
    Globals::setOptimize(true);
  else if (w == "nooptimize")
    Globals::setOptimize(false);
  else if (w == "debug")
    Globals::setDebugging(true);
  else if (w == "nodebug")
    Globals::setDebugging(false);
  else if (w == "progress")
    Globals::setProgress(true);
  else if (w == "noprogress")
    Globals::setProgress(false);
  else if (w == "dumpsets")
    sets::dumpSets();
  else if (w == "dumpnames")
    nameStorage::dump();
  else if (w == "dumphash")
    nameTab::dump();
  else if (w == "dumpropes")
    RopePool::dump();
  else if (w == "dumpparams")
    params::dump();
  else
    std::cerr << "***Undefined option: " << w << "\n";
}
}  // namespace KalcModule
