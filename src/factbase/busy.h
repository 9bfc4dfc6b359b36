// factbase/busy.h: module Busy, a one-line sign of life on standard error during long work
// (loads, closures, compositions, writes): what runs, how far it got, the time it took so far.
// It is drawn only when standard error is a terminal, NO_COLOR is not set, TERM is not "dumb"
// and the progress option is off (whose own lines it must not cut into); it first shows after
// half a second of work, is redrawn at most ten times a second, and erases itself when the work
// ends by any path. Off, a scope and a tick cost one branch each and nothing is ever written.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace Busy {
// ---- The pure parts, for the tests.
// Whether the indicator may be drawn: stderrIsTerminal, and the values of NO_COLOR and TERM
// (null when unset).
bool wanted(bool stderrIsTerminal, const char* noColor, const char* term);

// What one line tells. round, percent and bytes are shown when not negative (round when
// positive); tuples when no percent and no bytes are shown.
struct Status {
  std::string_view what;
  int32_t round = 0;
  int64_t tuples = 0;
  int32_t percent = -1;
  int64_t bytes = -1;
};
// The line, cut to width - 1 characters (the last column would wrap some terminals):
// "getdb big.rsf: 3,200,000 tuples, 2.1 s", "closure: round 7, 1,234,567 tuples, 3.4 s",
// "putdb out.rsf: 45%, 1.2 s", "putta out.ta: 12 MB, 1.2 s".
std::string line(const Status& status, double seconds, int width);

// When a line is due, on a clock in seconds: not before start + 0.5, then at most every 0.1 s.
class Pacer {
 public:
  explicit Pacer(double start = 0) : next_(start + 0.5) {}
  bool due(double now) {
    if (now < next_) return false;
    next_ = now + 0.1;
    return true;
  }

 private:
  double next_;
};

// ---- The indicator.
// One piece of long work, named by what. Scopes nest: an inner one is shown while it lasts,
// then the outer one again. The line is erased when the outermost one ends (also by an
// exception: Ctrl-C, a fatal error).
class Scope {
 public:
  explicit Scope(std::string_view what);
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  bool active_ = false;
};

// A coarse step of the work (Interrupt::poll calls it): draws when a line is due. Without a
// count of its own, a scope shows how much the tuple table grew since it began.
void tick();
// A closure's round and the size of its closure so far.
void round(int32_t number, int64_t tuples);
// A writer's share of its tuples done.
void share(int64_t done, int64_t total);
// Bytes a writer has written since its scope began, added block by block.
void addBytes(int64_t n);
// Takes the line off the screen and keeps it off until the outermost scope ends: for work that
// writes to standard error itself (a writer whose target is standard error).
void standAside();
}  // namespace Busy
