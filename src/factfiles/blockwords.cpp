// factfiles/blockwords.cpp: the reading thread's analysis of a block.
#include "factfiles/blockwords.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <bit>
#include <cstring>

#include "factbase/globals.h"
#include "factbase/nametab.h"

namespace BlockWords {
namespace {
// The first position from p on whose byte does not continue a word (wordRun), at the latest
// the sentinel. Sixteen bytes at a time where the processor allows: every byte that stops a word
// is below 42 or one of = \\ { }, so a chunk without such bytes is passed at once, and the few
// word bytes below 42 ("!", "#", "$", ...) are checked one by one. Reads up to 15 bytes after
// the sentinel (ReadAhead::padding).
inline int32_t wordEnd(const unsigned char* buf, int32_t p) {
  const auto& run = wordRun;
#ifdef __SSE2__
  const __m128i below = _mm_set1_epi8(41), equals = _mm_set1_epi8('='),
                backslash = _mm_set1_epi8('\\'), open = _mm_set1_epi8('{'),
                close = _mm_set1_epi8('}');
  for (;;) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + p));
    const __m128i stops = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, below), v), _mm_cmpeq_epi8(v, equals)),
        _mm_or_si128(_mm_cmpeq_epi8(v, backslash),
                     _mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close))));
    const int bits = _mm_movemask_epi8(stops);
    if (bits == 0) {
      p += 16;
      continue;
    }
    p += __builtin_ctz(static_cast<unsigned>(bits));
    if (!run[buf[p]]) return p;
    ++p;
  }
#else
  while (run[buf[p]]) ++p;
  return p;
#endif
}

// The analysis's table of texts met in a block. It is the reading thread's alone, and only one
// such thread runs at a time (ReadAhead joins one before it starts the next). Not a thread_local:
// a thread's first use of one with a destructor registers it at run time, and the program is
// aborted when that registration finds no memory.
std::vector<uint64_t> textsSeen;
}  // namespace

