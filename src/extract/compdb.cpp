// extract/compdb.cpp: the compilation database reader, the command splitter and the folder walk.
#include "extract/compdb.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace {
// A JSON value, as much of it as a compilation database needs: strings, arrays and objects are
// kept (an object's values in items, their names in names); numbers, true, false and null are
// checked and kept as their kind only.
struct Value {
  // Only strings and numbers fill text (a number keeps its literal spelling, such as "-1.5e+3");
  // items and names are used only by arrays and objects.
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  std::string text;
  std::vector<Value> items;
  std::vector<std::string> names;  // an object's member names, in step with items
  // Where the value starts, 1-based, recorded by Json::value before it dispatches; where() turns
  // it into the prefix of an error message.
  int line = 0, column = 0;
};

// Gives the kind with its article, so messages read as "an entry is a number, not an object".
const char* kindName(Value::Kind k) {
  switch (k) {
    case Value::Null:
      return "null";
    case Value::Bool:
      return "a boolean";
    case Value::Number:
      return "a number";
    case Value::String:
      return "a string";
    case Value::Array:
      return "an array";
    case Value::Object:
      return "an object";
  }
  return "?";
}

// A recursive-descent parser: at_ is the byte offset into s_, and line_ and lineStart_ follow it
// so that every failure can give a line and column; error is set by the first fail() and parsing
// stops there.
class Json {
 public:
  explicit Json(const std::string& s) : s_(s) {}
  // False with error set ("LINE:COLUMN: what") at the first fault.
  bool document(Value& v) {
    space();
    if (!value(v, 0)) return false;
    space();
    if (at_ < s_.size()) return fail("text after the end of the JSON value");
    return true;
  }
  std::string error;

 private:
  // Held by reference, so the string must outlive the parser; read() keeps it as a local for the
  // whole parse.
  const std::string& s_;
  size_t at_ = 0;
  int line_ = 1;
  size_t lineStart_ = 0;

