// factfiles/tascan.cpp: the fact-base scanner.
//
// Input is read in blocks of 999,999 bytes into IOBuffer[1 .. n] with the byte 26 at n + 1, and
// scanned from memory: the sentinel replaces a bounds check, so the end of a block is only
// tested when a 26 is met. A 26 is the end of a full block only at position n + 1 of a block
// of 999,999 bytes; any other 26 is the end of the current file (also one inside the data).
// Position 0 receives the last byte of a block when the next is read, so that a byte and its
// follower can always be looked at together.
//
// LOADING A FILE: THE WAY OF A WORD
//
// The RSF and TA readers (taparse.cpp) and the TOC reader (display/gettoc.cpp) scan through this
// module; getdb and adddb (interp/filecmds.cpp) first reserve address space for the tuples,
// names and characters a file of its size may bring (Globals::reserveTuples,
// nameTab::reserveNames, nameStorage::reserve), so that the tables grow without being moved.
// A word then goes this way from the disk to a name number:
//
//  1. Ring (readahead.cpp). Open and pop start a second thread, the reading thread, on the
//     descriptor of a regular file (startAhead). Four blocks circulate: the thread fills one
//     with read() and hands it over while the scanner holds another; it runs at most four
//     blocks ahead of the blocks the scanner gave back.
//  2. Block analysis (BlockWords::analyze in blockwords.cpp, on the reading thread). Right
//     after its read, each block is searched for the words scanWord's fast path would take
//     (BlockWords::wholeWord): unquoted, wholly in the block, ended by neither a backslash nor
//     a zero byte, shorter than 236 bytes, and not after a quote or "//" on the same line. Each
//     gets its start, length, the name table's hash (nameTab::paddedTextHash, equal to textHash),
//     its group (equal texts of the block share one, found through textsSeen or the word above it
//     in the same column), its gap from the word listed before it, and a mark when namedAtOnce
//     holds for it.
//  3. Listed words (readBlock, RawScan, takeListed, scanPlain, on the scanner's thread). A block
//     from ReadAhead::next becomes state.buf and its list state.words. Whenever a scan stands
//     where a listed word starts (at once, when the gap from the word taken last allows it), the
//     word is taken from the list: its end and hash are not found again. scanPlain takes whole
//     runs of such words for a reader. Any other word, and every word of a file that is not read
//     ahead, is scanned byte by byte (scanWord, scanQuoted) and hashed when it is named.
//  4. Deferred naming (kindOf, kindOfWord). Under setDeferredNaming(true) a token gets a
//     provisional kind -i instead of a name number, and its text waits in the batch interner
//     (factbase/batchnames.cpp): a listed word as a pointer into the block
//     (BatchNames::deferInPlace), any other text copied (BatchNames::defer). Only the first
//     word of a group is pending: the other words of the group take its kind
//     (deferred.groupName). namedAtOnce texts (the end, INCLUDE, ":", SCHEME, FACT, "$INSTANCE")
//     are named at once, after everything pending, so names are always made in the order of the
//     tokens.
//  5. Recent names (resolveNames, BatchNames::resolve). When the pending texts are named, a
//     copied text first asks the interner's recent names, 8,192 recently named texts of up to 50
//     characters keyed by the hash; a hit costs no lookup in the large table. Listed words skip it.
//  6. Batched lookup (nameTab::nameNums). The texts the recent names did not know go to the name
//     table together, in order; its passes prefetch what the next pass reads, so the cache
//     misses of neighbouring lookups overlap. A new name gets the next number, its characters in
//     the character store (storage.cpp), its length and hash.
//  7. Index. Names are found through the name table's private open-addressing index (slots keyed
//     by textHash), which is written as a name is made and rebuilt when it is half full.
//  8. Chains linked behind. The bucket chains that "option dumphash" reports on (hashTable,
//     nextName, chainEnd, bucketed by hashName) are not linked as a name is made while a file is
//     read ahead: nameNum only publishes the name (linking.ready), and nameTab::linkChains links
//     the published names in order, on the reading thread between blocks and while the scanner
//     keeps it waiting, or on the scanner's thread while it waits for a block (ReadAhead's idle
//     work). stopAhead's nameTab::deferChains(false) links the rest and reports a corrupt chain.
//
// INVARIANTS
//
// - What the reading thread touches. The bytes and the word list of a block it fills (a slot of
//   the ring is the thread's from the moment the scanner gives it back until it is handed out
//   again: the counters that say so are under ReadAhead's runner.lock), the descriptor (read()
//   only), the analysis's textsSeen (its own), BlockWords' byte tables (constants), the queue
//   of memory to map in (under runner.lock), and, in linkChains, the name table's names 1 ..
//   linking.ready (nameIndex, nameLen, the character store) and its chains (hashTable, chainEnd,
//   nextName, linking), all under nameTab's linking.lock. It prints nothing, interns nothing, makes
//   no message and no tuple; signals are blocked on it. Its analysis reserves memory only with
//   Globals::reserveMapped, which asks no helper.
// - What may move an array the linker reads. Only the scanner's thread moves or re-sizes them,
//   and while chains are deferred only with linking.lock held: a growth step of the name arrays
//   (increaseNames, with maxNames), a growth of the character store (a store without room).
//   A new name's characters, offset, length and hash are written before it is published
//   (release), and the linker reads no name after the published one. hashTable and chainEnd
//   are never re-sized after init; nothing resets or reloads the name table during a load.
// - How long a block is valid. A block from ReadAhead::next is the scanner's until the next call
//   of next (which gives it back to the thread) or stop; then its bytes and its list may be
//   overwritten. Everything that points into it must be resolved before: readBlock, pop and
//   Open call resolveNames first (the pending listed words point into the block), and
//   deferred.groupName, state.words and state.listedEnd are renewed with the block. nextBlock
//   copies the block's last byte before it gives the block back. The scanner writes only
//   bytes[0] and bytes[count + 1] of a block it holds.
// - Who owns the descriptor. While the reading thread runs, the descriptor of the file being
//   read is the thread's: nobody else reads, moves (lseek) or closes it. stopAhead joins the
//   thread first, wherever that happens: before an INCLUDE leaves the file (the including file
//   then goes on from the directive by lseek, its later blocks read again), before pop closes an
//   included file, in Close, and when Open's first read fails.
// - Which files are read ahead. Only a regular file opened by Open: the file of getdb, adddb,
//   getta, addta, gettoc and every file they INCLUDE. A pipe, a terminal or a device is read by
//   the scanner itself into IOBuffer (the thread could wait on it after the scanner stopped);
//   so is every file when no thread or no buffers could be had, with the chains then linked at
//   once. The older TA reader and the TSV reader have their own streams and no thread.
// - Every way out. The readers hold a ScanGuard from before Open: its destructor calls Close,
//   which joins the thread, links the chains left (deferChains(false)) and closes every file of
//   the include stack, whether the reader returns, stops on a fatal error, is interrupted or
//   runs out of memory. A reader that keeps the tuples completed before a fault names and stores
//   them in a catch block inside the guard's scope, while the blocks are still valid. Texts left
//   pending by a reader that did not get to name them are dropped, never named, by the next
//   Reset. A program that ends while a file is read (exit from anywhere) is covered by an atexit
//   handler that ReadAhead::start registers once: it joins the thread before the tables it works
//   on are destroyed.
//
// GLOSSARY
//
//   block          what one read request fills: up to 999,999 bytes at positions 1 .. n, the
//                  sentinel 26 at n + 1, 64 bytes of padding after it.
//   ring           the four blocks (slots) that circulate between the reading thread and the
//                  scanner.
//   listed word    a word the block analysis found (ReadAhead::Word): start, length, hash,
//                  group, gap, mark.
//   group          a number shared by the listed words of one block whose texts are equal.
//   gap            what lies between a listed word and the one listed before it: 1 only blanks,
//                  2 blanks and one line end, 0 anything else.
//   marked         a listed word that namedAtOnce names at once.
//   plain          a token scanPlain may go on from: a listed, unmarked word.
//   listedEnd      where the word taken last from the list ends.
//   provisional kind  -i, the kind of the i-th pending text until resolveNames names it.
//   pending        a text waiting to be named in the batch interner.
//   named at once  texts never deferred, so that tests of a kind against Predef hold.
//   recent names   the batch interner's small cache of texts named lately.
//   published      a new name whose characters are in place, counted in linking.ready.
//   linking behind naming and chaining apart: the chains are linked later, by linkChains.
//   idle work      what either thread does while kept waiting: mapping in memory the tables
//                  will grow into (the prefaulter) and linkChains.
#include "factfiles/tascan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <vector>

