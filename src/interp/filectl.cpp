// interp/filectl.cpp: data-file opening and closing.
#include "interp/filectl.h"

#include <cerrno>
#include <iostream>
#include <vector>

#include "factbase/safefile.h"

namespace {
// Marks that no file is open: openAs warns of a double open unless lastFileName holds this, and
// closeFile puts it back.
const char* const noFile = "$$$$";

struct {
  std::string lastFileName = noFile;
  // Position 0 stays null, so the -1 that a failed open returns, or 0, is never a usable stream;
  // streams and outputs grow together, one entry per stream number.
  std::vector<std::FILE*> streams{nullptr};  // stream numbers are positions 1 ..
  std::vector<safeFile::Output> outputs{1};  // for streams that write, what closing completes
} state;

enum class Use { read, replace, append };

// Read streams are opened with fopen, while replace and append go through safeFile. The first free
// slot is returned, so closed numbers are reused: with 1 and 2 open and 1 closed, the next open
// returns 1.
int openAs(const std::string& name, const char* modeWord, const char* mode, Use use) {
  if (state.lastFileName != noFile)
    std::cerr << "***Double open: " << state.lastFileName << " then " << name << "\n";
  safeFile::Output out;
  std::FILE* f = nullptr;
  // Cleared so that the reason printed comes from this open.
  errno = 0;
  if (use == Use::read)
    f = std::fopen(name.c_str(), mode);
  else if (safeFile::open(name, out, use == Use::append) && (f = safeFile::stream(out)) == nullptr)
    safeFile::finish(out, false);
  if (f == nullptr) {
    // Saved before printing, since writing to the streams may change errno.
    const int why = errno;
    std::cerr << "*** Open '" << modeWord << "' fails for '" << name << "'\n"
              << safeFile::reasonLine(why);
    return -1;
  }
  state.lastFileName = name;
  size_t i = 1;
  while (i < state.streams.size() && state.streams[i] != nullptr) ++i;
  // No free slot, so both vectors grow by one.
  if (i == state.streams.size()) {
    state.streams.push_back(nullptr);
    state.outputs.emplace_back();
  }
  state.streams[i] = f;
  state.outputs[i] = std::move(out);
  return static_cast<int>(i);
}
}  // namespace

namespace fileControl {
void init() {}

int openForGet(const std::string& name) { return openAs(name, "get", "r", Use::read); }
int openForRead(const std::string& name) { return openAs(name, "read", "rb", Use::read); }
int openForPut(const std::string& name) { return openAs(name, "put", "w", Use::replace); }
int openForWrite(const std::string& name) { return openAs(name, "write", "wb", Use::replace); }
// Every write lands at the end of the file.
int openForAppend(const std::string& name) { return openAs(name, "append", "a", Use::append); }

std::FILE* file(int stream) {
  if (stream < 1 || stream >= static_cast<int>(state.streams.size())) return nullptr;
  return state.streams[stream];
}

bool closeFile(int stream, const std::string& name) {
  if (name != state.lastFileName)
    std::cerr << "*** Warning: last opened " << state.lastFileName << " but closing " << name
              << "\n";
  // An out-of-range or already closed number gives null: nothing is closed and true is returned,
  // but lastFileName is still reset.
  std::FILE* f = file(stream);
  bool ok = true;
  if (f != nullptr) {
    safeFile::Output& out = state.outputs[stream];
    if (out.file != nullptr) {
      ok = safeFile::finish(out);
      if (!ok) std::cerr << "***Error Close fails: " << out.error << "\n";
    } else if (std::fclose(f) != 0) {
      ok = false;
      std::cerr << "***Error Close fails: " << errno << "\n";
    }
    // Frees the number for reuse by openAs.
    state.streams[stream] = nullptr;
  }
  state.lastFileName = noFile;
  return ok;
}

const std::string& lastFileName() { return state.lastFileName; }
}  // namespace fileControl
