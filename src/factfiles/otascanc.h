// factfiles/otascanc.h: class TAScanClass, the older TA reader's line scanner. One object reads
// one file (the top-level file or one INCLUDE level), a logical line at a time, and keeps its
// own current and look-ahead tokens; module oldTAScan stacks the objects.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "factbase/nametab.h"

class TAScanClass {
 public:
  // A token: the name number of its text (Predef::taEOF at the end of the file), the first
  // physical line of the logical line it stands on, and the name number of the file's name.
  struct Token {
    NameNum kind = 0;
    int32_t line = 0;
    NameNum file = 0;
  };

  static constexpr int32_t lineSize = 7'650;     // a logical line and its end byte
  static constexpr unsigned char endMark = 127;  // after the last line; a 127 in the file ends it
  static constexpr int32_t longestName = 231;    // longer tokens become long strings "$STR_<n>"

  TAScanClass() = default;
  TAScanClass(const TAScanClass&) = delete;
  TAScanClass& operator=(const TAScanClass&) = delete;
  ~TAScanClass();

  // Reads from stream, which stays the caller's: Close does not close it.
  void Attach(std::FILE* stream, const std::string& fileName);
  // Opens path for reading; false when it cannot be opened (nothing written).
  bool Open(const std::string& path);
  // Closes a stream this object opened.
  void Close();

  // token := nextToken; nextToken := the next token of the file. At the end of the file the
  // look-ahead stays the end-of-file token.
  void RawScan();
  const Token& token() const { return token_; }
  const Token& nextToken() const { return nextToken_; }
  const std::string& fileName() const { return fileName_; }
  // The first physical line of the logical line being scanned: the L of the messages.
  int32_t lineNo() const { return firstLine_; }

 private:
  void readLine();
  unsigned char at(int32_t i) const;
  void scanQuoted();
  void scanWord();
  void finishToken(std::string text);
  // "***Error: [<F>:<L>" on standard error; the caller goes on from "]".
  std::ostream& errorAt() const;

  std::FILE* stream_ = nullptr;
  bool owned_ = false;
  bool atEnd_ = false;
  std::string fileName_;
  NameNum fileNameNo_ = 0;
  int32_t physicalLines_ = 0, firstLine_ = 0;
  std::string line_;  // the logical line, ending with a line feed or the end mark
  int32_t pos_ = 0;   // 0-based position in line_
  Token token_, nextToken_;
};
