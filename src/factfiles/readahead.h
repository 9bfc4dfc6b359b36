// factfiles/readahead.h: module ReadAhead, a fact file read a few blocks ahead on a second
// thread, which also runs a caller's analysis of each block (the scanner finds its plain words
// and their hashes there). The thread prints nothing and interns nothing, so what the scanner
// does with the blocks, and in which order, stays exactly that of a single thread. It does
// change state of the program, though: the caller's idle work runs on it (the scanner links
// the name table's chains there, under the name table's lock), and it maps in memory the
// tables will grow into (Globals' prefaulter). The rules of the whole load are stated at the
// head of factfiles/tascan.cpp.
//
// One file at a time: start on a descriptor, next for each block, stop before the descriptor is
// closed, moved (lseek) or read by anyone else. stop joins the thread; it is safe to call when
// nothing runs, and the module joins a running thread at exit too.
#pragma once
#include <cstdint>
#include <vector>

namespace ReadAhead {
constexpr int32_t padding = 64;
// A word the analysis found: bytes[start .. start + length - 1] of its block (length below 256),
// its hash, and group (below 2^21), equal for two words of the same block only when their texts
// are equal. 16 bytes: a block lists tens of thousands.
// gap tells what lies between the word listed before it (in the same block) and this word: 1
// only blanks, 2 only blanks and one line end, 0 anything else (or no word listed before).
// marked is a bit the analysis sets for its own purposes. group, marked, gap and length share one
// field (no bit fields: setting one would read the others' memory).
struct Word {
  uint64_t hash = 0;
  int32_t start = 0;
  uint32_t packed = 0;  // group << 11 | marked << 10 | gap << 8 | length
  static uint32_t pack(uint32_t group, bool marked, uint32_t gap, uint32_t length) {
    return group << 11 | static_cast<uint32_t>(marked) << 10 | gap << 8 | length;
  }
  uint32_t group() const { return packed >> 11; }
  bool marked() const { return (packed >> 10 & 1) != 0; }
  uint32_t gap() const { return (packed >> 8) & 3; }
  uint32_t length() const { return packed & 0xFF; }
};

// Fills words with what it finds in bytes[1 .. count] (bytes[count + 1] is free for a sentinel,
// and padding more bytes after it may be read) and returns the number of groups. Runs on the
// reading thread: it must touch no shared state.
using Analyzer = int32_t (*)(unsigned char* bytes, int32_t count, std::vector<Word>& words);

// One block as read: count bytes at bytes[1 ..]; a full block holds blockSize of them, and only
// a full block is followed by another. status: 0 read, 1 a read failed (count is 0), 2 a read
// returned more than asked for (got holds what it returned; count is 0). Without an analysis
// (it failed for want of memory) words is empty and groups 0.
struct Block {
  unsigned char* bytes = nullptr;  // the scanner may write bytes[0] and bytes[count + 1]
  int32_t count = 0;
  int32_t status = 0;
  int64_t got = 0;
  const std::vector<Word>* words = nullptr;
  int32_t groups = 0;
};

// Starts reading fd, from its present offset, in blocks of blockSize bytes (short reads are
// retried until the block is full or the file ends). False when no thread could be had (or its
// buffers): the caller then reads by itself.
// idle (may be null) is other work the thread does between blocks and while the scanner keeps
// it waiting, and the scanner while it waits for a block (it must be safe on either thread).
using Idle = void (*)();
bool start(int fd, int32_t blockSize, Analyzer analyze, Idle idle = nullptr);
// The next block; the block handed out before is given back to the thread. After the last block
// of the file, an empty block.
const Block& next();
// Joins the thread; the blocks handed out are no longer valid.
void stop();
}  // namespace ReadAhead
