// interp/lineedit.cpp: the prompt's line reader over libedit's readline interface.
#include "runtime/lineedit.h"

#include <editline/readline.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>

#include "factbase/interrupt.h"

namespace {
bool terminalChecked = false, terminal = false;
bool interruptedLine = false;  // Ctrl-C came while the last line was typed
bool started = false;
std::string historyPath;
bool historyWritable = false;
std::deque<std::string> history;  // what the file gets, oldest first

// A line worth keeping: text without control characters other than tabs.
bool textLine(std::string_view s) {
  if (s.empty() || s.size() > 4096) return false;
  return std::none_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7f;
  });
}

void remember(const std::string& line) {
  if (!textLine(line) || (!history.empty() && history.back() == line)) return;
  add_history(line.c_str());
  history.push_back(line);
  while (static_cast<int32_t>(history.size()) > LineEdit::historyLines) history.pop_front();
  if (!historyWritable) return;
  // Written whole after every line, through a fresh file renamed over the old one: a run that
  // is killed keeps what it had, and a reader never sees half a file.
  const std::string fresh = historyPath + ".new";
  {
    std::ofstream out(fresh, std::ios::trunc);
    for (const std::string& h : history) out << h << "\n";
    if (!out.flush()) {
      out.close();
      std::remove(fresh.c_str());
      return;
    }
  }
  if (std::rename(fresh.c_str(), historyPath.c_str()) != 0) std::remove(fresh.c_str());
}

LineEdit::Completer completer = nullptr;
std::vector<std::string> matches;
size_t nextMatch = 0;

char* generate(const char* text, int state) {
  if (state == 0) {
    matches.clear();
    if (completer != nullptr) completer(text, matches);
    nextMatch = 0;
  }
  if (nextMatch >= matches.size()) return nullptr;
  return strdup(matches[nextMatch++].c_str());
}

char** complete(const char* text, int, int) {
  rl_attempted_completion_over = 1;  // no file names
  return rl_completion_matches(text, generate);
}

void start() {
  started = true;
  rl_readline_name = "kalc";
  rl_basic_word_break_characters = " \t\n\"'(){},;=";
  rl_attempted_completion_function = complete;
  stifle_history(LineEdit::historyLines);
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return;
  historyPath = std::string(home) + "/.kalc_history";
  const LineEdit::LoadedHistory loaded = LineEdit::loadHistory(historyPath);
  historyWritable = loaded.usable;
}
}  // namespace

namespace LineEdit {
bool atTerminal() {
  if (!terminalChecked) {
    terminal = isatty(STDIN_FILENO) == 1;
    terminalChecked = true;
  }
  return terminal;
}

LoadedHistory loadHistory(const std::string& path) {
  LoadedHistory result;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return result;  // none yet: the first line makes it
  std::ifstream in;
  if (S_ISREG(info.st_mode)) in.open(path, std::ios::binary);
  if (!in) {
    result.usable = false;
    return result;
  }
  const int64_t size = info.st_size;
  const int64_t from = std::max<int64_t>(0, size - historyBytesRead);
  std::string bytes(static_cast<size_t>(size - from), '\0');
  in.seekg(from);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (bytes.find('\0') != std::string::npos) {
    result.usable = false;
    return result;
  }
  size_t at = 0;
  if (from > 0) {  // the first line read is only the end of a line
    const size_t end = bytes.find('\n');
    at = end == std::string::npos ? bytes.size() : end + 1;
  }
  std::vector<std::string> lines;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(at, end - at);
    if (textLine(line)) lines.push_back(line);
    at = end + 1;
  }
  const size_t first = lines.size() > static_cast<size_t>(historyLines)
                           ? lines.size() - static_cast<size_t>(historyLines)
                           : 0;
  for (size_t k = first; k < lines.size(); ++k) {
    add_history(lines[k].c_str());
    history.push_back(lines[k]);
  }
  result.count = static_cast<int32_t>(lines.size() - first);
  return result;
}

void setCompleter(Completer c) { completer = c; }

bool getLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* const from = in.rdbuf();
  using Traits = std::char_traits<char>;
  Traits::int_type c = from->sbumpc();
  if (Traits::eq_int_type(c, Traits::eof())) {
    in.setstate(std::ios::eofbit);
    return false;
  }
  for (; !Traits::eq_int_type(c, Traits::eof()) && c != '\n'; c = from->sbumpc())
    if (line.size() < longestLine) line.push_back(Traits::to_char_type(c));
  return true;
}

bool interruptedWhileReading() { return interruptedLine; }

bool readLine(const char* prompt, std::string_view skip, std::string& line) {
  interruptedLine = false;
  if (!atTerminal()) {
    std::cout << prompt << std::flush;
    int c = std::cin.peek();
    while (c != std::char_traits<char>::eof() && skip.find(static_cast<char>(c)) != skip.npos) {
      std::cin.get();
      c = std::cin.peek();
    }
    if (c == std::char_traits<char>::eof()) return false;
    getLine(std::cin, line);
    return true;
  }
  if (!started) start();
  for (;;) {
    std::cout.flush();
    char* raw = readline(prompt);
    interruptedLine = interruptedLine || Interrupt::pending();
    Interrupt::clear();  // a Ctrl-C while typing is not meant for the next statement
    if (raw == nullptr && interruptedLine) {
      // Ctrl-C drops the line being typed (the editor gives it up as at the end of input);
      // the caller hears of it through interruptedWhileReading.
      std::cout << "\n" << std::flush;
      line.clear();
      return true;
    }
    if (raw == nullptr) {
      std::cout << "\n" << std::flush;
      return false;
    }
    std::string text(raw);
    std::free(raw);
    const size_t first = text.find_first_not_of(skip);
    if (first == std::string::npos) continue;
    line = text.substr(first);
    remember(line);
    return true;
  }
}
}  // namespace LineEdit
