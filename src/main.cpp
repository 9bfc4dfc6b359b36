// main.cpp: the process entry. It hands the interpreter the commands of the modules above it (the
// display commands, putview, the query mode of the prompt); everything else is KalcModule::Main's.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "display/display.h"
#include "display/viewcmd.h"
#include "interp/kalcmod.h"
#include "query/query.h"

int main(int argc, char** argv) {
  KalcModule::RegisterCommands(KalcModule::experimentalCommands, KalcModule::resetDisplaySettings);
  KalcModule::RegisterCommands(KalcModule::viewCommands, nullptr);
  Query::init();
  Query::setQueryTempNo(0);
  KalcModule::RegisterPromptMode("query", Query::handleQuery);
  const int status = KalcModule::Main(argc, argv);
#ifndef KALC_LEAK_CHECKS
  // The system takes back the fact base's memory when the process ends, all at once; the
  // destructors of the tables would hand it back array by array first. Every file a command
  // wrote is closed by then; what the streams hold is written here.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(status);
#else
  return status;  // a sanitizer's checks at the end want the ordinary way out
#endif
}
