// factfiles/taoutput.cpp: the output layer and the RSF writers (the TA writer is tawrite.cpp).
#include "factfiles/taoutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "factbase/busy.h"
#include "factbase/globals.h"
#include "factbase/quoting.h"
#include "factbase/ropepool.h"
#include "factbase/safefile.h"

namespace {
const char* const noFile = "$$ no such file $$";
const int standardError = 2;
// The two-character escapes, in the order line feed, tab, form feed, carriage return, escape,
// delete, double quote, backslash; escapeCharLoc points into it.
const char escapePairs[] = "\\n\\t\\f\\r\\e\\d\\\"\\\\";

struct {
  int fileNo = -1;
  safeFile::Output out;  // the file behind fileNo, unless it is standard error
  std::string fileName = noFile;
  int32_t IOCursor = -1;  // next free position; below 1 while no output is open
  unsigned char* buf = nullptr;
  std::array<bool, 256> needsQuote{};
  std::array<uint8_t, 256> escapeCharLoc{};
} state;

// Writes buf[1 .. n]; false when the stream took fewer bytes.
bool writeBuffer(int32_t n) {
  if (state.fileNo == standardError) {
    std::cerr.flush();
    safeFile::Output err;
    err.fd = standardError;
    return safeFile::write(err, state.buf + 1, static_cast<size_t>(n));
  }
  return safeFile::write(state.out, state.buf + 1, static_cast<size_t>(n));
}

// Closes the output; a file is put in place only when ok and its close succeeds (else the file
// it would replace stays as it was). False when the data did not reach its file.
bool closeOutput(bool ok) {
  if (state.fileNo >= 0 && state.fileNo != standardError) ok = safeFile::finish(state.out, ok);
  state.fileNo = -1;
  state.fileName = noFile;
  state.IOCursor = -1;
  return ok;
}

// The buffer is full: write its 1,000,000 bytes and start again at 1.
void flushFull() {
  if (!writeBuffer(TAOutput::outputBlock)) {
    std::cerr << "***Error: Failure in writing TA/RSF file: '" << state.fileName << "'\n";
    closeOutput(false);
    Globals::stop(255);
  }
  state.IOCursor = 1;
  Busy::addBytes(TAOutput::outputBlock);
}

// Bytes into the buffer in runs, writing each full buffer first.
void putBytes(const char* p, size_t n) {
  if (state.IOCursor < 1) return;
  while (n > 0) {
    if (state.IOCursor > TAOutput::outputBlock) flushFull();
    const size_t room = static_cast<size_t>(TAOutput::outputBlock + 1 - state.IOCursor);
    const size_t now = n < room ? n : room;
    std::memcpy(state.buf + state.IOCursor, p, now);
    state.IOCursor += static_cast<int32_t>(now);
    p += now;
    n -= now;
  }
}

// A quoted name: each escaped character as its pair, the others as they are, in runs.
void putQuoted(std::string_view s) {
  TAOutput::outputChar('"');
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const int32_t loc = state.escapeCharLoc[static_cast<unsigned char>(s[i])];
    if (loc == 0) continue;
    putBytes(s.data() + start, i - start);
    putBytes(escapePairs + loc - 1, 2);
    start = i + 1;
  }
  putBytes(s.data() + start, s.size() - start);
  TAOutput::outputChar('"');
}

bool quoted(std::string_view text) { return quoting::needsQuotes(text); }

void writeRSF(NameNum only) {
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  const int32_t size = Globals::DBSize();
  // Names of a large table are spread over memory: ask for the names of later tuples while
  // writing this one, so that their loads overlap instead of waiting one after the other.
  constexpr int32_t entryAhead = 16, textAhead = 8;
  for (int32_t i = 1; i <= size; ++i) {
    if ((i & 4095) == 0) Busy::share(i, size);
    if (i + entryAhead <= size) {
      nameTab::prefetchEntry(src[i + entryAhead]);
      nameTab::prefetchEntry(trg[i + entryAhead]);
    }
    if (i + textAhead <= size) {
      nameTab::prefetchText(src[i + textAhead]);
      nameTab::prefetchText(trg[i + textAhead]);
    }
    if (only != 0 && rel[i] != only) continue;
    TAOutput::outputName(rel[i]);
    TAOutput::outputChar('\t');
    TAOutput::outputName(src[i]);
    TAOutput::outputChar('\t');
    TAOutput::outputName(trg[i]);
    TAOutput::outputChar('\n');
  }
}
}  // namespace

