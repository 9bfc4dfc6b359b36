// main.cpp: the process entry. It hands the interpreter the commands of the modules above it (the
// display commands, putview, the query mode of the prompt); everything else is KalcModule::Main's.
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
  return KalcModule::Main(argc, argv);
}
