// factfiles/image.cpp: writing and reading the compressed image of the fact base.
#include "factfiles/image.h"

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <new>
#include <vector>

#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/nametab.h"
#include "factbase/predef.h"
#include "factbase/ropepool.h"
#include "factbase/safefile.h"
#include "factbase/storage.h"

// The arrays go to and come from the file as they are in memory.
static_assert(std::endian::native == std::endian::little, "the image is little-endian");

namespace {
const char hash = '#', T = 'T', A = 'A';
const int32_t compressedCode = 373738;
const char header[4] = {hash, T, A, hash};

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool put32(std::FILE* f, int32_t v) { return std::fwrite(&v, 4, 1, f) == 1; }

bool putArray(std::FILE* f, const std::vector<NameNum>& a, int32_t n) {
  return n == 0 || std::fwrite(&a[1], 4, static_cast<size_t>(n), f) == static_cast<size_t>(n);
}

bool writeAll(std::FILE* f) {
  const int32_t n = Globals::DBSize();
  return std::fwrite(header, 1, 4, f) == 4 && put32(f, compressedCode) && put32(f, n) &&
         put32(f, nameTab::nameCount()) && putArray(f, Globals::DBRel(), n) &&
         putArray(f, Globals::DBSrc(), n) && putArray(f, Globals::DBTrg(), n) &&
         std::fwrite(header, 1, 4, f) == 4 && nameTab::writeNames(f) && RopePool::writeRopes(f) &&
         std::fwrite(header, 1, 4, f) == 4;
}

// The file's bytes from the current position on, read in order; `left` counts what the file
// still holds, so a size is checked against it before anything is allocated for it.
struct Source {
  std::FILE* f;
  int64_t left;
  bool read(void* to, int64_t bytes) {
    if (bytes > left) return false;
    left -= bytes;
    return bytes == 0 ||
           std::fread(to, 1, static_cast<size_t>(bytes), f) == static_cast<size_t>(bytes);
  }
  bool read32(int32_t& v) { return read(&v, 4); }
};

// The header message: the (at most four) bytes found where the header belongs.
bool checkHeader(Source& in, int number, std::string& message) {
  char bytes[4] = {};
  int64_t have = std::min<int64_t>(in.left, 4);
  if (!in.read(bytes, have)) have = 0;
  if (have == 4 && std::memcmp(bytes, header, 4) == 0) return true;
  message = "***In gettac, wrong header (" + std::to_string(number) + "): '" +
            std::string(bytes, static_cast<size_t>(have)) + "'";
  return false;
}

// Whether every name number of a[1 .. n] lies in 1 .. names; if not, the first that does not.
bool numbersInRange(const std::vector<NameNum>& a, int32_t n, int32_t names, int32_t& bad) {
  // One unsigned compare per entry, or-ed over blocks, so the common case runs at memory speed.
  const uint32_t limit = static_cast<uint32_t>(names);
  const NameNum* p = a.data();
  for (int32_t from = 1; from <= n; from += 4096) {
    const int32_t to = std::min(n, from + 4095);
    bool out = false;
    for (int32_t i = from; i <= to; ++i) out |= static_cast<uint32_t>(p[i]) - 1u >= limit;
    if (out) {
      for (int32_t i = from; i <= to; ++i)
        if (static_cast<uint32_t>(p[i]) - 1u >= limit) {
          bad = i;
          return false;
        }
    }
  }
  return true;
}

// Checks the stored names bytes[1 .. used]: zero-terminated, at most 255 characters each, the
// predefined names first and in their order, `names` of them in all.
bool checkNames(const std::vector<char>& bytes, int32_t used, int32_t names, std::string& message) {
  int32_t count = 0;
  const char* p = bytes.data() + 1;
  const char* end = p + used;
  if (used > 0 && end[-1] != '\0') {
    message = "***In gettac, bad name store: the last name has no end";
    return false;
  }
  while (p < end) {
    const char* zero = static_cast<const char*>(std::memchr(p, '\0', end - p));
    const std::string_view name(p, static_cast<size_t>(zero - p));
    if (name.size() > static_cast<size_t>(nameTab::maxNameLength)) {
      message = "***In gettac, bad name store: name " + std::to_string(count + 1) +
                " is longer than " + std::to_string(nameTab::maxNameLength) + " characters";
      return false;
    }
    ++count;
    // The rest of the program relies on the predefined names having the numbers 1 .. 32; the
    // table in memory always starts with them.
    if (count <= Predef::predefCount && name != nameTab::numName(count)) {
      message =
          "***In gettac, bad name store: predefined name " + std::to_string(count) + " is missing";
      return false;
    }
    p = zero + 1;
  }
  if (count != names || count < Predef::predefCount) {
    message = "***In gettac, bad name store: " + std::to_string(count) +
              " names, the header says " + std::to_string(names);
    return false;
  }
  return true;
}

// Reads and checks the long-string block into texts.
bool readLongStrings(Source& in, std::vector<std::string>& texts, std::string& message) {
  const std::string early = "***In gettac, file ends before header (3)";
  int32_t count = 0;
  if (!in.read32(count)) return message = early, false;
  // The pool grows as needed; a count is impossible when the rest of the file cannot hold
  // that many long strings (13 bytes each at least: number, length, zero byte, length).
  if (count < 0 || count > in.left / 13) {
    message = "***Error: Illegal 'top'=" + std::to_string(count) + " in readRopes (in gettac).";
    return false;
  }
  texts.resize(static_cast<size_t>(count));
  for (int32_t k = 1; k <= count; ++k) {
    int32_t old = 0, length = 0, again = 0;
    if (!in.read32(old)) return message = early, false;
    if (old != k) {
      message = "***Error: 'readRopes' (gettac) reads bad old i=" + std::to_string(old) +
                ".  Should be " + std::to_string(k);
      return false;
    }
    if (!in.read32(length)) return message = early, false;
    if (length < 1) {
      message = "***In gettac, bad long string " + std::to_string(k);
      return false;
    }
    if (length > in.left) return message = early, false;
    std::string& text = texts[static_cast<size_t>(k) - 1];
    text.resize(static_cast<size_t>(length));
    if (!in.read(text.data(), length) || !in.read32(again)) return message = early, false;
    if (again != length || text.back() != '\0') {
      message = "***In gettac, bad long string " + std::to_string(k);
      return false;
    }
    text.pop_back();
  }
  return true;
}
}  // namespace

