// factfiles/otascanc.cpp: class TAScanClass, the older TA reader's line scanner.
#include "factfiles/otascanc.h"

#include <iostream>

#include "factbase/predef.h"
#include "factbase/ropepool.h"
#include "factfiles/tascan.h"

namespace {
bool isSpecial(unsigned char c) { return c == '=' || c == '{' || c == '}' || c == '(' || c == ')'; }

int hexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

TAScanClass::~TAScanClass() { Close(); }

void TAScanClass::Attach(std::FILE* stream, const std::string& fileName) {
  Close();
  stream_ = stream;
  owned_ = false;
  fileName_ = fileName.substr(0, nameTab::maxNameLength);
  fileNameNo_ = nameTab::nameNum(fileName_);
}

bool TAScanClass::Open(const std::string& path) {
  Close();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  Attach(f, path);
  owned_ = true;
  return true;
}

void TAScanClass::Close() {
  if (owned_ && stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  owned_ = false;
}

std::ostream& TAScanClass::errorAt() const {
  return std::cerr << "***Error: [" << fileName_ << ":" << firstLine_;
}

unsigned char TAScanClass::at(int32_t i) const {
  return i < static_cast<int32_t>(line_.size()) ? static_cast<unsigned char>(line_[i]) : endMark;
}

void TAScanClass::readLine() {
  line_.clear();
  pos_ = 0;
  firstLine_ = physicalLines_ + 1;
  while (!atEnd_) {
    const int c = stream_ != nullptr ? std::getc(stream_) : EOF;
    if (c == EOF || c == endMark) {
      atEnd_ = true;
      break;
    }
    if (c == '\n') {
      ++physicalLines_;
      // A backslash before the line feed joins the next physical line to this one, inside a
      // quoted string too.
      if (!line_.empty() && line_.back() == '\\') {
        line_.pop_back();
        continue;
      }
      line_.push_back('\n');
      return;
    }
    if (static_cast<int32_t>(line_.size()) >= lineSize - 1) {
      std::cerr << "***Error: Line too long: " << line_.substr(0, 20) << " ...\n";
      atEnd_ = true;  // the rest of the file, this line included, is not read
      line_.clear();
      break;
    }
    line_.push_back(static_cast<char>(c));
  }
  // The line limit above always leaves room for the mark; the test guards the buffer's size.
  if (static_cast<int32_t>(line_.size()) >= lineSize) {
    std::cerr << "***Error: Attempt to read line too long\n";
    line_.resize(lineSize - 1);
  }
  line_.push_back(static_cast<char>(endMark));
}

void TAScanClass::RawScan() {
  token_ = nextToken_;
  for (;;) {
    if (pos_ >= static_cast<int32_t>(line_.size())) readLine();
    const unsigned char c = at(pos_);
    if (c == ' ' || c == '\t') {
      ++pos_;
    } else if (c == '\n') {
      readLine();
    } else if (c == endMark) {
      nextToken_ = {Predef::taEOF, firstLine_, fileNameNo_};
      return;
    } else if (c == '/' && at(pos_ + 1) == '/') {
      pos_ = static_cast<int32_t>(line_.size()) - 1;  // on the line's end byte
    } else if (isSpecial(c)) {
      ++pos_;
      nextToken_ = {nameTab::nameNum(std::string(1, static_cast<char>(c))), firstLine_,
                    fileNameNo_};
      return;
    } else if (c == '"' || c == '\'') {
      scanQuoted();
      return;
    } else {
      scanWord();
      return;
    }
  }
}

void TAScanClass::scanWord() {
  const int32_t start = pos_;
  for (unsigned char c = at(pos_);
       c != ' ' && c != '\t' && c != '\n' && c != endMark && !isSpecial(c); c = at(pos_))
    ++pos_;
  finishToken(line_.substr(start, pos_ - start));
}

void TAScanClass::scanQuoted() {
  const unsigned char quote = at(pos_++);
  std::string text;
  for (;;) {
    const unsigned char c = at(pos_);
    if (c == quote) {
      ++pos_;
      break;
    }
    if (c == '\n' || c == endMark) {  // left for the next scan
      errorAt() << "]: Missing final quote on string\n";
      break;
    }
    if (c != '\\') {
      text.push_back(static_cast<char>(c));
      ++pos_;
      continue;
    }
    const unsigned char e = at(pos_ + 1);
    if (e == endMark) {  // a backslash at the very end of the file
      text.push_back('\\');
      ++pos_;
      continue;
    }
    pos_ += 2;
    if (e == 'x') {
      errorAt() << "] Kalc handles escape \"\\x\nN\" badly\n";
      const int high = hexValue(at(pos_)), low = high < 0 ? -1 : hexValue(at(pos_ + 1));
      if (low < 0) {
        errorAt() << "]: Bad escape character: '\\x'\n";
        text += "\\x";
        continue;
      }
      pos_ += 2;
      const int v = 16 * high + low;
      if (v == 0 || v == 128) {
        errorAt() << "]: Kalc can't handle char value '" << (v == 0 ? "x00" : "128")
                  << "', substituting '?'\n";
        text.push_back('?');
      } else {
        text.push_back(static_cast<char>(v));
      }
      continue;
    }
    // The escape letters are the scanner's; a line end after the backslash is no escape here.
    const int v = TAScan::escapeValue(e);
    if (v < 0) {
      errorAt() << "]: Unknown escape character: '\\" << static_cast<char>(e) << "'\n";
      text.push_back('\\');
      text.push_back(static_cast<char>(e));
    } else {
      text.push_back(static_cast<char>(v));
    }
  }
  finishToken(std::move(text));
}

void TAScanClass::finishToken(std::string text) {
  // A byte 0 ends a name's text, as everywhere names are made from file bytes.
  if (const size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  nextToken_.line = firstLine_;
  nextToken_.file = fileNameNo_;
  if (static_cast<int32_t>(text.size()) > longestName) {
    // Room for "$_" and "@_" in front: the longest plain name stays within 235 characters.
    const int32_t k =
        RopePool::AllocAndStore(text.c_str(), static_cast<int32_t>(text.size()) + 1, 0);
    text = "$STR_" + std::to_string(k);
  }
  nextToken_.kind = nameTab::nameNum(text);
}
