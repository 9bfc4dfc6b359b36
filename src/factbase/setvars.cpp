// factbase/setvars.cpp: set variables, the print form of sets, set files and the set dump.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>

#include "factbase/globals.h"
#include "factbase/quoting.h"
#include "factbase/safefile.h"
#include "factbase/sets.h"

namespace {
// The slots for set variables are reserved 50 at a time.
const int32_t slotStep = 50;

// A variable owns its handle: reassigning or deleting the variable frees the handle.
struct SetVar {
  std::string name;
  SetHandle handle;
};

struct {
  std::vector<SetVar> setVars;  // positions 1 .. setVarsSize are setVars[0 .. size - 1]
  // capacity counts reserved slots apart from the vector's own bookkeeping. The dump reports it as
  // upper(setVars).
  int32_t capacity = slotStep;
} state;

// A name shorter than the prefix yields a shorter substring and so never matches.
bool isTemp(std::string_view name) { return name.substr(0, Globals::lenTempPrefix) == "tmp#"; }

bool isSpace(int c) {
  // A fixed list of six characters, so the result does not depend on the locale.
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// One token of a set file: a double-quoted string with escapes, or a run of non-blanks.
std::string readToken(std::istream& in) {
  std::string tok;
  int c = in.get();
  if (c == '"') {
    while ((c = in.get()) != EOF && c != '"') {
      if (c == '\\') {
        const int d = in.get();
        if (d == EOF) break;
        switch (d) {
          case 'n':
            c = '\n';
            break;
          case 't':
            c = '\t';
            break;
          case 'f':
            c = '\f';
            break;
          case 'r':
            c = '\r';
            break;
          case 'e':
            c = 27;
            break;
          case 'b':
            c = 8;
            break;
          case 'd':
            c = 127;
            break;  // the writer's escape for delete
          case '0':
            c = 0;
            break;
          default:
            c = d;
            break;  // double quote, apostrophe, backslash, caret, and the rest
        }
      }
      // A caret stands for itself: the writer leaves it bare, so reading "^x" as a control
      // code would change every name holding a caret on its way back from a set file.
      tok.push_back(static_cast<char>(c));
    }
  } else {
    // The blank that ends a bare token is consumed with it.
    while (c != EOF && !isSpace(c)) {
      tok.push_back(static_cast<char>(c));
      c = in.get();
    }
  }
  // A name ends at its first zero byte and holds at most 255 characters.
  const size_t zero = tok.find('\0');
  // An escaped zero ("\0") cuts the name there. Longer names are then cut to
  // nameTab::maxNameLength.
  if (zero != std::string::npos) tok.resize(zero);
  if (tok.size() > nameTab::maxNameLength) tok.resize(nameTab::maxNameLength);
  return tok;
}

void dumpOneSet(SetHandle h) {
  std::cout << "    Set " << h;
  if (!sets::inUse(h)) {
    std::cout << " is not in use\n";
    return;
  }
  if (sets::count(h) == 0) {
    std::cout << " empty\n";
    return;
  }
  std::cout << " #=" << sets::count(h) << " ";
  int32_t k = 0;
  // Each element prints as position:name=number@cell, in list order.
  for (int32_t c = sets::firstLoc(h); c != 0; c = sets::nextLoc(c)) {
    const NameNum e = sets::element(c);
    std::cout << ++k << ":" << nameTab::numName(e) << "=" << e << "@" << c << " ";
  }
  std::cout << "\n";
}
}  // namespace

namespace sets {
void makeSetVar(std::string_view name, SetHandle h) {
  // There is no duplicate-name check here; assignSetVar is the path that looks a name up first.
  // Running out of memory while reserving stops the program.
  if (static_cast<int32_t>(state.setVars.size()) == state.capacity) {
    const int32_t old = state.capacity;
    try {
      state.setVars.reserve(static_cast<size_t>(old) + slotStep);
    } catch (const std::bad_alloc&) {
      std::cerr << "***Error: Kalc cannot increment slots for set variables from " << old << " to "
                << old + slotStep << "\n";
      Globals::stop(255);
    }
    state.capacity = old + slotStep;
  }
  state.setVars.push_back(SetVar{std::string(name), h});
}

int32_t findSetVar(std::string_view name) {
  // A linear search returning a 1-based position, or 0 when absent.
  for (size_t i = 0; i < state.setVars.size(); ++i)
    if (state.setVars[i].name == name) return static_cast<int32_t>(i) + 1;
  return 0;
}

bool isSetVar(std::string_view name) { return findSetVar(name) > 0; }
// The name must exist; position 0 would index before the first slot.
SetHandle findSetValue(std::string_view name) { return state.setVars[findSetVar(name) - 1].handle; }

void assignExistingSetVar(std::string_view name, SetHandle h) {
  // The old handle is freed before the variable takes h.
  SetVar& v = state.setVars[findSetVar(name) - 1];
  freeSet(v.handle);
  v.handle = h;
}

void assignSetVar(std::string_view name, SetHandle h) {
  if (isSetVar(name))
    assignExistingSetVar(name, h);
  else
    makeSetVar(name, h);
}

void deleteSetVar(std::string_view name) {
  const int32_t pos = findSetVar(name);
  // An unknown name does nothing. erase moves every later variable down one position, so positions
  // are only stable while no variable is deleted.
  if (pos == 0) return;
  freeSet(state.setVars[pos - 1].handle);
  state.setVars.erase(state.setVars.begin() + (pos - 1));
}

void clearSetVar(std::string_view name) {
  if (!isSetVar(name)) {
    std::cerr << "***Error: Attempt to clear set which isn't a set: " << name << "\n";
    return;
  }
  // The variable is removed and its handle freed, not just emptied.
  deleteSetVar(name);
}

void clearSetVars() {
  for (const SetVar& v : state.setVars) freeSet(v.handle);
  // Swapping with an empty vector releases the storage, and the slot count returns to 50.
  std::vector<SetVar>().swap(state.setVars);
  state.capacity = slotStep;
}

int32_t setVarsSize() { return static_cast<int32_t>(state.setVars.size()); }
const std::string& setVarName(int32_t position) { return state.setVars[position - 1].name; }
SetHandle setVarHandle(int32_t position) { return state.setVars[position - 1].handle; }

SetHandle setnames() {
  const SetHandle h = newEmptySet();
  for (const SetVar& v : state.setVars)
    if (!isTemp(v.name)) insertIntoSet(h, nameTab::nameNum(v.name));
  return h;
}

void freeUnusedSets(SetHandle keep) {
  const int32_t cap = handleCapacity();
  // held marks every handle a variable or keep owns, so the cost is capacity plus the number of
  // variables.
  std::vector<char> held(static_cast<size_t>(cap) + 1, 0);
  if (keep >= 1 && keep <= cap) held[keep] = 1;
  for (const SetVar& v : state.setVars) held[v.handle] = 1;
  for (SetHandle h = 1; h <= cap; ++h)
    if (!held[h] && inUse(h)) freeSet(h);
}

std::string quotedForm(std::string_view name) {
  // Quoting happens when the name is empty or any character needs it.
  bool quote = name.empty();
  for (unsigned char c : name)
    if (quoting::needsQuote(c)) {
      quote = true;
      break;
    }
  if (!quote) return std::string(name);
  std::string s(name);
  // A string over 253 characters loses its last two. Escapes that would lengthen a string already
  // at 253 or more drop that character instead. The text between the quotes thus stays within 253
  // characters, 255 with the quotes.
  if (s.size() > 253) {
    std::cerr << "***Error: chopping too long string: '" << s.substr(0, 20) << " ... '\n";
    s.resize(s.size() - 2);
  }
  for (size_t i = 0; i < s.size();) {
    const char letter = quoting::escapeLetter(static_cast<unsigned char>(s[i]));
    // A zero escape letter means the character is written as it is.
    if (letter == 0) {
      ++i;
      continue;
    }
    if (s.size() >= 253) {
      const size_t from = i >= 10 ? i - 10 : 0;
      std::cerr << "***Error: Deleting escape char in too long string: ' ... "
                << s.substr(from, i + 11 - from) << " ... '\n";
      // i stays put because the next character has moved into position i.
      s.erase(i, 1);
      continue;
    }
    s[i] = '\\';
    s.insert(i + 1, 1, letter);
    i += 2;
  }
  return "\"" + s + "\"";
}

void putSet(std::ostream& out, SetHandle s) {
  for (int32_t c = firstLoc(s); c != 0; c = nextLoc(c))
    out << quotedForm(nameTab::numName(element(c))) << "\n";
}

void getSet(std::istream& in, SetHandle s) {
  // Names interned while reading lie above the cleared range, but each of them is marked here.
  auto& marks = Globals::nameTemp1();
  // Marks are cleared only for the names that exist now.
  std::fill(marks.begin() + 1, marks.begin() + 1 + nameTab::nameCount(), 0);
  for (;;) {
    int c = in.peek();
    // Blanks are skipped by peeking, so readToken starts on the token's first character. End of
    // input after blanks ends the loop.
    while (c != EOF && isSpace(c)) {
      in.get();
      c = in.peek();
    }
    if (c == EOF) break;
    const NameNum e = nameTab::nameNum(readToken(in));
    // A name read twice is marked once, so the file's duplicates collapse. s is replaced, listed
    // in increasing name-number order.
    marks[e] = 1;
  }
  array2list(marks, nameTab::nameCount(), s);
}

void setToFile(const std::string& file, SetHandle s) {
  safeFile::Output out;
  if (!safeFile::open(file, out)) {
    // errno is saved before any stream output can change it.
    const int why = errno;
    std::cerr << "***Error: Cannot open file '" << file << "' to output set\n"
              << safeFile::reasonLine(why);
    return;
  }
  // The whole text is built in memory and written in one call. finish gets write's result, so a
  // failed write keeps the old file.
  std::ostringstream text;
  putSet(text, s);
  const std::string& bytes = text.str();
  if (!safeFile::finish(out, safeFile::write(out, bytes.data(), bytes.size())))
    std::cerr << "***Error: Cannot write file '" << file << "' to output set\n";
}

void fileToSet(const std::string& file, SetHandle s) {
  std::error_code error;
  std::ifstream in;
  // A directory opens like a file but reads as nothing: report it instead of an empty set.
  int why = EISDIR;
  // errno is cleared so that why reflects only this open. is_directory with an error code does not
  // throw; on failure it returns false and the open is tried.
  if (!std::filesystem::is_directory(file, error)) {
    errno = 0;
    in.open(file, std::ios::binary);
    why = errno;
  }
  // s is left unchanged when the file cannot be opened.
  if (!in.is_open()) {
    std::cerr << "***Error: Cannot open file '" << file << "' to input set\n"
              << safeFile::reasonLine(why);
    return;
  }
  getSet(in, s);
}

void dumpSets() {
  std::cout << "KALC DUMP SETS setVarsSize=" << setVarsSize()
            << " upper(setVars)=" << state.capacity << " noSetsInUse=" << noSetsInUse()
            << " upper(first)=" << handleCapacity() << "\n";
  if (!state.setVars.empty()) {
    std::cout << "  SET VARIABLES\n";
    for (int32_t p = 1; p <= setVarsSize(); ++p) {
      std::cout << "  Set var " << p << " " << setVarName(p) << " set#=" << setVarHandle(p) << "\n";
      dumpOneSet(setVarHandle(p));
    }
  } else {
    std::cout << "    There are no set variables\n";
  }
  if (noSetsInUse() > 0) {
    std::cout << "  SET VALUES\n";
    int32_t found = 0;
    // Counting the handles in use and comparing with noSetsInUse checks that handle bookkeeping is
    // consistent.
    for (SetHandle h = 1; h <= handleCapacity(); ++h)
      if (inUse(h)) {
        ++found;
        dumpOneSet(h);
      }
    if (found != noSetsInUse())
      std::cout << "ERROR: Counted " << found << " sets, but noSetsInUse=" << noSetsInUse() << "\n";
  } else {
    std::cout << "    There are not sets\n";
  }
}
}  // namespace sets
