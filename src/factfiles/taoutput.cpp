// factfiles/taoutput.cpp: the output layer and the RSF writers (the TA writer is tawrite.cpp).
#include "factfiles/taoutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "factbase/globals.h"
#include "factbase/quoting.h"
#include "factbase/ropepool.h"

namespace {
const char* const noFile = "$$ no such file $$";
const int standardError = 2;
// The two-character escapes, in the order line feed, tab, form feed, carriage return, escape,
// delete, double quote, backslash; escapeCharLoc points into it.
const char escapePairs[] = "\\n\\t\\f\\r\\e\\d\\\"\\\\";

struct {
  int fileNo = -1;
  std::string fileName = noFile;
  int32_t IOCursor = -1;  // next free position; below 1 while no output is open
  unsigned char* buf = nullptr;
  std::array<bool, 256> needsQuote{};
  std::array<uint8_t, 256> escapeCharLoc{};
} state;

// Writes buf[1 .. n]; false when the stream took fewer bytes.
bool writeBuffer(int32_t n) {
  if (state.fileNo == standardError) std::cerr.flush();
  const unsigned char* p = state.buf + 1;
  size_t left = static_cast<size_t>(n);
  while (left > 0) {
    const ssize_t put = ::write(state.fileNo, p, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    left -= static_cast<size_t>(put);
  }
  return true;
}

void closeOutput() {
  if (state.fileNo >= 0 && state.fileNo != standardError) ::close(state.fileNo);
  state.fileNo = -1;
  state.fileName = noFile;
  state.IOCursor = -1;
}

// The buffer is full: write its 1,000,000 bytes and start again at 1.
void flushFull() {
  if (!writeBuffer(TAOutput::outputBlock)) {
    std::cerr << "***Error: Failure in writing TA/RSF file: '" << state.fileName << "'\n";
    closeOutput();
    Globals::stop(255);
  }
  state.IOCursor = 1;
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

bool quoted(std::string_view text) {
  if (text.empty()) return true;
  if (text.size() >= 2 && text[0] == '/' && text[1] == '/') return true;
  const auto& table = state.needsQuote;
  for (const char c : text)
    if (table[static_cast<unsigned char>(c)]) return true;
  return false;
}

void writeRSF(NameNum only) {
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  const int32_t size = Globals::DBSize();
  // Names of a large table are spread over memory: ask for the names of later tuples while
  // writing this one, so that their loads overlap instead of waiting one after the other.
  constexpr int32_t entryAhead = 16, textAhead = 8;
  for (int32_t i = 1; i <= size; ++i) {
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
  if (fileName == "/dev/stdoutput" || fileName == "stdOutput") {
    state.fileNo = standardError;
  } else {
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      std::cerr << "***Error: Sorry, can't open file: '" << fileName << "' ( file number = " << fd
                << " )\n";
      return false;
    }
    state.fileNo = fd;
  }
  state.fileName = fileName;
  state.IOCursor = 1;
  return true;
}

void outputChar(unsigned char c) {
  if (state.IOCursor < 1) return;
  if (state.IOCursor > outputBlock) flushFull();
  state.buf[state.IOCursor++] = c;
}

void outputString(std::string_view s) { putBytes(s.data(), s.size()); }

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

void outputClose() {
  if (state.IOCursor > 1 && !writeBuffer(state.IOCursor - 1))
    std::cerr << "***Error: Failure in writing TA/RSF file: '" << state.fileName << "'\n";
  closeOutput();
}

bool outputRSF(const std::string& fileName) {
  if (!outputOpen(fileName)) return false;
  writeRSF(0);
  outputClose();
  return true;
}

bool relToFile(const std::string& fileName, NameNum relation) {
  if (!outputOpen(fileName)) return false;
  if (relation != 0) writeRSF(relation);
  outputClose();
  return true;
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
