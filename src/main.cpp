// main.cpp: the process entry. "-help" alone writes the help file; a script name (and its
// parameters) runs the script; no argument starts the prompt.
#include <iostream>
#include <string>

#include "factbase/globals.h"
#include "interp/evalreg.h"
#include "interp/kalcmod.h"
#include "interp/kalcmod_internal.h"
#include "query/query.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  try {
    KalcModule::init();
    nameTab::init();
    EvalRegistry::init();
    Query::setQueryTempNo(0);
    if (argc == 2 && std::string(argv[1]) == "-help")
      KalcModule::putAllOfHelpToFile("kalc-help");
    else if (argc >= 2)
      KalcModule::RunKalcScript(argc, argv);
    else
      KalcModule::externalKalcDriver();
  } catch (const Globals::FatalError& e) {
    std::cout.flush();
    return 255;
  }
  return 0;
}