#include "factbase/batchnames.h"
#include "factbase/globals.h"
#include "factbase/interrupt.h"
#include "factbase/paths.h"
#include "factbase/predef.h"
#include "factbase/ropepool.h"
#include "factbase/safefile.h"
#include "factbase/text.h"
#include "factfiles/blockwords.h"
#include "factfiles/readahead.h"

namespace {
// One including file, held while the file it includes is read.
struct IncludeEntry {
  int fileNo = -1;
  int32_t lineNo = 0;
  NameNum fileNameNo = 0;
  std::string fileName;
  int64_t offset = 0;  // where the including file goes on: the first byte after the ":"
};

struct {
  unsigned char* buf = nullptr;  // Globals::IOBuffer
  int32_t IOCursor = 1;          // next byte to examine
  int32_t actualBytesReadIntoBuffer = 0;
  int64_t blockOffset = 0;  // file offset of buf[1]
  int fileNo = -1;
  std::string fileName;
  NameNum fileNameNo = 0;
  int32_t lineNo = 0;
  std::vector<char> tokenBuffer;  // maxTokenLength characters and a zero byte
  int32_t tokenCursor = 0;
  bool zeroInToken = false;  // the token collected so far holds a byte 0
  std::array<IncludeEntry, TAScan::maxIncludeDepth + 1> includeStack;  // 1 .. includeTop
  int32_t includeTop = 0;
  // Shared with the reading thread's analysis, read only: built once by init, never changed
  // after (char2CodeNo and wordRun are the ones it reads).
  std::array<uint8_t, 256> char2CodeNo{};
  std::array<NameNum, 256> specChar2num{};
  // Bytes that continue the fast runs: a word (class 3 but the backslash), the inside of a
  // quoted string (anything but the two quotes, line feed, backslash and 26), a comment
  // (anything but line feed, form feed and 26). Byte 0 stops the word and string runs too, so
  // a name cut by it is noticed without searching every token.
  std::array<bool, 256> wordRun{}, quotedRun{}, commentRun{};
  // The current token and the look-ahead: tokens[current] and tokens[current ^ 1]. A scan flips
  // current instead of copying the look-ahead, whose fields were just stored one by one (a copy
  // reading them at once would wait for those stores).
  TAScan::Token tokens[2];
  int32_t current = 0;
  // A regular file is read ahead on a second thread, which also lists the plain words of each
  // block (ReadAhead::Word): a word the scanner meets where one of them starts is taken from the
  // list, its end and hash already known. The list describes the bytes alone, whatever came
  // before, so it holds for any state the scanner arrives in.
  bool ahead = false;
  const ReadAhead::Word* words = nullptr;  // words[0 .. wordCount - 1] of the current block
  int32_t wordCount = 0, wordCursor = 0;
  // Whether the look-ahead token is a listed word not named at once: scanPlain goes on only
  // from such a token.
  bool lookAheadPlain = false;
  // Where the word last taken from the list ends (-1: none in this block). A scan that starts
  // there may take the next listed word at once when the list says only blanks and at most one
  // line end lie between.
  int32_t listedEnd = -1;
} state;

inline TAScan::Token& currentToken() { return state.tokens[state.current]; }
inline TAScan::Token& lookAheadToken() { return state.tokens[state.current ^ 1]; }

// Deferred naming (TAScan::setDeferredNaming): texts are handed to the batch interner.
struct {
  bool on = false;
  // groupName[g]: what the words of group g in the current block are named (0: not yet; a
  // provisional kind while their first is pending).
  std::vector<NameNum> groupName;
} deferred;

// The kind of a token whose text is text: its name number, or under deferred naming a
// provisional kind. Names are always made in the order of the tokens.
NameNum kindOf(std::string_view text) {
  if (!deferred.on || BlockWords::namedAtOnce(text)) {
    TAScan::resolveNames();
    return nameTab::nameNum(text);
  }
  return BatchNames::defer(text);
}

// kindOf for a listed word of the current block.
// Only the first word of a group in the block is looked up: the others take its name, or while
// that is pending its provisional kind.
inline NameNum kindOfWord(std::string_view text, const ReadAhead::Word& w) {
  NameNum& named = deferred.groupName[static_cast<size_t>(w.group())];
  if (named != 0) return named;
  if (!deferred.on || w.marked()) {  // marked by the reading thread: namedAtOnce(text)
    TAScan::resolveNames();
    return named = nameTab::nameNum(text, w.hash);
  }
  // The word stays in the block, which is not given back before its pending names are made.
  return named = BatchNames::deferInPlace(text, w.hash, static_cast<int32_t>(w.group()));
}

// Makes w, the word at the list's cursor, the look-ahead token, on line line, and moves the
// cursor and the scan past it.
[[gnu::always_inline]] inline void takeListed(const ReadAhead::Word& w, int32_t line) {
  state.lineNo = line;
  ++state.wordCursor;
  state.IOCursor = state.listedEnd = w.start + static_cast<int32_t>(w.length());
  const NameNum kind = kindOfWord(
      std::string_view(reinterpret_cast<const char*>(state.buf + w.start), w.length()), w);
  lookAheadToken() = {kind, line, state.fileNameNo};
  state.lookAheadPlain = !w.marked();
}

using BlockWords::endOfLine;
using BlockWords::oneChar;
using BlockWords::quote;
using BlockWords::sentinelClass;
using BlockWords::white;

void buildTables() {
  state.char2CodeNo = BlockWords::byteClass;
  state.wordRun = BlockWords::wordRun;
  for (int b = 0; b < 256; ++b) {
    state.quotedRun[b] =
        b != '"' && b != '\'' && b != '\n' && b != '\\' && b != TAScan::sentinel && b != 0;
    state.commentRun[b] = b != '\n' && b != '\f' && b != TAScan::sentinel;
  }
}

// Whether fd is a regular file: only such a file is read ahead (a pipe could keep the reading
// thread waiting when the scanner has stopped).
bool regularFile(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// The reading thread also links the names the scanner makes into the name table's bucket
// chains, behind it (nameTab::deferChains).
void startAhead() {
  state.ahead = false;
  if (state.fileNo < 0 || !regularFile(state.fileNo)) return;
  nameTab::deferChains(true);
  state.ahead =
      ReadAhead::start(state.fileNo, TAScan::blockSize, BlockWords::analyze, nameTab::linkChains);
  if (!state.ahead) nameTab::deferChains(false);
}

// Joins the reading thread: before its file is closed, moved or read by the scanner itself.
void stopAhead() {
  if (state.ahead) {
    ReadAhead::stop();
    nameTab::deferChains(false);
  }
  state.ahead = false;
  state.buf = Globals::IOBuffer();  // the reading thread's blocks are no longer ours
  state.lookAheadPlain = false;
  state.words = nullptr;
  state.wordCount = state.wordCursor = 0;
  state.listedEnd = -1;
}

// Reads the next block of the current file into positions 1 .. n and puts the sentinel at
// n + 1. Only a full block is followed by another, so a short read is retried until the block
// is full or the file ends. A failed read leaves an empty block: the file ends there.
bool readBlock() {
  Interrupt::poll();
  TAScan::resolveNames();  // pending words point into the block about to be replaced
  state.words = nullptr;
  state.wordCount = state.wordCursor = 0;
  state.listedEnd = -1;
  // A block read ahead is scanned where the reading thread put it; anything else in IOBuffer.
  state.buf = Globals::IOBuffer();
  state.blockOffset += state.actualBytesReadIntoBuffer;
  int32_t n = 0;
  bool ok = true;
  if (state.ahead) {
    const ReadAhead::Block& b = ReadAhead::next();
    if (b.status == 1) {
      std::cerr << "***Error: Reading buffer gets bad return status\n";
      ok = false;
    } else if (b.status == 2) {
      std::cerr << "***Error: Failure in reading TA file: actualSizeRead=" << b.got << "\n";
      ok = false;
    } else {
      n = b.count;
      if (n > 0) state.buf = b.bytes;
      if (b.words != nullptr && !b.words->empty()) {
        state.words = b.words->data();
        state.wordCount = static_cast<int32_t>(b.words->size());
        deferred.groupName.assign(static_cast<size_t>(b.groups), 0);
      }
    }
  }
  unsigned char* const buf = state.buf;
  while (!state.ahead && n < TAScan::blockSize && state.fileNo >= 0) {
    const ssize_t got =
        ::read(state.fileNo, buf + 1 + n, static_cast<size_t>(TAScan::blockSize - n));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      std::cerr << "***Error: Reading buffer gets bad return status\n";
      ok = false;
      n = 0;
      break;
    }
    if (got > TAScan::blockSize - n) {
      std::cerr << "***Error: Failure in reading TA file: actualSizeRead=" << got << "\n";
      ok = false;
      n = 0;
      break;
    }
    if (got == 0) break;
    n += static_cast<int32_t>(got);
  }
  state.actualBytesReadIntoBuffer = n;
  buf[n + 1] = TAScan::sentinel;
  state.IOCursor = 1;
  return ok;
}

// Whether the 26 at position p ends a full block (more of the file follows) rather than the file.
inline bool fullBlockEnd(int32_t p) {
  return p == TAScan::blockSize + 1 && state.actualBytesReadIntoBuffer == TAScan::blockSize;
}

// Reads the block after a full one; the byte before the sentinel moves to position 0. The block
// may lie elsewhere afterwards: a scan reloads its pointer (state.buf) after this, follow and pop.
void nextBlock(int32_t p) {
  const unsigned char last = state.buf[p - 1];  // the block goes back to the reading thread
  readBlock();
  state.buf[0] = last;
}

// The position of the byte after the one at p, reading the next block when p + 1 ends a full
// block. The byte of p then sits just before the result (at 0 after a refill).
inline int32_t follow(int32_t p) {
  const int32_t q = p + 1;
  if (state.buf[q] == TAScan::sentinel && fullBlockEnd(q)) {
    nextBlock(q);
    return 1;
  }
  return q;
}

void closeStream(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

[[noreturn]] void tokenTooLong() {
  TAScan::errorAt() << "]: Token longer than 100000\n";
  Globals::stop(255);
}

inline void append(const unsigned char* from, int32_t n) {
  if (state.tokenCursor + n > TAScan::maxTokenLength) tokenTooLong();
  std::memcpy(state.tokenBuffer.data() + state.tokenCursor, from, static_cast<size_t>(n));
  state.tokenCursor += n;
}

inline void appendByte(unsigned char b) { append(&b, 1); }

// Makes the collected characters the look-ahead token's name: the text ends at its first zero
// byte, and a text of 236 characters or more is stored as a long string named "$STR_<k>".
void finishToken() {
  char* const text = state.tokenBuffer.data();
  int32_t len = state.tokenCursor;
  text[len] = '\0';
  if (state.zeroInToken) {
    len = static_cast<int32_t>(std::strlen(text));
    TAScan::errorAt() << "]: Zero byte inside a token: the name ends before it\n";
  }
  text[len] = '\0';
  if (len >= TAScan::maxLengthBeforeRope) {
    const int32_t k = RopePool::AllocAndStore(text, len + 1, 0);
    lookAheadToken().kind = kindOf("$STR_" + std::to_string(k));
  } else {
    lookAheadToken().kind = kindOf(std::string_view(text, static_cast<size_t>(len)));
  }
}

// An unquoted word starting at p; its first byte is taken unexamined.
void scanWord(int32_t p) {
  unsigned char* buf = state.buf;
  const auto& run = state.wordRun;
  {
    // Most words lie wholly in the block and end at a blank or a line end: they are named
    // from the buffer itself. Anything else (a backslash, a zero byte, the block's end, a long
    // word) is collected below.
    int32_t end = p + 1;
    while (run[buf[end]]) ++end;
    if (BlockWords::wholeWord(buf, p, end)) {
      state.IOCursor = end;
      lookAheadToken().kind =
          kindOf(std::string_view(reinterpret_cast<const char*>(buf + p), end - p));
      return;
    }
  }
  state.tokenCursor = 0;
  state.zeroInToken = buf[p] == 0;
  appendByte(buf[p++]);
  for (;;) {
    const int32_t start = p;
    while (run[buf[p]]) ++p;
    if (p > start) append(buf + start, p - start);
    const unsigned char b = buf[p];
    if (b == TAScan::sentinel) {
      if (!fullBlockEnd(p)) break;  // the end of the file ends the word
      nextBlock(p);
      buf = state.buf;
      p = 1;
      continue;
    }
    if (b == 0) {
      state.zeroInToken = true;
      appendByte(0);
      ++p;
      continue;
    }
    if (b != '\\') break;  // not consumed: examined again by the next scan
    int32_t q = follow(p);
    buf = state.buf;
    const unsigned char c = buf[q];
    if (c == TAScan::sentinel) {
      TAScan::errorAt() << "]: Backslash \\ just before EOF\n";
      p = q;
      break;
    }
    if (c == '\n' || c == '\f') {  // the word goes on on the next line
      ++state.lineNo;
      p = q + 1;
      continue;
    }
    if (c == '\r') {  // a backslash before a CR LF line end joins the lines too
      const int32_t r = follow(q);
      buf = state.buf;
      if (buf[r] == '\n') {
        ++state.lineNo;
        p = r + 1;
        continue;
      }
      q = r - 1;
    }
    TAScan::errorAt() << "]: Ignoring illegal backslash \\. Must be in quotes\n";
    p = q;  // the byte after the backslash is examined normally
  }
  state.IOCursor = p;
  finishToken();
}

// A quoted string whose opening quote is at p; only the same quote closes it.
void scanQuoted(int32_t p) {
  unsigned char* buf = state.buf;
  const auto& run = state.quotedRun;
  const unsigned char closing = buf[p++];
  state.tokenCursor = 0;
  state.zeroInToken = false;
  for (;;) {
    const int32_t start = p;
    while (run[buf[p]]) ++p;
    if (p > start) append(buf + start, p - start);
    const unsigned char b = buf[p];
    if (b == closing) {
      ++p;
      break;
    }
    if (b == '"' || b == '\'' || b == 0) {
      state.zeroInToken = state.zeroInToken || b == 0;
      appendByte(b);
      ++p;
      continue;
    }
    if (b == '\n') {  // left for the next scan
      TAScan::errorAt() << "]: Quoted string missing final quotation mark\n";
      break;
    }
    if (b == TAScan::sentinel) {
      if (fullBlockEnd(p)) {
        nextBlock(p);
        buf = state.buf;
        p = 1;
        continue;
      }
      TAScan::errorAt() << "]: Unclosed quote at EOF\n";
      break;
    }
    // A backslash: the byte after it says what it stands for.
    const int32_t q = follow(p);
    buf = state.buf;
    const unsigned char c = buf[q];
    if (c == TAScan::sentinel) {
      TAScan::errorAt() << "]: Unclosed quote at EOF\n";
      p = q;
      break;
    }
    const int32_t v = TAScan::escapeValue(c);
    p = q + 1;
    if (v >= 0) {
      appendByte(static_cast<unsigned char>(v));
      continue;
    }
    if (v == -2) {  // the string goes on on the next line
      ++state.lineNo;
      continue;
    }
    if (c == '\r') {  // a backslash before a CR LF line end joins the lines too
      p = follow(q);
      buf = state.buf;
      if (buf[p] == '\n') {
        ++state.lineNo;
        ++p;
        continue;
      }
    }
    appendByte('?');
    TAScan::errorAt() << "]: Unknown escape character: '\\" << c << "'.  Replaced by '?'\n";
  }
  state.IOCursor = p;
  finishToken();
}

// Skips a comment whose text starts at p, up to and over the next line feed or form feed; at
// the end of the file it stops at the sentinel. Returns the position after it.
int32_t skipComment(int32_t p) {
  unsigned char* buf = state.buf;
  const auto& run = state.commentRun;
  for (;;) {
    while (run[buf[p]]) ++p;
    if (buf[p] != TAScan::sentinel) {
      ++state.lineNo;
      return p + 1;
    }
    if (!fullBlockEnd(p)) return p;
    nextBlock(p);
    buf = state.buf;
    p = 1;
  }
}

// Closes the included file that ended (or failed to open) and goes on in the including file,
// exactly after its directive.
void pop() {
  TAScan::resolveNames();  // pending words point into a block of the reading thread
  stopAhead();
  closeStream(state.fileNo);
  IncludeEntry& e = state.includeStack[state.includeTop--];
  state.fileNo = e.fileNo;
  state.lineNo = e.lineNo;
  state.fileNameNo = e.fileNameNo;
  state.fileName = e.fileName;
  e.fileNo = -1;
  if (::lseek(state.fileNo, e.offset, SEEK_SET) < 0) {
    std::cerr << "***Error: Reading buffer gets bad return status\n";
    closeStream(state.fileNo);
  }
  state.blockOffset = e.offset;
  state.actualBytesReadIntoBuffer = 0;
  startAhead();
  readBlock();
}

// INCLUDE is current and its file name the look-ahead: push the including file and read the
// included one in its place.
void includeDirective() {
  TAScan::RawScan();
  TAScan::resolveNames();
  std::string t(nameTab::numName(currentToken().kind));
  if (const int32_t k = RopePool::ropeNumberOf(t)) t = RopePool::rope(k).text();  // a long name
  const bool absolute = Paths::isAbsolute(t);
  // Relative names in the top-level file are taken from the working directory, in an included
  // file from that file's directory. The recursion key always uses the first form.
  const std::string fromTop = Paths::join(Paths::workingDirectory(), t);
  std::string path = absolute                ? t
                     : state.includeTop == 0 ? fromTop
                                             : Paths::directoryPart(state.fileName) + t;
  if (lookAheadToken().kind != Predef::taCOLON) {
    TAScan::errorAt() << "]: Missing ':' in INCLUDE directive\n";
    TAScan::RawScan();
    return;
  }
  const NameNum key = nameTab::nameNum(absolute ? t : fromTop);
  if (state.includeTop == TAScan::maxIncludeDepth) {
    std::cerr << "***Error: Depth of includes exceeeds 50\n";
    Globals::stop(255);
  }
  for (int32_t i = 1; i <= state.includeTop; ++i)
    if (state.includeStack[i].fileNameNo == key) {
      TAScan::errorAt() << "]: Recursive INCLUDE of '" << nameTab::numName(key) << "'\n";
      Globals::stop(255);
    }
  IncludeEntry& e = state.includeStack[++state.includeTop];
  e.fileNo = state.fileNo;
  e.lineNo = state.lineNo;
  e.fileNameNo = state.fileNameNo;
  e.fileName = state.fileName;
  e.offset = state.blockOffset + state.IOCursor - 1;
  stopAhead();  // the including file goes on from e.offset, read again after the include
  state.fileNo = -1;
  if (!TAScan::Open(path)) {
    std::cout << "               # scanExp, Open not successful\n";
    pop();
  }
  // The file name is current and the ":" the look-ahead, both of the directive. The first scan
  // makes the ":" current and reads the next token as the look-ahead (the included file's
  // first, or after a failed open the one after the directive); the second makes that token
  // current, so the directive leaves no token behind. Scan, not RawScan: an INCLUDE that opens
  // the included file is a directive in turn.
  TAScan::Scan();
  TAScan::Scan();
}
}  // namespace

namespace TAScan {
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  Globals::init();
  Predef::init();
  RopePool::init();
  state.buf = Globals::IOBuffer();
  state.tokenBuffer.assign(maxTokenLength + 1, '\0');
  buildTables();
  Reset();
  state.buf[1] = sentinel;  // idle: an empty input
}

void Reset() {
  Close();
  deferred.on = false;
  BatchNames::reset();  // names may have been reset since
  nameTab::nameNum("=");
  nameTab::nameNum("(");
  nameTab::nameNum(")");
  nameTab::nameNum("{");
  nameTab::nameNum("}");
  // The unquoted "(" is a name of its own, so the parsers can tell grouping from a name "(".
  state.specChar2num['='] = Predef::taEquals;
  state.specChar2num['('] = Predef::taLeftParen;
  state.specChar2num[')'] = Predef::taRightParen;
  state.specChar2num['{'] = Predef::taLeftBrace;
  state.specChar2num['}'] = Predef::taRightBrace;
}

bool Open(const std::string& fileName) {
  resolveNames();
  state.lineNo = 1;
  state.fileName = fileName;
  state.fileNameNo = nameTab::nameNum(fileName);
  state.fileNo = -1;
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int why = errno;
    std::cerr << "***Error: Sorry, can't open file: '" << fileName << "'\n"
              << safeFile::reasonLine(why);
    return false;
  }
  state.fileNo = fd;
  state.blockOffset = 0;
  state.actualBytesReadIntoBuffer = 0;
  startAhead();
  if (!readBlock()) {
    stopAhead();
    closeStream(state.fileNo);
    return false;
  }
  return true;
}

