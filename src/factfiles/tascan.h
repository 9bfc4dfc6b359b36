// factfiles/tascan.h: module TAScan, the scanner shared by every fact-base reader: large
// buffered reads with a sentinel byte, one table lookup per byte, quoted strings with escapes,
// comments, long tokens as long strings, line numbers and nested INCLUDE files.
//
// A parse runs: Reset, Open; if ok, RawScan once (fills the look-ahead), then Scan for every
// token (the first Scan makes the first token current); at the end Close. Only one file (with
// its includes) is scanned at a time. The input shares Globals::IOBuffer with the writers.
// A regular file is read ahead by a second thread (ReadAhead), which also finds the plain words
// of each block and links the name table's chains behind the naming (nameTab::linkChains,
// under the name table's lock); every name, every number and every message is made on the
// caller's thread and in the order of the file. The thread is joined before a file is closed
// or left for an include, so Close (which Reset and ScanGuard call) leaves none running. The
// flow of a word, the invariants of the load and the terms the code coins are stated at the
// head of tascan.cpp.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>

#include "factbase/nametab.h"

namespace TAScan {
// One token: the name number of its text (Predef::taEOF at the end of input), the line at which
// its scanning began, and the name number of the name of the file it came from.
struct Token {
  NameNum kind = 0;
  int32_t line = 0;
  NameNum file = 0;
};

constexpr int32_t blockSize = 999'999;        // one read request fills positions 1 .. n
constexpr unsigned char sentinel = 26;        // after the last byte read; also ends a file
constexpr int32_t maxTokenLength = 99'999;    // a token of 100,000 characters ends the run
constexpr int32_t maxLengthBeforeRope = 236;  // tokens of this length or more are long strings
constexpr int32_t maxIncludeDepth = 50;

void init();
// Closes whatever a parse that ended early left open, empties the include stack and makes sure
// "=", "(", ")", "{" and "}" are interned. Called before every parse.
void Reset();
// Starts reading fileName at line 1 and reads its first block. On a failed open writes
// "***Error: Sorry, can't open file: '<F>'" on standard error; false when the open or the first
// read failed.
bool Open(const std::string& fileName);
// Closes the file being read (and any including files still held).
void Close();
// Closes the scan when it goes out of scope, however the reader is left (a return, a fatal
// error, an interrupt, an exhausted memory): no reading thread and no linking behind it outlive
// the reader. A reader that stores what it read before a fault does so in a catch block inside
// the guard's scope, while the file is still open.
class ScanGuard {
 public:
  ScanGuard() = default;
  ScanGuard(const ScanGuard&) = delete;
  ScanGuard& operator=(const ScanGuard&) = delete;
  ~ScanGuard() { Close(); }
};
// token := nextToken; nextToken := the next token of the input. No INCLUDE processing.
void RawScan();
// RawScan, then INCLUDE processing when the new current token is the keyword INCLUDE: the
// tokens of the included file take the place of the directive. Too long tokens, includes
// deeper than 50 and recursive includes write their message and end the program
// (Globals::stop(255)).
void Scan();
// Up to n calls of Scan at once, as long as each is plain: the look-ahead and the token after it
// are words the reading thread listed, neither named at once (so neither is INCLUDE, a section
// word or "$INSTANCE"), the second the next listed word with only blanks and at most one line
// end before it. kinds[i] gets the kind of the token that became current at the i-th scan.
// Returns the number of scans made (0 when the next one is not plain); everything then stands as
// after as many calls of Scan.
int32_t scanPlain(NameNum* kinds, int32_t n);

// Deferred naming, for a reader that takes tokens in bulk (off after Reset). While on, a token
// may carry a provisional kind below 0 instead of its name number: the texts are interned
// later, all together and in the order of the tokens, by resolveNames, which overlaps the memory
// accesses of many lookups. The end-of-file name, "INCLUDE", ":", "SCHEME", "FACT" and
// "$INSTANCE" are always named at once, so tests of a kind against their Predef numbers stay
// valid.
void setDeferredNaming(bool on);
// Interns every pending text; token() and nextToken() then carry name numbers.
void resolveNames();
// The name number of a kind handed out since the last dropNames (after resolveNames).
NameNum resolvedName(NameNum kind);
// Names what is pending and forgets the provisional kinds: none may be held any more.
void dropNames();

const Token& token();
const Token& nextToken();
int32_t lineNo();
const std::string& fileName();
// Writes "***Error: [<F>:<L>" for the file being read and the current line on standard error
// and returns the stream; the caller goes on with "]: " and its text.
std::ostream& errorAt();

// The lexical tables, for the readers and their tests.
// Class of a byte: 0 white space, 1 end of line, 2 one-character token, 3 word character,
// 5 opening quote, 6 the sentinel.
int32_t char2CodeNo(unsigned char b);
// The name number of the one-character token of a class-2 byte (an unquoted "(" is
// Predef::taLeftParen); 0 for any other byte.
NameNum specChar2num(unsigned char b);
// The byte a backslash and c stand for inside quotes; -1 when c is no escape letter. A line
// feed or form feed after the backslash (the string goes on on the next line) gives -2.
int32_t escapeValue(unsigned char c);
}  // namespace TAScan
