// runtime/msgwriter.cpp: the prompt driver's message writer.
#include "runtime/msgwriter.h"

#include <array>
#include <iostream>

#include "runtime/msg.h"

namespace {
const std::array<std::string, 5> msgPrefix = {
    "", "@@@Error [Kalc]: ", "@@@Warning [Kalc]: ", "@@@Info [Kalc]: ", ""};
}  // namespace

namespace MsgWriter {
void msgWriter(int kind, int position, const std::string& text) {
  Msg::writePiece(msgPrefix[kind >= 1 && kind <= 4 ? kind : 4], position, text);
}
}  // namespace MsgWriter