void Close() {
  stopAhead();
  closeStream(state.fileNo);
  for (; state.includeTop > 0; --state.includeTop)
    closeStream(state.includeStack[state.includeTop].fileNo);
  // Whatever comes next sees an empty input.
  state.actualBytesReadIntoBuffer = 0;
  state.IOCursor = 1;
  if (state.buf != nullptr) state.buf[1] = sentinel;
}

void RawScan() {
  state.current ^= 1;  // the look-ahead becomes the current token
  Token& next = lookAheadToken();
  next.kind = 0;  // the token it held is gone
  state.lookAheadPlain = false;
  unsigned char* buf = state.buf;
  const auto& codes = state.char2CodeNo;
  int32_t p = state.IOCursor;
  // The line count is kept here while blanks and line ends are passed, and stored before
  // anything that reads or changes it is called.
  int32_t line = state.lineNo;
  if (p == state.listedEnd && state.wordCursor < state.wordCount) {
    const ReadAhead::Word& w = state.words[state.wordCursor];
    if (const uint32_t gap = w.gap(); gap != 0) {
      takeListed(w, line + static_cast<int32_t>(gap) - 1);
      return;
    }
  }
  for (;;) {
    const unsigned char b = buf[p];
    switch (codes[b]) {
      case white:
        ++p;
        continue;
      case endOfLine:
        ++p;
        ++line;
        continue;
      case oneChar:
        state.lineNo = line;
        next = {state.specChar2num[b], line, state.fileNameNo};
        state.IOCursor = p + 1;
        return;
      case quote:
        state.lineNo = line;
        next.line = line;
        next.file = state.fileNameNo;
        scanQuoted(p);
        return;
      case sentinelClass:
        if (fullBlockEnd(p)) {
          nextBlock(p);
          buf = state.buf;
          p = 1;
        } else if (state.includeTop > 0) {
          state.lineNo = line;
          pop();
          buf = state.buf;
          line = state.lineNo;
          p = state.IOCursor;
        } else {
          state.lineNo = line;
          next = {Predef::taEOF, line, state.fileNameNo};
          state.IOCursor = p;
          return;
        }
        continue;
      default:  // a word character
        state.lineNo = line;
        if (state.wordCursor < state.wordCount) {
          const ReadAhead::Word* w = state.words + state.wordCursor;
          const ReadAhead::Word* const end = state.words + state.wordCount;
          while (w < end && w->start < p) ++w;
          state.wordCursor = static_cast<int32_t>(w - state.words);
          if (w < end && w->start == p) {
            takeListed(*w, line);
            return;
          }
        }
        if (b == '/') {
          const int32_t q = follow(p);
          buf = state.buf;
          p = q - 1;
          if (buf[q] == '/') {  // only a word that begins with "//" is a comment
            p = skipComment(q + 1);
            buf = state.buf;
            line = state.lineNo;
            continue;
          }
        }
        next.line = line;
        next.file = state.fileNameNo;
        scanWord(p);
        return;
    }
  }
}

