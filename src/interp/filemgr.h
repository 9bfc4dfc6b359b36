// interp/filemgr.h: module fileMgr, command files held in memory. A file is read from disk the
// first time it is opened and served from memory after that; a string can be held the same way
// as a one-line file. A file's read position is a line number that can be saved and restored,
// which is how loops jump back to their header.
#pragma once
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "factbase/text.h"

namespace fileMgr {
constexpr int32_t maxFiles = 100;
constexpr const char* eofLine = Text::eofText;

void init();
// A closed cached file of that exact name is reopened from its first line; otherwise the disk
// file is read whole into the line store. Returns the file number 1 .. 100, or -1 when the file
// cannot be read or no record is free ("***Sorry, no room for command file: " + name).
int32_t Open(const std::string& name);
// Holds text as the one line of a closed file of that name (reusing a closed record of that
// name). No free record: "***Sorry, no room for command: " + text.
void CacheStringAsFile(const std::string& name, const std::string& text);
// The same for lines: a closed file of that name holding these lines, its record and line slots
// reused where they suffice (a prompt statement typed over several lines).
void CacheLinesAsFile(const std::string& name, const std::vector<std::string>& lines);
void Close(int32_t file);  // the file must be open
// The next line, or "### EOF ###" past the last one (without advancing).
std::string Get(int32_t file);
int32_t Tell(int32_t file);             // number of the next line to be read
void Seek(int32_t file, int32_t line);  // not checked
bool EndOfFile(int32_t file);           // the next line is beyond the last
}  // namespace fileMgr
