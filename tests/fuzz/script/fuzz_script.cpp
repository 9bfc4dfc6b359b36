// tests/fuzz/script/fuzz_script.cpp: a script of any bytes run by the interpreter, as
// "kalc script" would run it, in the scratch folder and sandboxed: no file is written, no
// environment read, no shell started.
#include <unistd.h>

#include <string_view>

#include "factbase/globals.h"
#include "harness.h"
#include "interp/kalcmod.h"

namespace {
// Names of devices and of the kernel's files could make a read endless or wait on input; a
// script naming one is not run ("/dev/stdoutput" is the standard error stream, not a device).
bool namesSystemFiles(std::string_view s) {
  for (const std::string_view bad : {"dev/", "proc/", "sys/"})
    for (size_t at = s.find(bad); at != std::string_view::npos; at = s.find(bad, at + 1))
      if (bad != "dev/" || s.substr(at, 13) != "dev/stdoutput") return true;
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (namesSystemFiles(text)) return 0;
  fuzz::freshState();
  Globals::setSandboxed(true);
  static const bool inScratch = ::chdir(fuzz::scratchDir().c_str()) == 0;
  if (!inScratch) fuzz::fail("script", "cannot enter " + fuzz::scratchDir());
  fuzz::scratchFile("t.kalc", data, size);
  char program[] = "kalc", script[] = "./t.kalc";
  char* argv[] = {program, script, nullptr};
  try {
    KalcModule::RunKalcScript(2, argv);
  } catch (const Globals::FatalError&) {
    // the script ended the program as the language allows (a full store, a fatal error)
  }
  return 0;
}
