// runtime/runstatus.cpp: the exit status of a run and the watch on standard error behind --strict.
#include "runtime/runstatus.h"

#include <array>
#include <iostream>
#include <streambuf>
#include <string_view>

namespace {
struct {
  bool strict = false;
  bool errorSeen = false;
  bool exitRequested = false;
  int status = 0;
} state;

// Forwards everything to standard error's own buffer and looks at the beginning of each line.
// Messages are written in pieces (one << per word), so a line is judged when it ends, or once
// its beginning is long enough to tell.
class ErrorWatch : public std::streambuf {
 public:
  explicit ErrorWatch(std::streambuf* out) : out_(out) {}

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    watch(static_cast<char>(c));
    return out_->sputc(static_cast<char>(c));
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) watch(s[i]);
    return out_->sputn(s, n);
  }
  int sync() override { return out_->pubsync(); }

 private:
  static constexpr size_t enough = 24;  // longer than every error beginning
  void watch(char c) {
    if (c == '\n') {
      judge();
      head_.clear();
      judged_ = false;
      return;
    }
    if (judged_) return;
    head_ += c;
    if (head_.size() >= enough) judge();
  }
  void judge() {
    if (!judged_ && RunStatus::errorMessage(head_)) RunStatus::noteError();
    judged_ = true;
  }
  std::streambuf* out_;
  std::string head_;
  bool judged_ = false;
};
}  // namespace

namespace RunStatus {
void init() {}

void setStrict() {
  if (state.strict) return;
  state.strict = true;
  // Never freed: standard error is flushed at exit, after every static object has gone.
  static ErrorWatch* watch = new ErrorWatch(std::cerr.rdbuf());
  std::cerr.rdbuf(watch);
}

bool strict() { return state.strict; }

bool errorMessage(const std::string& text) {
  // Every error the system writes begins with one of these; "***Warning", "***Please replace",
  // "***Assuming", "***Kalc increasing" and the "###" traces are not among them.
  static constexpr std::array<std::string_view, 18> beginnings = {"***Error",
                                                                  "***ERROR",
                                                                  "***Sorry",
                                                                  "***Syntax error",
                                                                  "***TA Syntax",
                                                                  "***Bad ",
                                                                  "***Cannot ",
                                                                  "***Command is too long",
                                                                  "***Unexpected EOF",
                                                                  "***Undefined option",
                                                                  "***In gettac",
                                                                  "***Double open",
                                                                  "*** Open '",
                                                                  "***Kalc Error",
                                                                  "***Kalc got an exception",
                                                                  "***End-of-file",
                                                                  "Error: ",
                                                                  "###ERROR"};
  for (std::string_view b : beginnings)
    if (text.compare(0, b.size(), b) == 0) return true;
  // The table-of-contents reader spells its syntax errors with either case.
  return text.compare(0, 17, "### TOC Syntax er") == 0 ||
         text.compare(0, 17, "### TOC syntax er") == 0;
}

void noteError() { state.errorSeen = true; }
bool errorSeen() { return state.errorSeen; }

void setFailure(int status) {
  if (state.status == 0) state.status = status;
}

void requestExit(int status) {
  state.exitRequested = true;
  state.status = status;
}

bool stopRequested() { return state.exitRequested || (state.strict && state.errorSeen); }

int exitStatus() {
  if (state.exitRequested) return state.status;
  if (state.strict && state.errorSeen) return 1;
  return state.status;
}
}  // namespace RunStatus
