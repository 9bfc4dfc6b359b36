// tests/fuzz/script/fuzz_script.cpp: a script of any bytes run by the interpreter, as
// "kalc script" would run it, in the scratch folder and sandboxed: no file is written, no
// environment read, no shell started.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "factbase/globals.h"
#include "factbase/interrupt.h"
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

// A script may loop for ever, as the language allows. Each input gets a time budget, after which
// the watchdog stops it as Ctrl-C would; an input that still runs past the fuzzer's own timeout
// is one whose long work never looks at Ctrl-C, a real finding.
class Watchdog {
 public:
  Watchdog() : thread_([this] { watch(); }) { thread_.detach(); }
  void arm(std::chrono::steady_clock::duration budget) {
    const std::lock_guard<std::mutex> hold(mutex_);
    deadline_ = std::chrono::steady_clock::now() + budget;
    armed_ = true;
    wake_.notify_one();
  }
  void disarm() {
    const std::lock_guard<std::mutex> hold(mutex_);
    armed_ = false;
  }

 private:
  void watch() {
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
      if (!armed_) {
        wake_.wait(hold);
      } else if (std::chrono::steady_clock::now() >= deadline_) {
        Interrupt::request();
        armed_ = false;
      } else {
        wake_.wait_until(hold, deadline_);
      }
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::chrono::steady_clock::time_point deadline_;
  bool armed_ = false;
  std::thread thread_;
};

constexpr std::chrono::seconds scriptBudget{3};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (namesSystemFiles(text)) return 0;
  fuzz::freshState();
  Globals::setSandboxed(true);
  // The script runs in the scratch folder; the fuzzer's own relative paths (the corpus folder,
  // the artifact prefix) need the folder it was started in back before it writes there.
  static const std::string startDir = std::filesystem::current_path().string();
  if (::chdir(fuzz::scratchDir().c_str()) != 0)
    fuzz::fail("script", "cannot enter " + fuzz::scratchDir());
  fuzz::scratchFile("t.kalc", data, size);
  char program[] = "kalc", script[] = "./t.kalc";
  char* argv[] = {program, script, nullptr};
  // Never destroyed: its thread waits on it until the process ends.
  static Watchdog& watchdog = *new Watchdog;
  Interrupt::clear();
  watchdog.arm(scriptBudget);
  try {
    KalcModule::RunKalcScript(2, argv);
  } catch (const Globals::FatalError&) {
    // the script ended the program as the language allows (a full store, a fatal error), or
    // ran out of its time budget
  }
  watchdog.disarm();
  Interrupt::clear();
  if (::chdir(startDir.c_str()) != 0) fuzz::fail("script", "cannot go back to " + startDir);
  return 0;
}
