// runtime/msgwriter.h: the prompt driver's message writer, which it registers before every
// command; it behaves like the default writer of module Msg, with its own prefix table.
#pragma once
#include <string>

namespace MsgWriter {
void msgWriter(int kind, int position, const std::string& text);
}  // namespace MsgWriter
