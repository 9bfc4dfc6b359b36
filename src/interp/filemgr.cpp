// interp/filemgr.cpp: the in-memory command files.
#include "interp/filemgr.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "factbase/globals.h"
#include "runtime/lineedit.h"

namespace {
const int32_t linesStep = 2000;

enum class RecordState { freeRecord = 0, open = 1, closed = 2 };

struct FileRecord {
  std::string name;
  RecordState state = RecordState::freeRecord;
  int32_t firstLine = 0, lastLine = 0, currentLine = 0;
  int32_t endOfRoom = 0;  // the last line slot the record owns (cached strings reuse them)
};

struct {
  // Lines 1 .. noCommandLines (slot 0 unused); the capacity figure is Globals::commandLinesMax.
  // Lines are kept whole: the command-line collector reports statements that are too long.
  std::vector<std::string> lines{1};
  int32_t noCommandLines = 0;
  std::array<FileRecord, fileMgr::maxFiles + 1> fileRecord;
} state;

void appendLine(std::string line) {
  if (state.noCommandLines == Globals::commandLinesMax())
    Globals::setCommandLinesMax(Globals::commandLinesMax() + linesStep);
  state.lines.push_back(std::move(line));
  ++state.noCommandLines;
}

int32_t freeRecord() {
  for (int32_t i = 1; i <= fileMgr::maxFiles; ++i)
    if (state.fileRecord[i].state == RecordState::freeRecord) return i;
  return -1;
}
}  // namespace

namespace fileMgr {
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  Globals::init();
  Globals::setCommandLinesMax(Globals::commandLinesMax() + linesStep);
}

int32_t Open(const std::string& name) {
  for (int32_t i = 1; i <= maxFiles; ++i) {
    FileRecord& r = state.fileRecord[i];
    if (r.state == RecordState::closed && r.name == name) {
      r.state = RecordState::open;
      r.currentLine = r.firstLine;
      return i;
    }
  }
  // A directory opens like a file here but reads as no lines: it is not a command file.
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) return -1;
  std::ifstream in(name, std::ios::binary);
  if (!in) return -1;
  const int32_t k = freeRecord();
  if (k < 0) {
    std::cerr << "***Sorry, no room for command file: " << name << "\n";
    return -1;
  }
  FileRecord& r = state.fileRecord[k];
  r.name = name;
  r.state = RecordState::open;
  r.firstLine = r.currentLine = state.noCommandLines + 1;
  std::string line;
  while (LineEdit::getLine(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // CR LF line ends
    appendLine(std::move(line));
    line.clear();
  }
  r.lastLine = r.endOfRoom = state.noCommandLines;
  return k;
}

void CacheStringAsFile(const std::string& name, const std::string& text) {
  CacheLinesAsFile(name, {text});
}

void CacheLinesAsFile(const std::string& name, const std::vector<std::string>& lines) {
  const auto count = static_cast<int32_t>(lines.size());
  FileRecord* r = nullptr;
  for (int32_t i = 1; i <= maxFiles && r == nullptr; ++i)
    if (state.fileRecord[i].state == RecordState::closed && state.fileRecord[i].name == name)
      r = &state.fileRecord[i];
  if (r == nullptr) {
    const int32_t k = freeRecord();
    if (k < 0) {
      std::cerr << "***Sorry, no room for command: " << (lines.empty() ? "" : lines[0]) << "\n";
      return;
    }
    r = &state.fileRecord[k];
    r->name = name;
    r->state = RecordState::closed;
    r->firstLine = r->endOfRoom = 0;
  }
  // The record's own slots when the lines fit there, else fresh slots at the end of the store
  // (the old ones are left unused: only a longer statement than any before moves).
  if (r->firstLine == 0 || r->endOfRoom - r->firstLine + 1 < count) {
    r->firstLine = state.noCommandLines + 1;
    for (const std::string& line : lines) appendLine(line);
    r->endOfRoom = state.noCommandLines;
  } else {
    for (int32_t k = 0; k < count; ++k) state.lines[r->firstLine + k] = lines[k];
  }
  r->lastLine = r->firstLine + count - 1;
  r->currentLine = r->firstLine;
}

void Close(int32_t file) { state.fileRecord[file].state = RecordState::closed; }

std::string Get(int32_t file) {
  FileRecord& r = state.fileRecord[file];
  if (r.currentLine > r.lastLine) return eofLine;
  return state.lines[r.currentLine++];
}

int32_t Tell(int32_t file) { return state.fileRecord[file].currentLine; }
void Seek(int32_t file, int32_t line) { state.fileRecord[file].currentLine = line; }
bool EndOfFile(int32_t file) {
  const FileRecord& r = state.fileRecord[file];
  return r.currentLine > r.lastLine;
}

// A hook for the tests (declared in their own header).
void ResetForTest() {
  state.lines.assign(1, std::string());
  state.noCommandLines = 0;
  state.fileRecord.fill(FileRecord{});
}
}  // namespace fileMgr
