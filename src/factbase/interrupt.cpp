// factbase/interrupt.cpp: the SIGINT flag and its poll.
#include "factbase/interrupt.h"

#include <csignal>

#include "factbase/busy.h"

namespace {
volatile std::sig_atomic_t requested = 0;

extern "C" void onInterrupt(int) { requested = 1; }
}  // namespace

namespace Interrupt {
void install() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

bool pending() { return requested != 0; }
void clear() { requested = 0; }

void poll() {
  Busy::tick();  // the long loops poll at coarse steps: the sign of life rides on them
  if (requested == 0) return;
  requested = 0;
  throw Interrupted{{status}};
}
}  // namespace Interrupt
