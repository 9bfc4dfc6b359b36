// runtime/msg.cpp: the message channels and their default writer.
#include "runtime/msg.h"

#include <array>
#include <iostream>

#include "runtime/runstatus.h"

namespace {
// Indexed by kind: msgPrefix never chooses slot 0, and plain output (kind 4) carries no prefix.
const std::array<std::string, 5> prefixes = {
    "", "@@@Error [Kalc]: ", "@@@Warning [Kalc]: ", "@@@Info [Kalc]: ", ""};
struct {
  Msg::Writer writer = Msg::msgWriter;
  bool hostWriter = false;  // a host registered its own writer
} state;

// An error is noted before the writer runs, so even a registered host writer cannot keep it from
// RunStatus.
void send(int kind, int position, const std::string& text) {
  if (kind == 1) RunStatus::noteError();  // --strict stops on these as on standard error's
  state.writer(kind, position, text);
}
}  // namespace

namespace Msg {
void init() {}

// Kinds outside 1 .. 4 fall back to slot 4, the empty prefix: msgPrefix(0) and msgPrefix(9) both
// give the empty string.
const std::string& msgPrefix(int kind) { return prefixes[kind >= 1 && kind <= 4 ? kind : 4]; }

// Only 11 and 12 print the prefix, and only 11 and any other position end the line, so
// ErrBegin("a"), ErrMid("b"), ErrEnd("c") write "@@@Error [Kalc]: abc" followed by one line feed.
void writePiece(const std::string& prefix, int position, const std::string& text) {
  switch (position) {
    case 11:
      std::cout << prefix << text << "\n";
      break;
    case 12:
      std::cout << prefix << text;
      break;
    case 13:
      std::cout << text;
      break;
    default:
      std::cout << text << "\n";
      break;
  }
}

void msgWriter(int kind, int position, const std::string& text) {
  writePiece(msgPrefix(kind), position, text);
}

// Replaces the writer for every kind and position at once; the writer it replaces is not kept or
// called.
void RegisterMsgWriter(Writer writer) {
  state.writer = writer;
  state.hostWriter = true;
}

void Err(const std::string& t) { send(1, 11, t); }
void ErrBegin(const std::string& t) { send(1, 12, t); }
void ErrMid(const std::string& t) { send(1, 13, t); }
void ErrEnd(const std::string& t) { send(1, 14, t); }
void Warn(const std::string& t) { send(2, 11, t); }
void WarnBegin(const std::string& t) { send(2, 12, t); }
void WarnMid(const std::string& t) { send(2, 13, t); }
void WarnEnd(const std::string& t) { send(2, 14, t); }
void Info(const std::string& t) { send(3, 11, t); }
void InfoBegin(const std::string& t) { send(3, 12, t); }
void InfoMid(const std::string& t) { send(3, 13, t); }
void InfoEnd(const std::string& t) { send(3, 14, t); }
void Out(const std::string& t) { send(4, 11, t); }
void OutBegin(const std::string& t) { send(4, 12, t); }
void OutMid(const std::string& t) { send(4, 13, t); }
void OutEnd(const std::string& t) { send(4, 14, t); }
}  // namespace Msg
