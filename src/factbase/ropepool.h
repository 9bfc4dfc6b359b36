// factbase/ropepool.h: module RopePool, the pool of long strings. Long string k (1 .. top) is
// referred to by the name "$STR_" followed by k.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "factbase/rope.h"

namespace RopePool {
constexpr int32_t maxRopes = 20'000;

void init();
// Stores the zero-terminated characters of buffer[start ..] as long string top + 1 and returns
// its number. A 20,001st long string ends the program (status 255).
int32_t AllocAndStore(const char* buffer, int32_t size, int32_t start);
// Long string k through sink, quoted when needed; k must be 1 .. top.
void outputRope(int32_t k, Rope::CharSink sink);
// Long string k, quoted when needed, to a stream.
void PutQuoteIfNeeded(int32_t k, std::ostream& out);
// The rope of long string k (1 .. top).
const Rope& rope(int32_t k);
int32_t top();
// Forgets every long string (the rope objects are kept for reuse).
void Reset();
// The pool's block of the compressed image: the count and each long string's number and rope
// (Rope::writeRope), little-endian. False when a write fails.
bool writeRopes(std::FILE* f);
// Replaces the pool by texts[0 .. K - 1] as long strings 1 .. K (K at most maxRopes).
void readRopes(const std::vector<std::string>& texts);
// The listing behind "option dumpropes".
void dump();
// The long-string number named by text when text is "$STR_" followed by the decimal number of a
// long string in use; 0 otherwise.
int32_t ropeNumberOf(std::string_view text);
// The whole text a name stands for: the long string's own text for a "$STR_<k>" name of a long
// string in use, else the name itself.
std::string_view fullText(std::string_view name);
}  // namespace RopePool
