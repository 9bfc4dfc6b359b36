// factbase/interrupt.cpp: the SIGINT flag and its poll.
#include "factbase/interrupt.h"

#include <atomic>
#include <csignal>

#include "factbase/busy.h"

namespace {
// Lock-free, so the signal handler may set it; atomic, so another thread may.
std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onInterrupt(int) { requested.store(1, std::memory_order_relaxed); }
}  // namespace

namespace Interrupt {
void install() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

bool pending() { return requested.load(std::memory_order_relaxed) != 0; }
void clear() { requested.store(0, std::memory_order_relaxed); }
void request() { requested.store(1, std::memory_order_relaxed); }

void poll() {
  Busy::tick();  // the long loops poll at coarse steps: the sign of life rides on them
  if (requested.load(std::memory_order_relaxed) == 0) return;
  requested.store(0, std::memory_order_relaxed);
  throw Interrupted{{status}};
}
}  // namespace Interrupt
