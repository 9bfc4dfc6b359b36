// factbase/interrupt.h: module Interrupt, Ctrl-C during long work. The signal handler only sets a
// flag; the long loops poll it at coarse steps and leave by the exception Interrupted, which the
// prompt catches per line (restoring the state before the line) and main turns into status 130.
#pragma once
#include <cstdint>

#include "factbase/globals.h"

namespace Interrupt {
constexpr int status = 130;  // the shell's status for a run ended by SIGINT
// A fatal error, so that the readers' clean-up on a fatal error (closing their files) runs; the
// catchers that report a fatal error and go on must let this one pass.
struct Interrupted : Globals::FatalError {};

// Installs the SIGINT handler (system calls are restarted: a read at the prompt goes on).
void install();
// Whether Ctrl-C came since the last clear().
bool pending();
void clear();
// Asks for the same stop as Ctrl-C; safe from a signal handler and from another thread.
void request();
// Throws Interrupted (clearing the flag) when Ctrl-C came.
void poll();
// Polls once every 4096 calls: for the inner loops of the long operations.
inline void step(uint32_t& counter) {
  if ((++counter & 4095u) == 0) poll();
}
}  // namespace Interrupt