namespace Image {
TACWrite writeTAC(const std::string& target) {
  safeFile::Output out;
  if (!safeFile::open(target, out)) return TACWrite::openFailed;
  std::FILE* f = safeFile::stream(out);
  const bool ok = f != nullptr && writeAll(f);
  return safeFile::finish(out, ok) ? TACWrite::written : TACWrite::writeFailed;
}

bool readTAC(std::FILE* f, TACRead& result) {
  std::string& message = result.message;
  struct stat info;
  if (::fstat(::fileno(f), &info) != 0 || !S_ISREG(info.st_mode)) {
    message = "***In gettac, not a regular file";
    return false;
  }
  Source in{f, static_cast<int64_t>(info.st_size)};
  if (!checkHeader(in, 1, message)) return false;
  int32_t code = 0, tuples = 0, names = 0;
  // A count so large that the table could not grow to it is no count this program wrote.
  if (!in.read32(code) || !in.read32(tuples) || !in.read32(names) || tuples < 0 || names < 0 ||
      tuples > INT32_MAX - 1'000'000) {
    message = "***In gettac, bad sizes";
    return false;
  }
  if (code != compressedCode) {
    message = "***In gettac, wrong code: " + std::to_string(code);
    return false;
  }
  const Clock::time_point start = Clock::now();
  // The three arrays and header 2 must fit in what is left of the file.
  if (12 * static_cast<int64_t>(tuples) + 4 > in.left) {
    message = "***In gettac, file ends before header (2)";
    return false;
  }
  std::vector<NameNum> rel, src, trg;
  std::vector<char> store;
  std::vector<std::string> texts;
  int32_t nextFree = 0;
  try {
    // Entries only for the tuples read, so a damaged file is refused before any more memory is
    // touched. A large table gets its whole capacity now, so it is not moved when adopted.
    const size_t entries = static_cast<size_t>(Globals::DBMaxFor(tuples)) + 1;
    for (auto* a : {&rel, &src, &trg}) {
      if (4 * static_cast<size_t>(tuples) >= Globals::largeArrayBytes) a->reserve(entries);
      Globals::resizeArray(*a, static_cast<size_t>(tuples) + 1);
      if (!in.read(a->data() + 1, 4 * static_cast<int64_t>(tuples))) {
        message = "***In gettac, file ends before header (2)";
        return false;
      }
    }
    if (!checkHeader(in, 2, message)) return false;
    const char* what[] = {"", "relation", "source", "target"};
    int which = 0;
    for (auto* a : {&rel, &src, &trg}) {
      ++which;
      int32_t bad = 0;
      if (!numbersInRange(*a, tuples, names, bad)) {
        message = "***In gettac, name number " + std::to_string((*a)[bad]) + " of the " +
                  what[which] + " of tuple " + std::to_string(bad) + " is not in 1 .. " +
                  std::to_string(names);
        return false;
      }
    }
    if (in.read32(nextFree) && nextFree < 1) {
      message = "***In gettac, bad name store: next free position " + std::to_string(nextFree);
      return false;
    }
    if (nextFree < 1 || nextFree - 1 > in.left) {
      message = "***In gettac, file ends before header (3)";
      return false;
    }
    if (static_cast<size_t>(nextFree) >= Globals::largeArrayBytes)
      store.reserve(static_cast<size_t>(nameStorage::capacityFor(nextFree)) + 1);
    Globals::resizeArray(store, static_cast<size_t>(nextFree));
    if (!in.read(store.data() + 1, nextFree - 1)) {
      message = "***In gettac, file ends before header (3)";
      return false;
    }
    if (!checkNames(store, nextFree - 1, names, message)) return false;
    if (!readLongStrings(in, texts, message)) return false;
    if (!checkHeader(in, 3, message)) return false;
    if (in.left > 0) {
      message = "***In gettac, " + std::to_string(in.left) + " bytes after header (3)";
      return false;
    }
  } catch (const std::bad_alloc&) {
    message = "***In gettac, not enough memory for the image";
    return false;
  }
  result.readSeconds = secondsSince(start);
  const Clock::time_point second = Clock::now();
  // Nothing below can fail on the file's account: the fact base is replaced as a whole.
  nameTab::readNames(store, nextFree, names);
  RopePool::readRopes(texts);
  Globals::adoptTuples(rel, src, trg, tuples);
  // After the names: relNames holds name numbers, and the names are now those of the file.
  sets::clearSet(Facts::relNames());
  Facts::findRelationNames(0);
  result.hashSeconds = secondsSince(second);
  return true;
}
}  // namespace Image