void Scan() {
  RawScan();
  if (currentToken().kind == Predef::taINCLUDE) includeDirective();
}

int32_t scanPlain(NameNum* kinds, int32_t n) {
  int32_t k = 0;
  for (; k < n; ++k) {
    if (!state.lookAheadPlain) break;  // INCLUDE, a section word, a quoted string, ...
    if (state.IOCursor != state.listedEnd || state.wordCursor >= state.wordCount) break;
    const ReadAhead::Word& w = state.words[state.wordCursor];
    const uint32_t gap = w.gap();
    if (gap == 0 || w.marked()) break;
    // RawScan's first path, without the look at the byte classes.
    state.current ^= 1;
    lookAheadToken().kind = 0;
    takeListed(w, state.lineNo + static_cast<int32_t>(gap) - 1);
    kinds[k] = currentToken().kind;
  }
  return k;
}

void setDeferredNaming(bool on) {
  resolveNames();
  if (on) BatchNames::prepare();
  deferred.on = on;
}

void resolveNames() {
  if (!BatchNames::pending()) return;
  const BatchNames::Named named = BatchNames::resolve();
  for (int32_t i = named.first; i <= named.last; ++i)
    if (const int32_t g = BatchNames::tagOf(i); g >= 0 && deferred.groupName[g] == -i)
      deferred.groupName[g] = BatchNames::resolved(-i);
  for (Token* t : {&currentToken(), &lookAheadToken()})
    if (t->kind < 0) t->kind = BatchNames::resolved(t->kind);
}

NameNum resolvedName(NameNum kind) { return BatchNames::resolved(kind); }

void dropNames() {
  resolveNames();
  BatchNames::drop();
}

const Token& token() { return currentToken(); }
const Token& nextToken() { return lookAheadToken(); }
int32_t lineNo() { return state.lineNo; }
const std::string& fileName() { return state.fileName; }

std::ostream& errorAt() {
  return std::cerr << "***Error: [" << state.fileName << ":" << state.lineNo;
}

int32_t char2CodeNo(unsigned char b) {
  init();
  return state.char2CodeNo[b];
}

NameNum specChar2num(unsigned char b) {
  init();
  return state.char2CodeNo[b] == oneChar ? state.specChar2num[b] : 0;
}

int32_t escapeValue(unsigned char c) {
  switch (c) {
    case '"':
      return '"';
    case '\'':
      return '\'';
    case '\\':
      return '\\';
    case 'b':
      return 8;
    case 'd':
      return 127;
    case 'e':
      return 27;
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case '\n':
    case '\f':
      return -2;
    default:
      return -1;
  }
}
}  // namespace TAScan
