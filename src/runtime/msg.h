// runtime/msg.h: module Msg, messages of four kinds routed through one replaceable writer.
// Kinds: 1 error, 2 warning, 3 info, 4 plain output. Positions: 11 a whole message, 12 its
// beginning, 13 a middle piece, 14 its end.
#pragma once
#include <string>

namespace Msg {
using Writer = void (*)(int kind, int position, const std::string& text);

void init();
// The default writer: on standard output, the kind's prefix before a whole message or a
// beginning, a line end after a whole message or an end.
void msgWriter(int kind, int position, const std::string& text);
void RegisterMsgWriter(Writer writer);
// What a writer puts on standard output for one piece, given its kind's prefix.
void writePiece(const std::string& prefix, int position, const std::string& text);
// The prefix of kind 1 .. 4 ("@@@Error [Kalc]: ", "@@@Warning [Kalc]: ", "@@@Info [Kalc]: ", "").
const std::string& msgPrefix(int kind);

void Err(const std::string& text);
void ErrBegin(const std::string& text);
void ErrMid(const std::string& text);
void ErrEnd(const std::string& text);
void Warn(const std::string& text);
void WarnBegin(const std::string& text);
void WarnMid(const std::string& text);
void WarnEnd(const std::string& text);
void Info(const std::string& text);
void InfoBegin(const std::string& text);
void InfoMid(const std::string& text);
void InfoEnd(const std::string& text);
void Out(const std::string& text);
void OutBegin(const std::string& text);
void OutMid(const std::string& text);
void OutEnd(const std::string& text);
}  // namespace Msg
