// factfiles/taparse.cpp: the RSF and TA readers.
#include "factfiles/taparse.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "factbase/globals.h"
#include "factbase/predef.h"
#include "factbase/prefixes.h"
#include "factfiles/tascan.h"

namespace {
// Stores the tuples read before a fatal error. Storing may fail in turn (the names of the group
// need memory too); the first failure is the one that ends the run.
template <class Store>
void keepCompleted(Store store) {
  try {
    store();
  } catch (const Globals::FatalError&) {
  }
}

// Reads triples from the current token on until atEnd(kind) holds for the current token, and
// returns how many parts of a triple were read when it did (0 at a triple's boundary). Each
// complete triple goes to complete(parts) after the scan that follows its third part, as when
// the tokens are taken one by one. With inRuns (deferred naming), plain runs of words are
// scanned many at a time; a run ends at the latest after the scan that completes the
// within(first part)-th triple from here, so that the caller can store or name things at the
// same point as one by one, and no kind of a run outlives the naming that follows.
template <class AtEnd, class Within, class Complete>
int32_t readTriples(bool inRuns, AtEnd atEnd, Within within, Complete complete) {
  constexpr int32_t runSize = 3 * 64;
  NameNum run[runSize];
  NameNum part[3];
  int32_t have = 0;
  for (;;) {
    const NameNum kind = TAScan::token().kind;
    if (atEnd(kind)) return have;
    part[have++] = kind;
    int32_t scans = 0;
    // The n-th triple from here is complete after scan 3 * n + 1 - have.
    if (inRuns) scans = TAScan::scanPlain(run, std::min(runSize, 3 * within(part[0]) + 1 - have));
    if (scans == 0) {
      TAScan::Scan();
      scans = 1;
    }
    // The tokens made current on the way, all but the last, take their places.
    for (int32_t i = 0; i < scans; ++i) {
      if (have == 3) {
        complete(part);
        have = 0;
      }
      if (i + 1 < scans) part[have++] = run[i];
    }
  }
}

// Tuples whose kinds may still be provisional (deferred naming), stored a group at a time: the
// names of a group are made together, in the order of the file, then its tuples go to insert.
class TripleGroup {
 public:
  static constexpr int32_t size = 4096;
  explicit TripleGroup(TAParse::InsertProc insert) : insert_(insert) {}
  int32_t room() const { return size - count_; }
  // Whether store is under way: a fault there is not followed by a second try.
  bool storing() const { return storing_; }
  // Adds a tuple, and stores the group when that fills it.
  void add(NameNum relation, NameNum source, NameNum target) {
    triples_[static_cast<size_t>(count_++)] = {relation, source, target};
    if (count_ == size) store();
  }
  void store() {
    storing_ = true;
    TAScan::resolveNames();
    const int32_t n = count_;
    count_ = 0;
    for (int32_t i = 0; i < n; ++i) {
      const Triple& t = triples_[static_cast<size_t>(i)];
      insert_(TAScan::resolvedName(t.source), TAScan::resolvedName(t.relation),
              TAScan::resolvedName(t.target));
    }
    TAScan::dropNames();
    storing_ = false;
  }

 private:
  struct Triple {
    NameNum relation, source, target;
  };
  TAParse::InsertProc insert_;
  std::vector<Triple> triples_ = std::vector<Triple>(size);
  int32_t count_ = 0;
  bool storing_ = false;
};
}  // namespace

namespace TAParse {
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  TAScan::init();
}

bool ParseRSF(const std::string& fileName, InsertProc insert) {
  init();
  TAScan::Reset();
  const TAScan::ScanGuard closing;
  if (!TAScan::Open(fileName)) return false;
  // Tuples are collected in groups whose names are made together (deferred naming), in the
  // order of the file, as if each token were named when scanned. With verbal on, names and
  // tuples are made one at a time instead, so the growth reports keep the order of the file.
  TAScan::setDeferredNaming(!Globals::verbal());
  TripleGroup group(insert);
  const NameNum eof = Predef::taEOF;
  try {
    TAScan::RawScan();
    TAScan::Scan();
    const int32_t have = readTriples(
        !Globals::verbal(), [&](NameNum kind) { return kind == eof; },
        [&](NameNum) { return group.room(); },
        [&](const NameNum* part) { group.add(part[0], part[1], part[2]); });
    if (have > 0) {
      group.store();
      TAScan::errorAt() << (have == 1 ? "]: EOF unexpected\n" : "]: Header or EOF unexpected\n");
    }
    group.store();
  } catch (const Globals::FatalError&) {
    // The tuples completed before the fault stay, as they would one by one; when storing them
    // was what failed (no memory for names or tuples), it is not tried again.
    if (!group.storing()) keepCompleted([&] { group.store(); });
    throw;
  }
  return true;
}
}  // namespace TAParse

