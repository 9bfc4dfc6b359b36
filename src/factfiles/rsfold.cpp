// factfiles/rsfold.cpp: the older RSF reader and writers. They read and write the streams the
// data-file layer opened: blank-separated words in, padded columns out.
#include "factfiles/rsfold.h"

#include <cstdio>
#include <iomanip>
#include <iostream>
#include <string>

#include "factbase/globals.h"
#include "factbase/sets.h"
#include "factbase/text.h"

namespace {
bool isWhite(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Blank-separated words of a stream, read in blocks.
class WordReader {
 public:
  WordReader(std::FILE* in, const std::string& file) : in_(in), file_(file) {}
  // Skips white space; false at the end of the file.
  bool skipWhite() {
    for (;;) {
      const int c = peek();
      if (c < 0) return false;
      if (!isWhite(c)) return true;
      ++pos_;
    }
  }
  // The word that starts here, at most 255 characters: a longer one is cut, with a warning.
  std::string word() {
    std::string w;
    bool cut = false;
    for (int c = peek(); c >= 0 && !isWhite(c); c = peek()) {
      if (w.size() < 255)
        w.push_back(static_cast<char>(c));
      else
        cut = true;
      ++pos_;
    }
    if (cut)
      std::cerr << "***Warning: Word of more than 255 characters cut to 255 in '" << file_ << "'\n";
    return w;
  }

 private:
  int peek() {
    if (pos_ == end_) {
      end_ = std::fread(block_, 1, sizeof block_, in_);
      pos_ = 0;
      if (end_ == 0) return -1;
    }
    return static_cast<unsigned char>(block_[pos_]);
  }
  std::FILE* in_;
  const std::string& file_;
  char block_[65536];
  size_t pos_ = 0, end_ = 0;
};
}  // namespace

namespace oldRSF {
void progressEcho(int32_t count, std::string_view rel, std::string_view src, std::string_view trg) {
  std::cout << std::setw(5) << count << " " << Text::padRight(rel, 8) << " "
            << Text::padRight(src, 14) << " " << trg << "\n";
}

int32_t readTuples(std::FILE* in, const std::string& file, TAParse::InsertProc insert) {
  WordReader words(in, file);
  int32_t count = 0;
  while (words.skipWhite()) {
    const std::string rel = words.word();
    if (!words.skipWhite()) {
      std::cerr << "***Unexpected EOF\n";
      break;
    }
    const std::string src = words.word();
    if (!words.skipWhite()) {
      std::cerr << "***Unexpected EOF\n";
      break;
    }
    const std::string trg = words.word();
    const NameNum r = nameTab::nameNum(rel);
    const NameNum s = nameTab::nameNum(src);
    const NameNum t = nameTab::nameNum(trg);
    insert(s, r, t);
    ++count;
    if (Globals::progress() && Text::atProgressStep(count)) progressEcho(count, rel, src, trg);
  }
  return count;
}

void writeTuples(std::FILE* out) {
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  const int32_t size = Globals::DBSize();
  for (int32_t i = 1; i <= size; ++i) {
    const std::string line = Text::padRight(sets::quotedForm(nameTab::numName(rel[i])), 10) + "  " +
                             Text::padRight(sets::quotedForm(nameTab::numName(src[i])), 15) + "  " +
                             sets::quotedForm(nameTab::numName(trg[i])) + "\n";
    std::fwrite(line.data(), 1, line.size(), out);
    if (Globals::progress() && Text::atProgressStep(i))
      progressEcho(i, nameTab::numName(rel[i]), nameTab::numName(src[i]), nameTab::numName(trg[i]));
  }
}

void appendRelation(std::FILE* out, const std::string& relation) {
  // Lines are handed to the system whole, a batch of them in one write: another program
  // appending to the same file at the same time never gets a line of its own into the middle of
  // one of these. The stream's buffer (its own: a stream given no buffer takes the default
  // size) holds a batch and its last line, so only flush writes. The stream is the caller's to
  // close, so the buffer outlives this call.
  constexpr size_t batch = size_t{1} << 16;
  static char buffer[2 * batch];
  std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
  const NameNum r = nameTab::nameNum(relation);
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  const int32_t size = Globals::DBSize();
  std::string lines;
  auto flush = [&] {
    std::fwrite(lines.data(), 1, lines.size(), out);
    std::fflush(out);
    lines.clear();
  };
  for (int32_t i = 1; i <= size; ++i) {
    if (rel[i] != r) continue;
    const std::string_view s = nameTab::numName(src[i]), t = nameTab::numName(trg[i]);
    lines.append(relation).append(1, ' ').append(s).append(1, ' ').append(t).append(1, '\n');
    if (lines.size() >= batch) flush();
  }
  flush();
}
}  // namespace oldRSF