int32_t analyze(unsigned char* buf, int32_t n, std::vector<ReadAhead::Word>& words) {
  buf[n + 1] = TAScan::sentinel;
  words.clear();
  // The texts met so far, by hash. An entry holds 20 bits of the hash, the group (16 bits), the
  // start (20 bits) and the length (8 bits) of the group's first word; 0 is free (no word starts
  // at 0). One entry a lookup: the table is read at random and must stay in the cache.
  uint32_t size = 256;
  while (size < static_cast<uint32_t>(n) / 8 && size < (1u << 16)) size <<= 1;
  Globals::reserveMapped(textsSeen, size);
  textsSeen.assign(size, 0);
  const uint32_t mask = size - 1;
  const int32_t maxGroups = static_cast<int32_t>(size / 2);
  const auto& codes = byteClass;
  int32_t groups = 0;
  auto skipLine = [&](int32_t p) {
    while (buf[p] != '\n' && buf[p] != TAScan::sentinel) ++p;
    return p;
  };
  // Whether the length bytes at a and b are equal. Both words lie in the block, whose padding
  // covers an eight-byte read from any position in it: the last part is compared as one masked
  // word.
  auto same = [&](int32_t a, int32_t b, int32_t length) {
    uint64_t x, y;
    for (; length >= 8; a += 8, b += 8, length -= 8) {
      std::memcpy(&x, buf + a, 8);
      std::memcpy(&y, buf + b, 8);
      if (x != y) return false;
    }
    if (length == 0) return true;
    std::memcpy(&x, buf + a, 8);
    std::memcpy(&y, buf + b, 8);
    if constexpr (std::endian::native == std::endian::little)
      return ((x ^ y) & (~uint64_t{0} >> (64 - 8 * length))) == 0;
    else
      return std::memcmp(buf + a, buf + b, static_cast<size_t>(length)) == 0;
  };
  // Words are looked up a batch at a time, their entries asked for as they are found.
  constexpr int32_t batchSize = 16;
  ReadAhead::Word batch[batchSize];
  int32_t sameAs[batchSize];  // the list index of an equal word before it, or -1
  int32_t inBatch = 0;
  auto lookUp = [&]() {
    if (words.capacity() - words.size() < static_cast<size_t>(batchSize))
      Globals::reserveMapped(words, 2 * words.capacity() + batchSize);
    for (int32_t k = 0; k < inBatch; ++k) {
      ReadAhead::Word& w = batch[k];
      const uint64_t h = w.hash;
      const int32_t length = static_cast<int32_t>(w.length());
      int32_t group = -1;
      if (sameAs[k] >= 0) {
        group = static_cast<int32_t>(words[static_cast<size_t>(sameAs[k])].group());
      } else if (groups < maxGroups) {
        const uint64_t tag = h >> 44;
        for (uint32_t i = static_cast<uint32_t>(h) & mask;; i = (i + 1) & mask) {
          const uint64_t entry = textsSeen[i];
          if (entry == 0) {
            group = groups++;
            textsSeen[i] = tag << 44 | static_cast<uint64_t>(group) << 28 |
                           static_cast<uint64_t>(w.start) << 8 | static_cast<uint64_t>(length);
            break;
          }
          if (entry >> 44 == tag && static_cast<int32_t>(entry & 0xFF) == length &&
              same(static_cast<int32_t>((entry >> 8) & 0xFFFFF), w.start, length)) {
            group = static_cast<int32_t>((entry >> 28) & 0xFFFF);
            break;
          }
        }
      }
      if (group < 0) group = groups++;
      words.push_back({h, w.start,
                       ReadAhead::Word::pack(static_cast<uint32_t>(group), w.marked(), w.gap(),
                                             static_cast<uint32_t>(length))});
    }
    inBatch = 0;
  };
  // What lies between the last listed word and here: only blanks and lineEnds line ends, while
  // plain holds (never before the first listed word).
  bool plain = false;
  int32_t lineEnds = 0;
  // The word listed last at each of the first places of a line (column, -1 where the place is
  // not known): a word often equals the one above it (relation names, sources), and then takes
  // its hash and group without hashing or looking up.
  struct Above {
    int32_t start = 0, length = -1, index = -1;
    uint64_t hash = 0;
  };
  constexpr int32_t columns = 4;
  Above above[columns];
  int32_t column = -1;
  for (int32_t p = 1;;) {
    unsigned char b = buf[p];
    // One blank or line end between two words, the usual case, is passed before the switch.
    if (b == ' ') {
      b = buf[++p];
    } else if (b == '\n') {
      ++lineEnds;
      b = buf[++p];
    }
    switch (codes[b]) {
      case white:
        ++p;
        continue;
      case endOfLine:
        ++p;
        ++lineEnds;
        continue;
      case oneChar:
        ++p;
        plain = false;
        continue;
      case sentinelClass:  // the end of the block, or a 26 that ends the file
        lookUp();
        return groups;
      case quote:
        p = skipLine(p);
        plain = false;
        continue;
      default:
        break;
    }
    if (b == '/' && buf[p + 1] == '/') {
      p = skipLine(p);
      plain = false;
      continue;
    }
    const int32_t e = wordEnd(buf, p + 1);
    const int32_t length = e - p;
    if (wholeWord(buf, p, e)) {
      const uint32_t gap = !plain ? 0 : lineEnds == 0 ? 1 : lineEnds == 1 ? 2 : 0;
      column = gap == 2 ? 0 : gap == 1 && column >= 0 ? column + 1 : -1;
      const int32_t index = static_cast<int32_t>(words.size()) + inBatch;
      int32_t equal = -1;
      uint64_t h = 0;
      if (column >= 0 && column < columns) {
        Above& a = above[column];
        if (a.length == length && same(a.start, p, length)) {
          equal = a.index;
          h = a.hash;
        }
      }
      if (equal < 0) {
        // The padding after the block's sentinel covers the word's last eight bytes.
        h = nameTab::paddedTextHash(reinterpret_cast<const char*>(buf + p),
                                    static_cast<size_t>(length));
        __builtin_prefetch(&textsSeen[static_cast<uint32_t>(h) & mask]);
      }
      if (column >= 0 && column < columns) above[column] = {p, length, index, h};
      sameAs[inBatch] = equal;
      ReadAhead::Word& w = batch[inBatch++];
      w.hash = h;
      w.start = p;
      // Marked: a text the scanner names at once (namedAtOnce).
      w.packed =
          ReadAhead::Word::pack(0,
                                namedAtOnce(std::string_view(reinterpret_cast<const char*>(buf + p),
                                                             static_cast<size_t>(length))),
                                gap, static_cast<uint32_t>(length));
      if (inBatch == batchSize) lookUp();
      plain = true;
      lineEnds = 0;
    } else {
      plain = false;
    }
    p = e;
  }
}

}  // namespace BlockWords