namespace {
using Predef::taEOF;
constexpr size_t upperString = 255;  // the longest name

NameNum current() { return TAScan::token().kind; }
NameNum lookAhead() { return TAScan::nextToken().kind; }
bool sectionEnd(NameNum k) { return k == taEOF || k == Predef::taSCHEME || k == Predef::taFACT; }
std::string textOf(NameNum k) { return std::string(nameTab::numName(k)); }

// "***ERROR TA Syntax [<F>:<L>]: <what>'<token> <look-ahead> ... '" at the current token's own
// position (the scanner may already stand on a later line).
void syntaxError(std::string_view what) {
  const TAScan::Token& t = TAScan::token();
  std::cerr << "***ERROR TA Syntax [" << nameTab::numName(t.file) << ":" << t.line << "]: " << what
            << "'" << nameTab::numName(t.kind) << " " << nameTab::numName(lookAhead())
            << " ... '\n";
}

// A group or list text that never grows past 255 characters: a piece that does not fit is
// reported and overwrites the end of the text, so the text ends with the latest piece (and, at
// the last, with its closing bracket).
void appendGuarded(std::string& text, std::string_view piece) {
  if (text.size() + piece.size() <= upperString) {
    text += piece;
    return;
  }
  syntaxError("Can't handle long list: " + text.substr(0, 20) + " ...");
  if (piece.size() >= text.size()) {
    text.assign(piece.substr(piece.size() - text.size()));
  } else {
    text.replace(text.size() - piece.size(), piece.size(), piece);
  }
}

NameNum scheme(std::string_view text) {
  return Prefixes::prefixedName(Prefixes::schemePrefix, text);
}
NameNum scheme(NameNum n) { return scheme(textOf(n)); }

struct Reader {
  TAParse::InsertProc insert;

  // ---- Tuple sections. Fact tuples are the bulk of most files: they are named in groups
  // (deferred naming, as the RSF reader does) and stored when the group is full or the section
  // ends. A "$INSTANCE" tuple names what is pending at once, to build its target's prefix.
  TripleGroup group{insert};

  // Takes a tuple element; false (after the message) when a header or the end stands there.
  static bool element(NameNum& into, bool last) {
    into = current();
    if (!last) {
      TAScan::Scan();
      if (sectionEnd(current())) {
        TAScan::errorAt() << "]: Header or EOF unexpected\n";
        return false;
      }
    }
    return true;
  }

  void factTuples() {
    const bool deferred = !Globals::verbal();
    TAScan::setDeferredNaming(deferred);
    // A "$INSTANCE" tuple (never inside a run: the word is named at once) ends its run, so that
    // its target's prefixed name is made at the same point as when the tokens come one by one.
    const int32_t have = readTriples(
        deferred, sectionEnd,
        [&](NameNum first) { return first == Predef::taINSTANCE ? 1 : group.room(); },
        [&](const NameNum* part) {
          NameNum target = part[2];
          if (part[0] == Predef::taINSTANCE) {
            TAScan::resolveNames();
            target = scheme(TAScan::resolvedName(target));
          }
          group.add(part[0], part[1], target);
        });
    if (have > 0) TAScan::errorAt() << "]: Header or EOF unexpected\n";
    group.store();
    TAScan::setDeferredNaming(false);
  }

  void schemeTuples() {
    while (!sectionEnd(current())) {
      NameNum r, a, b;
      if (!element(r, false) || !element(a, false)) return;
      element(b, true);
      TAScan::Scan();
      const NameNum source = scheme(a);
      const NameNum relation = r == Predef::taINHERIT ? r : scheme(r);
      insert(source, relation, scheme(b));
    }
  }

  // ---- Attribute sections.

  // After an entity that no "{" follows: the block is skipped through its "}" (or up to a
  // header or the end), so that its attributes do not turn into tuples of another kind.
  static void skipBlock() {
    syntaxError("Missing '{' after entity ");
    while (!sectionEnd(current()) && current() != Predef::taRightBrace) TAScan::Scan();
    if (current() == Predef::taRightBrace) TAScan::Scan();
  }

  // "( R )" in a scheme attribute section: the relation entity "[?R?]".
  static std::string relationGroup() {
    TAScan::Scan();
    if (current() == taEOF) syntaxError("Unexpected EOF");
    std::string text = Prefixes::prefixRelEntity;
    appendGuarded(text, textOf(current()));
    TAScan::Scan();
    if (current() != Predef::taRightParen) syntaxError("Missing ')' in ");
    TAScan::Scan();
    appendGuarded(text, Prefixes::suffixRelEntity);
    return text;
  }

  // "( R a b )" in a fact attribute section: the edge entity "[_R,_a,_b_]".
  static std::string edgeGroup() {
    TAScan::Scan();
    std::string text = Prefixes::edgePrefix;
    int32_t parts = 0;
    for (;;) {
      if (current() == Predef::taRightParen) {
        TAScan::Scan();
        break;
      }
      if (current() == taEOF) {
        syntaxError("Unexpected EOF");
        break;
      }
      if (parts == 3) {
        syntaxError("Ill-formed triple");
        break;
      }
      if (parts > 0) appendGuarded(text, Prefixes::edgeSeparator);
      appendGuarded(text, textOf(current()));
      ++parts;
      TAScan::Scan();
    }
    if (parts < 3) syntaxError("Malformed edge");
    appendGuarded(text, Prefixes::edgeSuffix);
    return text;
  }

