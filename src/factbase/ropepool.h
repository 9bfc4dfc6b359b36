// factbase/ropepool.h: module RopePool, the pool of long strings. Long string k (1 .. top) is
// referred to by the name "$STR_" followed by k. Long strings are interned like names: one text,
// one long string, so that equal long names are one entity.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "factbase/rope.h"

namespace RopePool {
// The pool holds 20,000 long strings at first and grows by 20,000 at a time.
constexpr int32_t ropeStep = 20'000;

void init();
// Lookup-or-insert: the number of the long string whose text is the zero-terminated characters
// of buffer[start .. size - 1], stored first as long string top + 1 when no long string has
// that text. Every long string is made here.
int32_t AllocAndStore(const char* buffer, int32_t size, int32_t start);
// The same for a text as it is.
int32_t AllocAndStore(std::string_view text);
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
// Replaces the pool by texts[0 .. K - 1] as long strings 1 .. K, numbered as given: equal texts
// (an image may hold them) keep their numbers, and a later lookup finds the first of them.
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
