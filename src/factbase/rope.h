// factbase/rope.h: class Rope, one long string (any length) held in the long-string pool.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class Rope {
 public:
  using CharSink = void (*)(unsigned char);

  Rope();
  virtual ~Rope() = default;
  // Number of characters.
  virtual int32_t Length() const;
  // The characters as they are.
  virtual void Put(std::ostream& out) const;
  // The characters through sink, in double quotes with escapes when the text needs them.
  virtual void outputRope(CharSink sink) const;
  virtual void emptify();
  // Contents := the zero-terminated characters of buffer[start .. size - 1].
  virtual void StoreChars(const char* buffer, int32_t size, int32_t start);
  virtual void StoreString(std::string_view s);
  virtual void CatString(std::string_view s);
  // Copies at most size - 1 characters and a zero byte into buffer.
  virtual void FetchChars(char* buffer, int32_t size) const;
  // The first 255 characters at most.
  virtual std::string FetchString() const;
  // The i-th character, counted from 1; 0 outside the string.
  virtual char FetchChar(int32_t i) const;
  // Image form: the length field (characters + 1), that many bytes, the length field again.
  virtual bool writeRope(std::FILE* f) const;
  virtual bool readRope(std::FILE* f);

  std::string_view text() const { return std::string_view(data_.data(), data_.size() - 1); }

 private:
  std::vector<char> data_;  // the characters and one zero byte; size() is the length field
};
