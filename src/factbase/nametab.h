// factbase/nametab.h: module nameTab, the intern table. Every string the calculator handles as
// data becomes a name number: 1 .. nameCount in order of first interning, 0 meaning no name.
#pragma once
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

using NameNum = int32_t;

namespace nameTab {
constexpr int32_t hashTableSize = 1'000'000;
constexpr int32_t maxNameLength = 255;

void init();
// Lookup-or-insert. Texts longer than 255 characters are cut to 255 (callers keep names within
// that limit; longer texts are long strings).
NameNum nameNum(std::string_view text);
// nameNum of texts[0 .. n - 1] in this order into out[0 .. n - 1]: the same numbers, the same
// table and the same messages as n calls of nameNum, but faster on a large table because the
// memory accesses of neighbouring lookups overlap. The texts must not point into the table.
void nameNums(const std::string_view* texts, int32_t n, NameNum* out);
// The same with each text's textHash given (hashes[i] for texts[i]); every text at most 255
// characters long.
void nameNums(const std::string_view* texts, const uint64_t* hashes, int32_t n, NameNum* out);
// nameNum of a text of at most 255 characters whose textHash is hash.
NameNum nameNum(std::string_view text, uint64_t hash);
// The hash the table looks a text up by. A pure function of the text: any thread may call it.
// Inline, because the scanner's reading thread hashes every word.
namespace hashDetail {
inline uint64_t body(const char*& p, size_t& n) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ (n * 0xC2B2AE3D27D4EB4Full);
  while (n >= 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    h = (h ^ v) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  return h;
}
inline uint64_t finish(uint64_t h, uint64_t tail) {
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 32);
}
}  // namespace hashDetail
inline uint64_t textHash(std::string_view text) {
  const char* p = text.data();
  size_t n = text.size();
  const uint64_t h = hashDetail::body(p, n);
  uint64_t tail = 0;
  if (n > 0) std::memcpy(&tail, p, n);
  return hashDetail::finish(h, tail);
}
// textHash of the length bytes at p, for a text followed by at least 8 readable bytes: the last
// part is read as one word and masked instead of copied byte by byte.
inline uint64_t paddedTextHash(const char* p, size_t length) {
  if constexpr (std::endian::native != std::endian::little) {
    return textHash(std::string_view(p, length));
  } else {
    size_t n = length;
    const uint64_t h = hashDetail::body(p, n);
    uint64_t v;
    std::memcpy(&v, p, 8);
    return hashDetail::finish(h, n == 0 ? 0 : v & (~uint64_t{0} >> (64 - 8 * n)));
  }
}
// The name number of text, or 0 when it is not interned; interns nothing.
NameNum findName(std::string_view text);
// The text of name n (1 .. nameCount). The view points into the character store: it is valid
// until the next name is interned, so copy it before calling anything that may intern.
std::string_view numName(NameNum n);
// Hints for a writer that walks the tuple table: name n will soon be read by numName. Give
// prefetchEntry some tuples ahead and prefetchText fewer (it reads what the first brings in);
// they change nothing, n must be a valid name number.
void prefetchEntry(NameNum n);
void prefetchText(NameNum n);
// The bucket (0 .. 999,999) of a text: sums of 7-character chunks in base 8 with signed bytes.
int32_t hashName(std::string_view text);
int32_t nameCount();
// Forgets every name (and the long strings); capacities stay.
void resetNameTab();
// One growth step of the per-name arrays (+200,000).
void increaseNames();
// A hint before a large load: address space for n names in every name-sized array, so that
// increaseNames adds pages without moving them. Nothing visible changes; nothing happens when
// the space cannot be had.
void reserveNames(int64_t n);
// While a load reads ahead on a second thread, the bucket chains (the structure "option
// dumphash" reports on) are linked on that thread, behind the interning: deferChains(true) on
// the main thread before that thread starts, linkChains() on that thread whenever it has time,
// deferChains(false) on the main thread once it has stopped, which links the names left and
// reports a corrupt chain the linker met. Names, numbers and chains come out as when each name
// is linked as it is interned.
void deferChains(bool on);
void linkChains();
// The statistics behind "option dumphash".
void dump();
// Rebuilds the table from the character store as it stands (the k-th stored string becomes
// name k), without comparing strings: used after the store was read back from an image.
void rebuildFromStorage();
// The name table's block of the compressed image (the character store's block).
bool writeNames(std::FILE* f);
// Replaces every name, and forgets the long strings, by the count names stored in
// bytes[1 .. nextFree - 1] (see nameStorage::readStorage): the k-th string becomes name k.
void readNames(std::vector<char>& bytes, int32_t nextFree, int32_t count);
}  // namespace nameTab
