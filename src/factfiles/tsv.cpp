// factfiles/tsv.cpp: the tab-separated triples writer and reader.
#include "factfiles/tsv.h"

#include <cstring>
#include <iostream>

#include "factbase/globals.h"
#include "factbase/ropepool.h"
#include "factfiles/taoutput.h"
#include "factfiles/tascan.h"

namespace {
std::string_view fullText(NameNum n) { return RopePool::fullText(nameTab::numName(n)); }

bool needsQuotes(std::string_view text) {
  if (text.empty() || text.front() == ' ' || text.back() == ' ') return true;
  for (const char c : text)  // one comparison for the common bytes above '"'
    if (static_cast<unsigned char>(c) <= '"' && (c == '\t' || c == '\n' || c == '\r' || c == '"'))
      return true;
  return false;
}

void putField(std::string_view text) {
  if (!needsQuotes(text)) {
    TAOutput::outputString(text);
    return;
  }
  TAOutput::outputChar('"');
  size_t start = 0;
  for (size_t q = text.find('"'); q != std::string_view::npos; q = text.find('"', q + 1)) {
    TAOutput::outputString(text.substr(start, q + 1 - start));
    TAOutput::outputChar('"');
    start = q + 1;
  }
  TAOutput::outputString(text.substr(start));
  TAOutput::outputChar('"');
}

// Bytes of the input in blocks; -1 at the end.
class Input {
 public:
  explicit Input(std::FILE* f) : f_(f), buf_(1 << 16) {}
  int get() {
    if (pos_ == len_ && !fill()) return -1;
    return static_cast<unsigned char>(buf_[pos_++]);
  }
  // Appends the bytes up to the next tab or line feed to text and returns that byte, consumed;
  // -1 at the end. Whole runs at a time: most fields need no look at each byte.
  int appendRun(std::string& text) {
    for (;;) {
      if (pos_ == len_ && !fill()) return -1;
      const char* from = buf_.data() + pos_;
      const size_t n = len_ - pos_;
      size_t k = 0;
      while (k < n && from[k] != '\t' && from[k] != '\n') ++k;
      text.append(from, k);
      pos_ += k;
      if (k < n) return static_cast<unsigned char>(buf_[pos_++]);
    }
  }
  int peek() {
    if (pos_ == len_ && !fill()) return -1;
    return static_cast<unsigned char>(buf_[pos_]);
  }

 private:
  bool fill() {
    len_ = std::fread(buf_.data(), 1, buf_.size(), f_);
    pos_ = 0;
    return len_ > 0;
  }
  std::FILE* f_;
  std::vector<char> buf_;
  size_t pos_ = 0, len_ = 0;
};

struct Record {
  std::vector<std::string> fields;
  bool lastQuoted = false;
  int32_t line = 1;  // where the record begins
};

enum class ReadResult { record, end, error };

// One record into r; line counts the line feeds read. An error has been reported.
ReadResult readRecord(Input& in, const std::string& fileName, int32_t& line, Record& r) {
  r.fields.clear();
  r.line = line;
  if (in.peek() < 0) return ReadResult::end;
  for (;;) {
    std::string& text = r.fields.emplace_back();
    int c = in.get();
    r.lastQuoted = c == '"';
    if (c == '"') {
      for (;;) {
        c = in.get();
        if (c < 0) {
          std::cerr << "***Error: [" << fileName << ":" << r.line
                    << "]: A quoted field is not closed\n";
          return ReadResult::error;
        }
        if (c == '"') {
          if (in.peek() != '"') break;
          in.get();
        }
        if (c == '\n') ++line;
        text += static_cast<char>(c);
      }
      c = in.get();
      if (c == '\r' && in.peek() == '\n') c = in.get();
      if (c != '\t' && c != '\n' && c >= 0) {
        std::cerr << "***Error: [" << fileName << ":" << line
                  << "]: Text after the closing quote of a field\n";
        return ReadResult::error;
      }
    } else {
      if (c != '\t' && c != '\n' && c >= 0) {
        text += static_cast<char>(c);
        c = in.appendRun(text);
      }
      if (c == '\n' && !text.empty() && text.back() == '\r') text.pop_back();
    }
    if (c == '\n') ++line;
    if (c != '\t') return ReadResult::record;
  }
}

// Turns a field into the text of its name: cut at a zero byte, a long text stored as a long
// string and named "$STR_<k>".
void toNameText(std::string& text, const std::string& fileName, int32_t line) {
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) {
    std::cerr << "***Error: [" << fileName << ":" << line
              << "]: Zero byte inside a field: the name ends before it\n";
    text.resize(zero);
  }
  if (static_cast<int32_t>(text.size()) >= TAScan::maxLengthBeforeRope) {
    const int32_t k =
        RopePool::AllocAndStore(text.c_str(), static_cast<int32_t>(text.size()) + 1, 0);
    text = "$STR_" + std::to_string(k);
  }
}
}  // namespace