  // Counts bytes, not characters, from the start of the line: with at_ 10 and lineStart_ 7 the
  // column is 4.
  int column() const { return static_cast<int>(at_ - lineStart_) + 1; }
  bool fail(const std::string& what) {
    error = std::to_string(line_) + ":" + std::to_string(column()) + ": " + what;
    return false;
  }
  // Skips JSON whitespace; only '\n' starts a new line, so "\r\n" endings count once.
  void space() {
    while (at_ < s_.size()) {
      const char c = s_[at_];
      if (c == '\n') {
        ++at_;
        ++line_;
        lineStart_ = at_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++at_;
      } else {
        break;
      }
    }
  }
  // compare() clips n at the end of the text, so a cut-off literal such as "tru" at the end
  // differs from "true" and fails instead of reading past the end.
  bool word(const char* w, Value& v, Value::Kind k) {
    const size_t n = std::strlen(w);
    if (s_.compare(at_, n, w) != 0) return fail("not a JSON value");
    at_ += n;
    v.kind = k;
    return true;
  }
  // The depth cap bounds the recursion through array and object on hostile nesting; position is
  // taken before dispatch so that errors inside cite the start of this value.
  bool value(Value& v, int depth) {
    if (depth > 64) return fail("values nested too deep");
    v.line = line_;
    v.column = column();
    if (at_ >= s_.size()) return fail("unexpected end of the file");
    const char c = s_[at_];
    if (c == '{') return object(v, depth);
    if (c == '[') return array(v, depth);
    if (c == '"') {
      v.kind = Value::String;
      return string(v.text);
    }
    if (c == 't') return word("true", v, Value::Bool);
    if (c == 'f') return word("false", v, Value::Bool);
    if (c == 'n') return word("null", v, Value::Null);
    if (c == '-' || (c >= '0' && c <= '9')) return number(v);
    return fail(std::string("unexpected character '") + c + "'");
  }
  // Reads an optional minus, a run of digits, an optional fraction and an optional exponent;
  // "-1.5e+3" passes each step and is kept as that text, while "1." and "1e" fail.
  bool number(Value& v) {
    const size_t start = at_;
    if (s_[at_] == '-') ++at_;
    auto digits = [&] {
      const size_t from = at_;
      while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
      return at_ > from;
    };
    if (!digits()) return fail("a number without digits");
    // The comma expression consumes the '.' first, then demands at least one digit after it.
    if (at_ < s_.size() && s_[at_] == '.' && (++at_, !digits())) return fail("bad number");
    if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
      ++at_;
      if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
      if (!digits()) return fail("bad number");
    }
    v.kind = Value::Number;
    v.text = s_.substr(start, at_ - start);
    return true;
  }
  // Encodes a code point as one to four UTF-8 bytes: U+00E9 gives 0xC0|(0xE9>>6)=0xC3 and
  // 0x80|(0xE9&0x3F)=0xA9.
  static void utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // Reads exactly four hex digits, most significant first; the length check comes first so the
  // loop never indexes past the end.
  bool hex4(uint32_t& cp) {
    if (s_.size() - at_ < 4) return fail("a \\u escape needs four hex digits");
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = s_[at_++];
      cp <<= 4;
      if (h >= '0' && h <= '9')
        cp |= static_cast<uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f')
        cp |= static_cast<uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F')
        cp |= static_cast<uint32_t>(h - 'A' + 10);
      else
        return fail("a \\u escape needs four hex digits");
    }
    return true;
  }
  // Bytes that are not UTF-8 are kept as they are: file names on Unix are bytes.
  bool string(std::string& out) {
    ++at_;
    for (;;) {
      if (at_ >= s_.size()) return fail("a string is not closed");
      const char c = s_[at_];
      if (c == '"') {
        ++at_;
        return true;
      }
      // Raw bytes below 0x20 must be escaped in JSON, so one inside a string is an error.
      if (static_cast<unsigned char>(c) < 0x20) return fail("a control character inside a string");
      if (c != '\\') {
        out += c;
        ++at_;
        continue;
      }
      // A backslash as the last byte of the text means the string never closes.
      if (++at_ >= s_.size()) return fail("a string is not closed");
      const char e = s_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t cp = 0;
          if (!hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00 && s_.compare(at_, 2, "\\u") == 0) {
            at_ += 2;
            uint32_t low = 0;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low >= 0xE000) return fail("a lone surrogate in a \\u escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xD800 && cp < 0xE000) {
            return fail("a lone surrogate in a \\u escape");
          }
          if (cp == 0) return fail("a NUL character inside a string");
          utf8(out, cp);
          break;
        }
        default:
          // Steps back so the reported column points at the escape letter.
          --at_;
          return fail(std::string("unknown escape '\\") + e + "'");
      }
    }
  }
  // An empty array is taken whole; after that every comma must be followed by a value, so "[1,]"
  // fails when ']' reaches value().
  bool array(Value& v, int depth) {
    v.kind = Value::Array;
    ++at_;
    space();
    if (at_ < s_.size() && s_[at_] == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      space();
      v.items.emplace_back();
      if (!value(v.items.back(), depth + 1)) return false;
      space();
      if (at_ >= s_.size()) return fail("unexpected end of the file: ']' missing");
      if (s_[at_] == ']') {
        ++at_;
        return true;
      }
      if (s_[at_] != ',') return fail("expected ',' or ']'");
      ++at_;
    }
  }
  // Member names are not checked for duplicates; both are kept, and member() finds the first.
  bool object(Value& v, int depth) {
    v.kind = Value::Object;
    ++at_;
    space();
    if (at_ < s_.size() && s_[at_] == '}') {
      ++at_;
      return true;
    }
    for (;;) {
      space();
      if (at_ >= s_.size() || s_[at_] != '"') return fail("expected a member name in quotes");
      std::string name;
      if (!string(name)) return false;
      space();
      if (at_ >= s_.size() || s_[at_] != ':') return fail("expected ':'");
      ++at_;
      space();
      v.names.push_back(std::move(name));
      v.items.emplace_back();
      if (!value(v.items.back(), depth + 1)) return false;
      space();
      if (at_ >= s_.size()) return fail("unexpected end of the file: '}' missing");
      if (s_[at_] == '}') {
        ++at_;
        return true;
      }
      if (s_[at_] != ',') return fail("expected ',' or '}'");
      ++at_;
    }
  }
};

// A linear search in member order; nullptr when the name is absent, the first match when it is
// repeated.
const Value* member(const Value& object, const char* name) {
  for (size_t i = 0; i < object.names.size(); ++i)
    if (object.names[i] == name) return &object.items[i];
  return nullptr;
}

