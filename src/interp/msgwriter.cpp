// interp/msgwriter.cpp: the prompt driver's message writer.
#include "interp/msgwriter.h"

#include <array>
#include <iostream>

namespace {
const std::array<std::string, 5> msgPrefix = {
    "", "@@@Error [Kalc]: ", "@@@Warning [Kalc]: ", "@@@Info [Kalc]: ", ""};
}  // namespace

namespace MsgWriter {
// Kinds outside 1 .. 4, zero included, use the empty slot 4, so the array is never indexed out of
// range.
void msgWriter(int kind, int position, const std::string& text) {
  const std::string& prefix = msgPrefix[kind >= 1 && kind <= 4 ? kind : 4];
  // 11 writes a prefixed line, 12 prefixed text that leaves the line open, 13 bare continuing
  // text, and any other position bare text ending the line.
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
}  // namespace MsgWriter
