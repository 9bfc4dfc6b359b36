// factbase/busy.cpp: the sign of life on standard error.
//
// The line is written straight to descriptor 2, after the standard streams were flushed, so it
// never lands in the middle of their buffered text. While it stands on the screen, the standard
// streams pass through a filter that erases it before their next byte: a warning or a verbal
// line written during the work starts on a clean line instead of after the indicator.
#include "factbase/busy.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <vector>

#include "factbase/globals.h"

namespace {
const char eraseCodes[] = "\r\033[K";  // back to the line's start, clear to its end

struct Frame {
  std::string what;
  double start;
  int64_t base;  // the tuple table's size at the start
  int32_t round = 0;
  int64_t tuples = -1;  // set by round(); else the table's growth is shown
  int32_t percent = -1;
  int64_t bytes = -1;
};

class EraseFirst;

struct {
  int decided = -1;  // -1 until the first scope, then 0 (off) or 1 (on)
  std::vector<Frame> frames;
  Busy::Pacer pacer;
  bool drawn = false;
  EraseFirst* toOut = nullptr;  // the filters, made at the first drawing and never freed: a
  EraseFirst* toErr = nullptr;  // stream may still point to one when the program ends
} state;

void writeAll(const char* p, size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(STDERR_FILENO, p, n);
    if (put <= 0) return;  // a lost sign of life is no error
    p += put;
    n -= static_cast<size_t>(put);
  }
}

void erase() {
  if (!state.drawn) return;
  state.drawn = false;
  writeAll(eraseCodes, sizeof eraseCodes - 1);
}

// Passes everything to the stream's own buffer, erasing the indicator first.
class EraseFirst : public std::streambuf {
 public:
  std::streambuf* inner = nullptr;

 protected:
  int_type overflow(int_type c) override {
    erase();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return inner->sputc(traits_type::to_char_type(c));
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    erase();
    return inner->sputn(s, n);
  }
  int sync() override { return inner->pubsync(); }
};

void filter(std::ostream& stream, EraseFirst*& wrap) {
  if (wrap == nullptr) wrap = new EraseFirst;
  if (stream.rdbuf() == wrap) return;
  wrap->inner = stream.rdbuf();
  stream.rdbuf(wrap);
}

void unfilter(std::ostream& stream, EraseFirst* wrap) {
  if (wrap != nullptr && stream.rdbuf() == wrap) stream.rdbuf(wrap->inner);
}

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int terminalWidth() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

bool enabled() {
  if (state.decided < 0)
    state.decided =
        Busy::wanted(::isatty(STDERR_FILENO) == 1, std::getenv("NO_COLOR"), std::getenv("TERM"));
  return state.decided == 1 && !Globals::progress();
}

std::string grouped(int64_t n) {
  std::string digits = std::to_string(n < 0 ? 0 : n);
  for (int64_t i = static_cast<int64_t>(digits.size()) - 3; i > 0; i -= 3)
    digits.insert(static_cast<size_t>(i), ",");
  return digits;
}

void draw(double at) {
  const Frame& f = state.frames.back();
  Busy::Status status;
  status.what = f.what;
  status.round = f.round;
  status.tuples = f.tuples >= 0 ? f.tuples : Globals::DBSize() - f.base;
  status.percent = f.percent;
  status.bytes = f.bytes;
  const std::string text = "\r" + Busy::line(status, at - f.start, terminalWidth()) + "\033[K";
  std::cout.flush();
  std::cerr.flush();
  filter(std::cout, state.toOut);
  filter(std::cerr, state.toErr);
  writeAll(text.data(), text.size());
  state.drawn = true;
}
}  // namespace

namespace Busy {
bool wanted(bool stderrIsTerminal, const char* noColor, const char* term) {
  return stderrIsTerminal && noColor == nullptr &&
         (term == nullptr || std::strcmp(term, "dumb") != 0);
}

std::string line(const Status& status, double seconds, int width) {
  std::string out;
  for (const char c : status.what)  // a file name's control bytes would break the line
    out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  out += ": ";
  if (status.round > 0) out += "round " + grouped(status.round) + ", ";
  if (status.percent >= 0)
    out += std::to_string(status.percent) + "%, ";
  else if (status.bytes >= 0)
    out += grouped(status.bytes / 1'000'000) + " MB, ";
  else
    out += grouped(status.tuples) + (status.tuples == 1 ? " tuple, " : " tuples, ");
  char time[32];
  std::snprintf(time, sizeof time, "%.1f s", seconds < 0 ? 0.0 : seconds);
  out += time;
  const size_t room = width > 1 ? static_cast<size_t>(width - 1) : 0;
  if (out.size() > room) {
    size_t cut = room;  // not inside a character of several bytes
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  return out;
}

Scope::Scope(std::string_view what) {
  if (!enabled()) return;
  active_ = true;
  const double start = now();
  if (state.frames.empty()) state.pacer = Pacer(start);
  state.frames.push_back(Frame{std::string(what), start, Globals::DBSize()});
}

Scope::~Scope() {
  if (!active_) return;
  state.frames.pop_back();
  if (!state.frames.empty()) return;  // the outer work goes on; its line replaces this one
  erase();
  unfilter(std::cout, state.toOut);
  unfilter(std::cerr, state.toErr);
}

void tick() {
  if (state.frames.empty()) return;
  const double at = now();
  if (state.pacer.due(at)) draw(at);
}

void round(int32_t number, int64_t tuples) {
  if (state.frames.empty()) return;
  state.frames.back().round = number;
  state.frames.back().tuples = tuples;
  tick();
}

void share(int64_t done, int64_t total) {
  if (state.frames.empty()) return;
  state.frames.back().percent = total > 0 ? static_cast<int32_t>(done * 100 / total) : 0;
  tick();
}

void addBytes(int64_t n) {
  if (state.frames.empty()) return;
  Frame& f = state.frames.back();
  f.bytes = (f.bytes < 0 ? 0 : f.bytes) + n;
  tick();
}

void standAside() {
  if (state.frames.empty()) return;
  erase();
  state.pacer = Pacer(1e300);  // never due again before the next outermost scope
}
}  // namespace Busy
