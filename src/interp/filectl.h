// interp/filectl.h: module fileControl, opening and closing of data files for the older
// readers and writers, the image and appendRelToFile. It reports failed opens in one message and
// warns when a second file is opened before the first is closed, or another one is closed.
#pragma once
#include <cstdio>
#include <string>

namespace fileControl {
void init();
// Each returns a stream number: positive on success, below 1 on failure (after the message
// "*** Open '<mode>' fails for '<F>'").
int openForGet(const std::string& name);   // reading text
int openForRead(const std::string& name);  // reading raw bytes
// Put and write replace a regular file only when it is closed (safeFile): until then the old
// file stays, and a failed write or close leaves it as it was.
int openForPut(const std::string& name);     // writing text, created or replaced
int openForWrite(const std::string& name);   // writing raw bytes, created or replaced
int openForAppend(const std::string& name);  // writing at the end, created when missing
// The open file behind a stream number.
std::FILE* file(int stream);
// Closes the stream. A failed write or close is reported ("***Error Close fails: <N>") and
// gives false.
bool closeFile(int stream, const std::string& name);
const std::string& lastFileName();
}  // namespace fileControl
