// factbase/rope.cpp: one long string.
#include "factbase/rope.h"

#include <cstring>

#include "factbase/quoting.h"

// Starts as the zero byte alone: Length is 0 and text() is empty. data_ is never empty, which
// text() and CatString's pop_back rely on.
Rope::Rope() : data_(1, '\0') {}

int32_t Rope::Length() const { return static_cast<int32_t>(data_.size()) - 1; }

void Rope::Put(std::ostream& out) const { out << text(); }

void Rope::outputRope(CharSink sink) const {
  const std::string_view s = text();
  // A text that begins with "//" is quoted too: bare, a reader would take it for a comment.
  bool quote = s.empty() || s.substr(0, 2) == "//";
  for (unsigned char c : s)
    if (quoting::needsQuote(c)) {
      quote = true;
      break;
    }
  if (!quote) {
    for (unsigned char c : s) sink(c);
    return;
  }
  sink('"');
  for (unsigned char c : s) {
    const char letter = quoting::escapeLetter(c);
    if (letter != 0) {
      sink('\\');
      sink(static_cast<unsigned char>(letter));
    } else {
      sink(c);
    }
  }
  sink('"');
}

void Rope::emptify() { data_.assign(1, '\0'); }

// Takes buffer[start .. end - 1], ending at the first zero byte or at size. For example, "ab\0c"
// with size 4 and start 0 gives "ab". A start at or past size gives an empty text.
void Rope::StoreChars(const char* buffer, int32_t size, int32_t start) {
  int32_t end = start;
  while (end < size && buffer[end] != '\0') ++end;
  data_.assign(buffer + start, buffer + end);
  data_.push_back('\0');
}

void Rope::StoreString(std::string_view s) {
  data_.assign(s.begin(), s.end());
  data_.push_back('\0');
}

void Rope::CatString(std::string_view s) {
  // Drops the zero byte first so the new characters follow the old ones, then puts it back at the
  // end.
  data_.pop_back();
  data_.insert(data_.end(), s.begin(), s.end());
  data_.push_back('\0');
}

void Rope::FetchChars(char* buffer, int32_t size) const {
  if (size <= 0) return;
  // Copies what fits with room for the zero byte. A 10-character rope with size 5 copies 4
  // characters and then the zero.
  const int32_t n = std::min(Length(), size - 1);
  std::memcpy(buffer, data_.data(), static_cast<size_t>(n));
  buffer[n] = '\0';
}

std::string Rope::FetchString() const { return std::string(text().substr(0, 255)); }

// Positions count from 1, so FetchChar(1) is data_[0].
char Rope::FetchChar(int32_t i) const { return (i >= 1 && i <= Length()) ? data_[i - 1] : '\0'; }

bool Rope::writeRope(std::FILE* f) const {
  // The length field includes the zero byte. "abc" is written as 4, then four bytes, then 4 again.
  const int32_t len = static_cast<int32_t>(data_.size());
  return std::fwrite(&len, 4, 1, f) == 1 &&
         std::fwrite(data_.data(), 1, data_.size(), f) == data_.size() &&
         std::fwrite(&len, 4, 1, f) == 1;
}

bool Rope::readRope(std::FILE* f) {
  int32_t len = 0, again = 0;
  // Fewer than one byte is refused, because every image rope holds at least its zero byte.
  if (std::fread(&len, 4, 1, f) != 1 || len < 1) return false;
  std::vector<char> bytes(static_cast<size_t>(len));
  if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) return false;
  if (std::fread(&again, 4, 1, f) != 1 || again != len) return false;
  // The last byte is forced to zero so text() ends at a terminator. data_ changes only after all
  // three reads succeed, so a failed read leaves the rope as it was.
  bytes.back() = '\0';
  data_.swap(bytes);
  return true;
}
