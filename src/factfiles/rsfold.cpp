// factfiles/rsfold.cpp: the older RSF commands ogetdb, oadddb and oputdb. They read and write
// through the data-file layer's streams: blank-separated words in, padded columns out.
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <string>

#include "factbase/globals.h"
#include "factbase/sets.h"
#include "factfiles/rsf.h"
#include "interp/filectl.h"
#include "relops/relops.h"

namespace {
std::string padRight(std::string_view s, size_t w) {
  std::string r(s);
  if (r.size() < w) r.append(w - r.size(), ' ');
  return r;
}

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

namespace KalcModule {
void progressEcho(int32_t count, std::string_view rel, std::string_view src, std::string_view trg) {
  std::cout << std::setw(5) << count << " " << padRight(rel, 8) << " " << padRight(src, 14) << " "
            << trg << "\n";
}

void ogetdb(const std::string& file, bool clearFirst) {
  const int32_t before = startLoad(clearFirst);
  if (Globals::verbal()) std::cout << "Inputting: " << file << "\n";
  const int stream = fileControl::openForRead(file);
  if (stream < 1) return;
  WordReader in(fileControl::file(stream), file);
  int32_t count = 0;
  while (in.skipWhite()) {
    const std::string rel = in.word();
    if (!in.skipWhite()) {
      std::cerr << "***Unexpected EOF\n";
      break;
    }
    const std::string src = in.word();
    if (!in.skipWhite()) {
      std::cerr << "***Unexpected EOF\n";
      break;
    }
    const std::string trg = in.word();
    const NameNum r = nameTab::nameNum(rel);
    const NameNum s = nameTab::nameNum(src);
    const NameNum t = nameTab::nameNum(trg);
    insertDB(s, r, t);
    ++count;
    if (Globals::progress() && count % 1000 == 0) progressEcho(count, rel, src, trg);
  }
  fileControl::closeFile(stream, file);
  if (Globals::verbal()) {
    std::cout << "Read " << count << " tuples into DB from file " << file << "\n";
    std::cout << "   DB size is " << Globals::DBSize() << "\n";
  }
  findRelationNames(before);
}

void oputdb(const std::string& file) {
  if (Globals::verbal()) std::cout << "Outputting: " << file << "\n";
  const int stream = fileControl::openForWrite(file);
  if (stream < 1) {
    std::cout << "Sorry, can't output file " << file << "\n";
    return;
  }
  std::FILE* out = fileControl::file(stream);
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  const int32_t size = Globals::DBSize();
  for (int32_t i = 1; i <= size; ++i) {
    const std::string line = padRight(sets::quotedForm(nameTab::numName(rel[i])), 10) + "  " +
                             padRight(sets::quotedForm(nameTab::numName(src[i])), 15) + "  " +
                             sets::quotedForm(nameTab::numName(trg[i])) + "\n";
    std::fwrite(line.data(), 1, line.size(), out);
    if (Globals::progress() && i % 1000 == 0)
      progressEcho(i, nameTab::numName(rel[i]), nameTab::numName(src[i]), nameTab::numName(trg[i]));
  }
  fileControl::closeFile(stream, file);
  if (Globals::verbal()) std::cout << "Wrote " << size << " tuples into file " << file << "\n";
}
}  // namespace KalcModule