  // A value list, "(" current: "$LIST_<n>", n the name number of "[_u1,_u2,_..._]".
  static NameNum valueList() {
    TAScan::Scan();
    std::string text = Prefixes::edgePrefix;
    for (bool first = true;; first = false) {
      if (current() == taEOF) {
        syntaxError("Unexpected EOF");
        appendGuarded(text, textOf(current()));
        break;
      }
      if (current() == Predef::taRightParen) {
        TAScan::Scan();
        break;
      }
      if (!first) appendGuarded(text, Prefixes::edgeSeparator);
      const NameNum member = current();
      TAScan::Scan();
      appendGuarded(text, textOf(member));
    }
    appendGuarded(text, Prefixes::edgeSuffix);
    const NameNum list = nameTab::nameNum(text);
    return nameTab::nameNum(Prefixes::listPrefix + std::to_string(list));
  }

  // Scheme and fact attributes share their shape; they differ in the entity group, the
  // prefixes and whether a value is required.
  void attributes(bool isScheme) {
    while (!sectionEnd(current())) {
      std::string entity;
      if (current() == Predef::taLeftParen) {
        entity = isScheme ? relationGroup() : edgeGroup();
        if (current() != Predef::taLeftBrace) {
          skipBlock();
          continue;
        }
      } else {
        if (lookAhead() != Predef::taLeftBrace) return;  // the main loop reports the token
        entity = textOf(current());
        TAScan::Scan();
      }
      const NameNum owner = isScheme ? scheme(entity) : nameTab::nameNum(entity);
      TAScan::Scan();  // past "{"
      for (;;) {
        if (current() == Predef::taRightBrace) {
          TAScan::Scan();
          break;
        }
        if (sectionEnd(current())) {
          TAScan::errorAt() << "]: EOF or header unexpected\n";
          return;
        }
        const NameNum name = current();
        TAScan::Scan();
        NameNum value = Predef::taNoAttribute;
        if (current() == Predef::taEquals || !isScheme) {
          // A missing "=" is taken as if it stood there: the token found is passed over, unless
          // it is a header, which would take the next section with it.
          if (current() != Predef::taEquals)
            TAScan::errorAt() << "]: Expected '=' but found '" << nameTab::numName(current())
                              << "'\n";
          if (!sectionEnd(current())) TAScan::Scan();
          if (sectionEnd(current())) {
            TAScan::errorAt() << "]: EOF or header unexpected\n";
            return;
          }
          if (current() == Predef::taLeftParen) {
            value = valueList();
          } else {
            value = current();
            TAScan::Scan();
          }
        }
        if (isScheme) {
          const NameNum attribute =
              Prefixes::prefixedName(Prefixes::schemeAttributePrefix, textOf(name));
          insert(owner, attribute, scheme(value));
        } else {
          insert(owner, Prefixes::prefixedName(Prefixes::attributePrefix, textOf(name)), value);
        }
      }
    }
  }

  // After SCHEME or FACT: TUPLE or ATTRIBUTE and the colon. False when neither word follows.
  bool header(bool isScheme) {
    TAScan::Scan();
    const NameNum part = current();
    if (part != Predef::taTUPLE && part != Predef::taATTRIBUTE) {
      TAScan::errorAt() << "]: In " << (isScheme ? "SCHEME" : "FACT")
                        << " header, missing TUPLE or ATTRIBUTE\n";
      return false;
    }
    TAScan::Scan();
    if (current() == Predef::taCOLON)
      TAScan::Scan();
    else
      TAScan::errorAt() << "]: In " << (isScheme ? "SCHEMA" : "FACT") << " header, missing ':'\n";
    if (part == Predef::taTUPLE) {
      if (isScheme)
        schemeTuples();
      else
        factTuples();
    } else {
      attributes(isScheme);
    }
    return true;
  }

  bool run() {
    TAScan::RawScan();
    TAScan::Scan();
    for (;;) {
      const NameNum k = current();
      if (k == taEOF) return true;
      if (k == Predef::taSCHEME || k == Predef::taFACT) {
        if (!header(k == Predef::taSCHEME)) return false;
      } else {
        TAScan::errorAt() << "]: Missing header for SCHEME or FACT\n";
        factTuples();
      }
    }
  }
};
}  // namespace

namespace TAParse {
bool ParseTA(const std::string& fileName, InsertProc insert) {
  init();
  TAScan::Reset();
  const TAScan::ScanGuard closing;
  if (!TAScan::Open(fileName)) return false;
  Reader reader{insert};
  bool ok = false;
  try {
    ok = reader.run();
  } catch (const Globals::FatalError&) {
    // The tuples completed before the fault stay, as they would one by one; when storing them
    // was what failed (no memory for names or tuples), it is not tried again.
    if (!reader.group.storing()) keepCompleted([&] { reader.group.store(); });
    throw;
  }
  return ok;
}
}  // namespace TAParse
