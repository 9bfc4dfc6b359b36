// interp/filectl.cpp: data-file opening and closing.
#include "interp/filectl.h"

#include <cerrno>
#include <iostream>
#include <vector>

namespace {
const char* const noFile = "$$$$";

struct {
  std::string lastFileName = noFile;
  std::vector<std::FILE*> streams{nullptr};  // stream numbers are positions 1 ..
} state;

int openAs(const std::string& name, const char* modeWord, const char* mode) {
  if (state.lastFileName != noFile)
    std::cerr << "***Double open: " << state.lastFileName << " then " << name << "\n";
  std::FILE* f = std::fopen(name.c_str(), mode);
  if (f == nullptr) {
    std::cerr << "*** Open '" << modeWord << "' fails for '" << name << "'\n";
    return -1;
  }
  state.lastFileName = name;
  for (size_t i = 1; i < state.streams.size(); ++i)
    if (state.streams[i] == nullptr) {
      state.streams[i] = f;
      return static_cast<int>(i);
    }
  state.streams.push_back(f);
  return static_cast<int>(state.streams.size()) - 1;
}
}  // namespace

namespace fileControl {
void init() {}

int openForGet(const std::string& name) { return openAs(name, "get", "r"); }
int openForRead(const std::string& name) { return openAs(name, "read", "rb"); }
int openForPut(const std::string& name) { return openAs(name, "put", "w"); }
int openForWrite(const std::string& name) { return openAs(name, "write", "wb"); }
// "a" positions every write at the end of the file.
int openForAppend(const std::string& name) { return openAs(name, "append", "a"); }

std::FILE* file(int stream) {
  if (stream < 1 || stream >= static_cast<int>(state.streams.size())) return nullptr;
  return state.streams[stream];
}

void closeFile(int stream, const std::string& name) {
  if (name != state.lastFileName)
    std::cerr << "*** Warning: last opened " << state.lastFileName << " but closing " << name
              << "\n";
  std::FILE* f = file(stream);
  if (f != nullptr) {
    if (std::fclose(f) != 0) std::cerr << "***Error Close fails: " << errno << "\n";
    state.streams[stream] = nullptr;
  }
  state.lastFileName = noFile;
}

const std::string& lastFileName() { return state.lastFileName; }
}  // namespace fileControl
