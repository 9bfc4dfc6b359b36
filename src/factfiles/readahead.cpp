// factfiles/readahead.cpp: the reading thread and the ring of blocks it fills.
//
// Four blocks circulate: the scanner holds one while the thread fills the other three, so
// reading and analysing overlap the scanner's work, and a thread that was kept waiting for a
// core (the machine being busy) has some room to catch up. Signals are blocked on the
// thread, so Ctrl-C still reaches the main thread, whose scanner polls for it.
#include "factfiles/readahead.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

#include "factbase/globals.h"

namespace {
constexpr int32_t slotCount = 4;

struct Slot {
  std::vector<unsigned char> bytes;
  std::vector<ReadAhead::Word> words;
  ReadAhead::Block block;
};

struct Runner {
  // Shared by the reading thread and the scanner, protected by lock:
  std::mutex lock;
  std::condition_variable filled, freed;
  int64_t produced = 0;   // blocks the thread has made ready
  int64_t consumed = 0;   // blocks the scanner has given back
  bool finished = false;  // the thread made the file's last block ready
  bool stopping = false;
  // Memory the loader's tables will grow into, in pieces of at most 2 MB, earliest first, to be
  // mapped in (Globals' prefaulter) by this thread between blocks or by the scanner while it
  // waits for a block: page faults then cost whichever thread has time.
  std::deque<std::pair<void*, size_t>> prefaults;
  // Owned by turns, as the counters above say: block seq is the thread's to fill from the time
  // seq - consumed < slotCount until produced passes it, then the scanner's until it gives it
  // back (the next call of next, or stop).
  std::array<Slot, slotCount> slots;
  // The scanner's alone (start, next, stop run on its thread):
  std::thread thread;
  int64_t taken = 0;  // blocks handed to the scanner
  bool holding = false;
  ReadAhead::Block empty;
  ReadAhead::Idle idle = nullptr;
  ~Runner() { ReadAhead::stop(); }
} runner;

void mapIn(std::pair<void*, size_t> range) {
#ifdef MADV_POPULATE_WRITE
  ::madvise(range.first, range.second, MADV_POPULATE_WRITE);  // a hint: failure harms nothing
#else
  (void)range;
#endif
}

void requestPrefault(void* from, size_t bytes) {
  constexpr size_t piece = size_t{2} << 20;
  try {
    std::lock_guard<std::mutex> hold(runner.lock);
    for (size_t done = 0; done < bytes; done += piece)
      runner.prefaults.emplace_back(static_cast<char*>(from) + done, std::min(piece, bytes - done));
  } catch (const std::bad_alloc&) {
    return;
  }
  runner.freed.notify_one();
}

// Maps in the earliest piece asked for, with the lock held on entry and on return; false when
// none is waiting.
bool prefaultOne(std::unique_lock<std::mutex>& hold) {
  if (runner.prefaults.empty()) return false;
  const auto range = runner.prefaults.front();
  runner.prefaults.pop_front();
  hold.unlock();
  mapIn(range);
  hold.lock();
  return true;
}

void readLoop(int fd, int32_t blockSize, ReadAhead::Analyzer analyze, ReadAhead::Idle idle) {
  for (int64_t seq = 0;; ++seq) {
    {
      std::unique_lock<std::mutex> hold(runner.lock);
      bool idled = idle == nullptr;
      for (;;) {
        if (runner.stopping) return;
        if (prefaultOne(hold)) continue;
        if (seq - runner.consumed < slotCount) break;
        if (!idled) {  // kept waiting: the other work first
          idled = true;
          hold.unlock();
          idle();
          hold.lock();
          continue;
        }
        runner.freed.wait(hold);
      }
    }
    Slot& s = runner.slots[seq % slotCount];
    unsigned char* const buf = s.bytes.data();
    int32_t n = 0, status = 0;
    int64_t got = 0;
    while (n < blockSize) {
      const ssize_t r = ::read(fd, buf + 1 + n, static_cast<size_t>(blockSize - n));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 || r > blockSize - n) {
        status = r < 0 ? 1 : 2;
        got = r;
        n = 0;
        break;
      }
      if (r == 0) break;
      n += static_cast<int32_t>(r);
    }
    s.block = {buf, n, status, got, &s.words, 0};
    try {
      s.block.groups = analyze(buf, n, s.words);
    } catch (const std::bad_alloc&) {  // the words are only a help: the block goes without
      s.words.clear();
      s.block.groups = 0;
    }
    const bool last = n < blockSize;
    {
      std::lock_guard<std::mutex> hold(runner.lock);
      ++runner.produced;
      runner.finished = last;
    }
    runner.filled.notify_one();
    if (idle != nullptr) idle();
    if (last) return;
  }
}
}  // namespace

namespace ReadAhead {
bool start(int fd, int32_t blockSize, Analyzer analyze, Idle idle) {
  stop();
  // The buffers are mapped in at once (their pages would otherwise fault in one by one while
  // they fill); the word lists get room for a word every 16 bytes, and grow as they must.
  const size_t bytes = static_cast<size_t>(blockSize) + 2 + padding;
  try {
    for (Slot& s : runner.slots) {
      if (s.bytes.size() < bytes) {
        Globals::reserveMapped(s.bytes, bytes);
        s.bytes.resize(bytes);
      }
      Globals::reserveMapped(s.words, static_cast<size_t>(blockSize) / 16);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  runner.produced = runner.consumed = runner.taken = 0;
  runner.finished = runner.stopping = runner.holding = false;
  // A program that ends while a file is read (exit from anywhere) joins the thread before the
  // tables it works on are destroyed: a handler registered now runs before the destructors of
  // everything made before it.
  static const bool joinedAtExit = std::atexit(stop) == 0;
  if (!joinedAtExit) return false;
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  bool started = true;
  try {
    runner.idle = idle;
    runner.thread = std::thread(readLoop, fd, blockSize, analyze, idle);
  } catch (const std::system_error&) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (started) Globals::setPrefaulter(requestPrefault);
  return started;
}

const Block& next() {
  std::unique_lock<std::mutex> hold(runner.lock);
  if (runner.holding) {
    ++runner.consumed;
    runner.holding = false;
    runner.freed.notify_one();
  }
  // While the block is not ready, the scanner does the thread's other work in its place.
  bool idled = runner.idle == nullptr;
  while (runner.produced == runner.taken && !runner.finished) {
    if (prefaultOne(hold)) continue;
    if (!idled) {
      idled = true;
      hold.unlock();
      runner.idle();
      hold.lock();
      continue;
    }
    runner.filled.wait(hold);
  }
  if (runner.produced == runner.taken) return runner.empty;
  runner.holding = true;
  return runner.slots[runner.taken++ % slotCount].block;
}

void stop() {
  if (!runner.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(runner.lock);
    runner.stopping = true;
  }
  runner.freed.notify_one();
  runner.thread.join();
  runner.holding = false;
  Globals::setPrefaulter(nullptr);
  runner.prefaults.clear();
}
}  // namespace ReadAhead