namespace TAOutput {
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  Globals::init();
  nameTab::init();
  RopePool::init();
  state.buf = Globals::IOBuffer();
  for (int c = 0; c < 256; ++c) {
    state.needsQuote[c] = quoting::needsQuote(static_cast<unsigned char>(c));
    state.escapeCharLoc[c] = 0;
  }
  const unsigned char escaped[] = {'\n', '\t', '\f', '\r', 27, 127, '"', '\\'};
  for (int32_t i = 0; i < 8; ++i) state.escapeCharLoc[escaped[i]] = static_cast<uint8_t>(2 * i + 1);
}

bool outputOpen(const std::string& fileName) {
  init();
  closeOutput(false);  // what a writer cut short by an error left open is not put in place
  if (fileName == "/dev/stdoutput" || fileName == "stdOutput") {
    state.fileNo = standardError;
  } else {
    if (!safeFile::open(fileName, state.out)) {
      const int why = errno;
      std::cerr << "***Error: Sorry, can't open file: '" << fileName << "' ( file number = " << -1
                << " )\n"
                << safeFile::reasonLine(why);
      return false;
    }
    state.fileNo = state.out.fd;
  }
  state.fileName = fileName;
  state.IOCursor = 1;
  if (::isatty(state.fileNo) == 1) Busy::standAside();  // the data itself goes to the screen
  return true;
}

void outputChar(unsigned char c) {
  if (state.IOCursor < 1) return;
  if (state.IOCursor > outputBlock) flushFull();
  state.buf[state.IOCursor++] = c;
}

void outputString(std::string_view s) { putBytes(s.data(), s.size()); }

Window window() {
  if (state.IOCursor < 1) return {};
  if (state.IOCursor > outputBlock) flushFull();
  char* const base = reinterpret_cast<char*>(state.buf);
  return {base + state.IOCursor, base + outputBlock + 1};
}

void release(const char* end) {
  if (state.IOCursor < 1 || end == nullptr) return;
  state.IOCursor = static_cast<int32_t>(end - reinterpret_cast<const char*>(state.buf));
}

void outputName(NameNum n) { outputText(nameTab::numName(n)); }

void outputText(std::string_view s) {
  if (s.size() > 5 && s[0] == '$' && s.compare(0, 5, "$STR_") == 0)
    if (const int32_t k = RopePool::ropeNumberOf(s)) {
      RopePool::outputRope(k, outputChar);
      return;
    }
  if (quoted(s))
    putQuoted(s);
  else
    putBytes(s.data(), s.size());
}

void outputPart(std::string_view s) {
  if (quoted(s))
    putQuoted(s);
  else
    putBytes(s.data(), s.size());
}

bool outputClose() {
  const std::string name = state.fileName;
  const bool ok = closeOutput(state.IOCursor <= 1 || writeBuffer(state.IOCursor - 1));
  if (!ok) std::cerr << "***Error: Failure in writing TA/RSF file: '" << name << "'\n";
  return ok;
}

bool outputRSF(const std::string& fileName) {
  if (!outputOpen(fileName)) return false;
  writeRSF(0);
  return outputClose();
}

bool relToFile(const std::string& fileName, NameNum relation) {
  if (!outputOpen(fileName)) return false;
  if (relation != 0) writeRSF(relation);
  return outputClose();
}

bool needsQuote(unsigned char c) {
  init();
  return state.needsQuote[c];
}

int32_t escapeCharLoc(unsigned char c) {
  init();
  return state.escapeCharLoc[c];
}

bool needsQuotes(std::string_view text) {
  init();
  return quoted(text);
}
}  // namespace TAOutput