namespace Tsv {
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  Globals::init();
  nameTab::init();
  RopePool::init();
  TAOutput::init();
}

std::string field(std::string_view text) {
  if (!needsQuotes(text)) return std::string(text);
  std::string q = "\"";
  for (const char c : text) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

bool writeTSV(const std::string& fileName, bool all, const std::vector<NameNum>& relations,
              int32_t& written) {
  init();
  written = 0;
  if (!TAOutput::outputOpen(fileName)) return false;
  const int32_t names = nameTab::nameCount();
  std::vector<char> chosen(static_cast<size_t>(names) + 1, all ? 1 : 0);
  for (const NameNum r : relations)
    if (r >= 1 && r <= names) chosen[r] = 1;
  TAOutput::outputString("relation\tsource\ttarget\n");
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  const int32_t size = Globals::DBSize();
  for (int32_t i = 1; i <= size; ++i) {
    if (!chosen[rel[i]]) continue;
    putField(fullText(rel[i]));
    TAOutput::outputChar('\t');
    putField(fullText(src[i]));
    TAOutput::outputChar('\t');
    putField(fullText(trg[i]));
    TAOutput::outputChar('\n');
    ++written;
  }
  TAOutput::outputClose();
  return true;
}

int32_t ParseTSV(std::FILE* f, const std::string& fileName, TAParse::InsertProc insert) {
  init();
  Input in(f);
  int32_t line = 1, count = 0;
  Record r;
  bool header = true;
  // Triples are named a batch at a time: the lookups of neighbouring names overlap in memory,
  // the same numbers in the same order as one name after the other.
  constexpr int32_t batch = 4096;
  std::vector<std::string> texts(3 * batch);
  std::vector<std::string_view> views(3 * batch);
  std::vector<NameNum> nums(3 * batch);
  int32_t pending = 0;
  auto flush = [&] {
    for (int32_t i = 0; i < 3 * pending; ++i) views[i] = texts[i];
    nameTab::nameNums(views.data(), 3 * pending, nums.data());
    for (int32_t k = 0; k < pending; ++k) insert(nums[3 * k + 1], nums[3 * k], nums[3 * k + 2]);
    count += pending;
    pending = 0;
  };
  for (;;) {
    const ReadResult got = readRecord(in, fileName, line, r);
    if (got != ReadResult::record) break;
    if (r.fields.size() == 1 && r.fields[0].empty() && !r.lastQuoted) continue;  // empty line
    if (r.fields.size() != 3) {
      std::cerr << "***Error: [" << fileName << ":" << r.line
                << "]: A line of relation, source and target needs 3 fields, not "
                << r.fields.size() << "\n";
      break;
    }
    if (header) {
      header = false;
      continue;
    }
    for (int32_t j = 0; j < 3; ++j) {
      toNameText(r.fields[j], fileName, r.line);
      std::swap(texts[3 * pending + j], r.fields[j]);
    }
    if (++pending == batch) flush();
  }
  flush();
  return count;
}
}  // namespace Tsv
