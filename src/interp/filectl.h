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
int openForGet(const std::string& name);     // reading text
int openForRead(const std::string& name);    // reading raw bytes
int openForPut(const std::string& name);     // writing text, created or emptied
int openForWrite(const std::string& name);   // writing raw bytes, created or emptied
int openForAppend(const std::string& name);  // writing at the end, created when missing
// The open file behind a stream number.
std::FILE* file(int stream);
void closeFile(int stream, const std::string& name);
const std::string& lastFileName();
}  // namespace fileControl