// Builds the "path:line:column: " prefix for messages about one value.
std::string where(const std::string& path, const Value& v) {
  return path + ":" + std::to_string(v.line) + ":" + std::to_string(v.column) + ": ";
}

// The path with "." and ".." parts and doubled slashes taken out (lexically).
std::string normalize(const std::string& path) {
  // The result always starts with "/" even for relative input, and ".." at the top is dropped:
  // "a/../../b" pushes a, pops it, ignores the second "..", and gives "/b"; links are not looked
  // at.
  std::vector<std::string> parts;
  std::stringstream in(path);
  std::string part;
  while (std::getline(in, part, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

bool endsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Suffixes are matched case-sensitively, so ".C" or ".H" are not recognised.
bool isSource(const std::string& name) {
  return endsWith(name, ".c") || endsWith(name, ".cc") || endsWith(name, ".cpp") ||
         endsWith(name, ".cxx");
}

bool isHeader(const std::string& name) {
  return endsWith(name, ".h") || endsWith(name, ".hh") || endsWith(name, ".hpp") ||
         endsWith(name, ".hxx");
}

// Walks a tree depth first, collecting source files and the folders that directly hold headers;
// problems refers to the caller's list, and reports accumulate there.
struct Walker {
  std::vector<std::string> sources, headerDirs;
  std::vector<std::string>& problems;
  // A stack, pushed before a folder's children and popped after them, so it holds exactly the
  // current chain of folders.
  std::vector<std::pair<dev_t, ino_t>> onTheWay;  // the folders from the root down to here
  // Every folder already entered, by device and inode, so a folder reached through two links is
  // walked once.
  std::set<std::pair<dev_t, ino_t>> seen;

  // stat follows symbolic links, so a folder's identity is that of its target.
  void folder(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      problems.push_back(path + ": " + std::strerror(errno));
      return;
    }
    const auto id = std::make_pair(st.st_dev, st.st_ino);
    // Checked before seen, because a folder on the current chain is also in seen; this order
    // reports the loop instead of skipping it silently.
    if (std::find(onTheWay.begin(), onTheWay.end(), id) != onTheWay.end()) {
      problems.push_back(path + ": symbolic link loop (leads back to a folder above it)");
      return;
    }
    if (!seen.insert(id).second) return;  // a second way into a folder already walked
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
      problems.push_back(path + ": cannot read the folder: " + std::strerror(errno));
      return;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      // Hidden entries, and with them "." and "..", are never walked.
      if (name.empty() || name[0] == '.') continue;
      names.push_back(name);
    }
    ::closedir(dir);
    // Sorting makes the order of sources and headerDirs independent of the order readdir returns.
    std::sort(names.begin(), names.end());
    onTheWay.push_back(id);
    bool headers = false;
    for (const auto& name : names) {
      const std::string child = path == "/" ? "/" + name : path + "/" + name;
      struct stat cs {};
      // An entry that stat cannot follow is reported only when it is a symbolic link (a dangling
      // or looping one); other failures are skipped without a report.
      if (::stat(child.c_str(), &cs) != 0) {
        struct stat ls {};
        if (::lstat(child.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode)) {
          problems.push_back(child + ": " + std::strerror(errno) +
                             (errno == ELOOP ? " (symbolic link loop)" : ""));
        }
        continue;
      }
      if (S_ISDIR(cs.st_mode)) {
        folder(child);
      } else if (S_ISREG(cs.st_mode)) {
        if (isSource(name)) sources.push_back(child);
        if (isHeader(name)) headers = true;
      }
    }
    onTheWay.pop_back();
    // Folders are added after their children, in post-order; walk() sorts them afterwards.
    if (headers) headerDirs.push_back(path);
  }
};
}  // namespace

