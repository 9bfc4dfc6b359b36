// runtime/lineedit.h: module LineEdit, the line reader of the prompt and of its query mode. At a
// terminal it edits the line, keeps a history across runs (~/.kalc_history, the last
// historyLines lines) and completes words with Tab (the words come from the interpreter's
// completer); from a pipe or a file it reads exactly as a
// plain stream reader would, so the output is byte for byte that of a run without it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace LineEdit {
constexpr int32_t historyLines = 1000;
// At most this much of the end of a history file is read: a huge file costs no more than this.
constexpr int32_t historyBytesRead = 256 * 1024;

// Whether standard input is a terminal (decided once, at the first call).
bool atTerminal();
// Shows prompt and reads the next line into line. Leading characters of skip are dropped (from
// a stream they are passed over before the line is taken, empty lines included); false at the
// end of the input.
bool readLine(const char* prompt, std::string_view skip, std::string& line);
// Whether Ctrl-C was pressed while the line that readLine last gave was typed (at a terminal).
// A Ctrl-C that the editor answers by giving up the line yields an empty line.
bool interruptedWhileReading();

// The history kept in the file: loading keeps the last historyLines text lines of at most the
// last historyBytesRead bytes, and passes over lines holding control characters. A file that is
// not a regular file, cannot be read, or holds a zero byte is left as it is: it is not written
// over (usable is false).
struct LoadedHistory {
  bool usable = true;
  int32_t count = 0;
};
LoadedHistory loadHistory(const std::string& path);
// Lines longer than this are kept only this far: no statement is as long (the rest could only
// be reported as too long), and holding a line of any length could exhaust the memory.
constexpr size_t longestLine = 65'536;
// The next line of in (without its line feed) into line, at most longestLine characters of it;
// false at the end of the input. Unlike std::getline, a failure to get memory is not taken for
// the end of the input: it reaches the caller as std::bad_alloc.
bool getLine(std::istream& in, std::string& line);

// The words Tab offers for text, into out (which comes empty).
using Completer = void (*)(std::string_view text, std::vector<std::string>& out);
void setCompleter(Completer c);
}  // namespace LineEdit