namespace compDB {
bool splitCommand(const std::string& command, std::vector<std::string>& words) {
  std::string word;
  bool inWord = false;
  for (size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else if (c == '\\') {
      inWord = true;
      if (++i < command.size() && command[i] != '\n') word += command[i];
    } else if (c == '\'') {
      inWord = true;
      const size_t end = command.find('\'', i + 1);
      if (end == std::string::npos) return false;
      word.append(command, i + 1, end - i - 1);
      i = end;
    } else if (c == '"') {
      inWord = true;
      for (++i;; ++i) {
        if (i >= command.size()) return false;
        if (command[i] == '"') break;
        if (command[i] == '\\' && i + 1 < command.size() &&
            std::strchr("\"\\$`\n", command[i + 1]) != nullptr) {
          if (command[++i] != '\n') word += command[i];
        } else {
          word += command[i];
        }
      }
    } else {
      inWord = true;
      word += c;
    }
  }
  if (inWord) words.push_back(word);
  return true;
}

// Turns a compiler command into parser arguments: it drops the compiler (and a launcher before
// it), output and dependency-file options, warning options and the source file itself, then adds
// -w and makes path options absolute. file must not be empty, as read() guarantees.
std::vector<std::string> parserArgs(const std::vector<std::string>& words, const std::string& file,
                                    const std::string& directory) {
  const std::string absolute = normalize(file[0] == '/' ? file : directory + "/" + file);
  std::vector<std::string> out;
  // Options followed by a value that only concern the compiler's outputs.
  static const char* const withValue[] = {"-o", "-MF", "-MT", "-MQ"};
  static const char* const alone[] = {"-c", "-M", "-MM", "-MD", "-MMD", "-MP", "-MG"};
  // A compiler launcher (ccache gcc ...) goes with the compiler.
  size_t first = 1;
  // With a launcher first, words[1] is the real compiler, so copying starts at index 2.
  for (const char* launcher : {"ccache", "sccache", "distcc", "icecc"})
    if (!words.empty() && words.size() > 1 &&
        (words[0] == launcher || endsWith(words[0], (std::string("/") + launcher).c_str())))
      first = 2;
  for (size_t i = first; i < words.size(); ++i) {
    const std::string& w = words[i];
    // The joined form "-ofile"; a bare "-o" is handled by withValue.
    bool drop = w.size() > 2 && w.compare(0, 2, "-o") == 0;  // -ofile
    for (const char* o : withValue)
      if (w == o) {
        // Skips the option's value too; a trailing "-o" moves i past the end and ends the loop.
        ++i;
        drop = true;
      }
    for (const char* o : alone) drop = drop || w == o;
    // Warning options are the compiler's business: another compiler may not know them, and
    // -Werror would turn the parser's warnings into errors.
    if (w.size() > 2 && w[0] == '-' && w[1] == 'W' && w.compare(0, 4, "-Wl,") != 0 &&
        w.compare(0, 4, "-Wp,") != 0 && w.compare(0, 4, "-Wa,") != 0)
      drop = true;
    // Any word not starting with '-' that names the same file once normalized is dropped: with
    // directory /p and file src/a.c, "./src/a.c" becomes /p/src/a.c and matches.
    if (!drop && !w.empty() && w[0] != '-' &&
        normalize(w[0] == '/' ? w : directory + "/" + w) == absolute)
      drop = true;
    if (!drop) out.push_back(w);
  }
  // Relative paths in options are relative to the directory the command ran in; the parser
  // must not change the working directory (that is one for every thread), so they are made
  // absolute here.
  static const char* const withPath[] = {
      "-I",       "-iquote",   "-isystem",   "-idirafter", "-include",
      "-imacros", "-isysroot", "--sysroot=", "-iprefix",   "-F"};
  auto absolutePath = [&](const std::string& p) {
    return p.empty() || p[0] == '/' ? p : normalize(directory + "/" + p);
  };
  // Added after filtering, so it survives; it is not in withPath and the loop below leaves it
  // alone.
  out.push_back("-w");
  // A separate value ("-I inc") is rewritten in the next word, which is then skipped; a joined
  // value ("-Iinc" in /b) becomes "-I/b/inc". Options ending in '=' are only taken in the joined
  // form.
  for (size_t i = 0; i < out.size(); ++i)
    for (const char* o : withPath) {
      const size_t n = std::strlen(o);
      if (out[i] == o && o[n - 1] != '=' && i + 1 < out.size()) {
        out[i + 1] = absolutePath(out[i + 1]);
        ++i;
        break;
      }
      // The size test leaves a bare option with no following word untouched.
      if (out[i].size() > n && out[i].compare(0, n, o) == 0) {
        out[i] = o + absolutePath(out[i].substr(n));
        break;
      }
    }
  return out;
}

// All or nothing: entries are checked and staged in found, and jobs is only appended to once every
// entry is valid; the first fault sets error and returns false.
bool read(const std::string& path, std::vector<extract::Job>& jobs, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the file: " + std::strerror(errno);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // bad() catches a read failure during rdbuf(); reaching end of file is not an error here.
  if (in.bad()) {
    error = path + ": cannot read the file";
    return false;
  }
  const std::string s = text.str();
  Json json(s);
  Value doc;
  if (!json.document(doc)) {
    error = path + ":" + json.error + " (not valid JSON)";
    return false;
  }
  if (doc.kind != Value::Array) {
    error = where(path, doc) + "a compilation database is a JSON array of entries, not " +
            kindName(doc.kind);
    return false;
  }
  std::vector<extract::Job> found;
  for (const Value& e : doc.items) {
    if (e.kind != Value::Object) {
      error = where(path, e) + "an entry is " + kindName(e.kind) + ", not an object";
      return false;
    }
    const Value* dir = member(e, "directory");
    const Value* file = member(e, "file");
    const Value* args = member(e, "arguments");
    const Value* command = member(e, "command");
    if (dir == nullptr || dir->kind != Value::String) {
      error = where(path, e) + "the entry has no \"directory\" string";
      return false;
    }
    // The directory must be absolute, since relative file names and option paths are resolved
    // against it.
    if (dir->text.empty() || dir->text[0] != '/') {
      error = where(path, *dir) + "\"directory\" is not an absolute path: \"" + dir->text + "\"";
      return false;
    }
    if (file == nullptr || file->kind != Value::String || file->text.empty()) {
      error = where(path, e) + "the entry has no \"file\" string";
      return false;
    }
    std::vector<std::string> words;
    // When an entry has both, "arguments" wins; a "command" that is not a string counts as
    // missing.
    if (args != nullptr) {
      if (args->kind != Value::Array || args->items.empty()) {
        error = where(path, *args) + "\"arguments\" is not a non-empty array of strings";
        return false;
      }
      for (const Value& a : args->items) {
        if (a.kind != Value::String) {
          error = where(path, a) + "\"arguments\" holds " + kindName(a.kind) + ", not a string";
          return false;
        }
        words.push_back(a.text);
      }
    } else if (command != nullptr && command->kind == Value::String) {
      if (!splitCommand(command->text, words)) {
        error = where(path, *command) + "\"command\" has a quote that is not closed";
        return false;
      }
      if (words.empty()) {
        error = where(path, *command) + "\"command\" is empty";
        return false;
      }
    } else {
      error = where(path, e) + "the entry has neither \"arguments\" nor a \"command\" string";
      return false;
    }
    extract::Job job;
    job.directory = normalize(dir->text);
    job.file = normalize(file->text[0] == '/' ? file->text : dir->text + "/" + file->text);
    // parserArgs gets the raw file and directory texts and resolves them itself.
    job.args = parserArgs(words, file->text, dir->text);
    found.push_back(std::move(job));
  }
  for (auto& j : found) jobs.push_back(std::move(j));
  return true;
}

// Builds one job per source file found under root, all sharing one -I list: root first unless it
// holds headers itself, then each folder with headers in sorted order. With headers in /r/inc and
// /r/src, /r/src/a.c gets -I/r, -I/r/inc, -I/r/src and directory /r/src.
void walk(const std::string& root, std::vector<extract::Job>& jobs,
          std::vector<std::string>& problems) {
  Walker w{{}, {}, problems, {}, {}};
  w.folder(root);
  std::sort(w.headerDirs.begin(), w.headerDirs.end());
  std::vector<std::string> includes;
  for (const auto& d : w.headerDirs) includes.push_back("-I" + d);
  // Compared as strings, so root must be spelled the way the walk spells its folders.
  if (std::find(w.headerDirs.begin(), w.headerDirs.end(), root) == w.headerDirs.end())
    includes.insert(includes.begin(), "-I" + root);
  for (const auto& s : w.sources) {
    extract::Job job;
    job.file = s;
    // A file directly under "/" gives an empty prefix, which is turned back into "/".
    job.directory = s.substr(0, s.rfind('/'));
    if (job.directory.empty()) job.directory = "/";
    job.args = includes;
    jobs.push_back(std::move(job));
  }
}
}  // namespace compDB
