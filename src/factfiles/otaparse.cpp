// factfiles/otaparse.cpp: module oldTAParse, the older TA parser.
#include "factfiles/otaparse.h"

#include <iostream>

#include "factbase/globals.h"
#include "factbase/predef.h"
#include "factbase/prefixes.h"
#include "factfiles/otascan.h"

namespace oldTAParse {
namespace {
// Set by Parse before any section is read; every triple and attribute found is passed to it as
// source, relation, target.
InsertProc insertProc = nullptr;

// The parser sees only the current token and one token of lookahead from oldTAScan; scan() moves
// both on by one.
const TAScanClass::Token& current() { return oldTAScan::token(); }
NameNum kind() { return oldTAScan::token().kind; }
NameNum nextKind() { return oldTAScan::nextToken().kind; }
void scan() { oldTAScan::Scan(); }

// Numbers below 1 have no name, so they give an empty text.
std::string_view text(NameNum n) { return n >= 1 ? nameTab::numName(n) : std::string_view(); }

bool isHeader(NameNum k) { return k == Predef::taSCHEME || k == Predef::taFACT; }
bool isSectionEnd(NameNum k) { return isHeader(k) || k == Predef::taEOF; }

// Only reports, consuming nothing: the file and line, the message, then the current and next
// token.
void syntaxError(const char* message) {
  std::cerr << "***TA Syntax error[" << text(current().file) << ":" << current().line
            << "]: " << message << "'" << text(kind()) << " " << text(nextKind()) << " ... '\n";
}

// Steps over the current token and up to count - 1 more, but not onto the next section.
void skipTokens(int32_t count) {
  scan();
  // Stops early at SCHEME, FACT or the end, so the main loop still sees the next header;
  // skipTokens(3) steps over at most three tokens.
  for (int32_t k = 2; k <= count && !isSectionEnd(kind()); ++k) scan();
}

NameNum scheme(NameNum n) { return Prefixes::prefixedName(Prefixes::schemePrefix, n); }

// Where a triple or an attribute must go on: a header or the end of the file there ends the
// section, with its message.
bool goesOn() {
  // Consumes nothing: on false the header or the end stays current for the caller's loop to take
  // up.
  if (kind() == Predef::taEOF) {
    syntaxError("Unexpected EOF in: ");
    return false;
  }
  if (isHeader(kind())) {
    syntaxError("Order error in: ");
    return false;
  }
  return true;
}

void attributeSection(bool inScheme) {
  while (!isSectionEnd(kind())) {
    const NameNum entity = kind();
    // An entity not followed by "{" leaves the section without being consumed; Parse's loop then
    // treats it as a fact tuple.
    if (nextKind() != Predef::taLeftBrace) return;  // the main loop takes it from here
    scan();
    scan();
    for (;;) {
      if (kind() == Predef::taRightBrace) {
        scan();
        break;
      }
      if (!goesOn()) return;
      if (kind() == Predef::taLeftBrace) {
        syntaxError("Nested attributes not supported: ");
        skipTokens(3);
        continue;
      }
      const NameNum name = kind();
      scan();
      // An attribute without "= value" is stored with the No_Attr name as its value.
      NameNum value = Predef::taNoAttribute;
      if (kind() == Predef::taEquals) {
        scan();
        if (!goesOn()) return;
        value = kind();
        scan();
      }
      // In the scheme, the entity and value get the scheme prefix and the name the scheme
      // attribute prefix; among the facts only the name is prefixed.
      if (inScheme)
        insertProc(scheme(entity), Prefixes::prefixedName(Prefixes::schemeAttributePrefix, name),
                   scheme(value));
      else
        insertProc(entity, Prefixes::prefixedName(Prefixes::attributePrefix, name), value);
    }
  }
}

void tupleSection(bool inScheme) {
  while (!isSectionEnd(kind())) {
    const NameNum relation = kind();
    // An attribute block inside a tuple section is reported, and the rest of the section is read
    // as attributes.
    if (nextKind() == Predef::taLeftBrace) {
      syntaxError("Order error in: ");
      attributeSection(inScheme);
      return;
    }
    scan();
    if (!goesOn()) return;
    const NameNum source = kind();
    scan();
    if (!goesOn()) return;
    const NameNum target = kind();
    scan();
    // "$INHERIT" keeps its own name while its ends get the scheme prefix; a fact "$INSTANCE"
    // prefixes only its target.
    if (inScheme && relation == Predef::taINHERIT)
      insertProc(scheme(source), relation, scheme(target));
    else if (inScheme)
      insertProc(scheme(source), scheme(relation), scheme(target));
    else if (relation == Predef::taINSTANCE)
      insertProc(source, relation, scheme(target));
    else
      insertProc(source, relation, target);
  }
}

// The current token is SCHEME or FACT.
void section() {
  const bool inScheme = kind() == Predef::taSCHEME;
  const NameNum word = nextKind();
  bool tuples = word == Predef::taTUPLE;
  if (tuples || word == Predef::taATTRIBUTE) {
    scan();
    // Without the colon, the scan below steps over TUPLE or ATTRIBUTE instead, so reading still
    // goes on.
    if (nextKind() == Predef::taCOLON) {
      scan();
    } else {
      syntaxError("Missing colon ':' in ");
    }
    scan();
  } else if (text(word) == "TUPLE:" || text(word) == "ATTRIBUTE:") {
    tuples = text(word) == "TUPLE:";
    syntaxError("Missing space before ':' in ");
    scan();
    scan();
  } else {
    syntaxError("Bad token follows SCHEME in: ");
    skipTokens(3);
    return;
  }
  if (tuples)
    tupleSection(inScheme);
  else
    attributeSection(inScheme);
}
}  // namespace

void init() {
  static bool started = false;
  if (started) return;
  started = true;
  oldTAScan::init();
  Prefixes::init();
  Predef::init();
}

void Parse(const std::string& fileName, std::FILE* stream, InsertProc insert) {
  init();
  insertProc = insert;
  // Declared before Start so the scanner is closed on every way out of Parse.
  const oldTAScan::ScanGuard closing;
  oldTAScan::Start(stream, fileName);
  scan();
  // An empty file is an empty fact base, not a missing header.
  if (!isSectionEnd(kind())) syntaxError("Missing SCHEME or FACT: ");
  // Tokens outside any section are read as a fact attribute when "{" follows, otherwise as a fact
  // tuple.
  while (kind() != Predef::taEOF) {
    if (isHeader(kind())) {
      section();
    } else if (nextKind() == Predef::taLeftBrace) {
      std::cerr << "***Warning: Assuming '" << text(kind()) << " { ... ' is a fact attribute\n";
      attributeSection(false);
    } else {
      std::cerr << "***Warning: Assuming '" << text(kind()) << " " << text(nextKind())
                << " ... ' is a fact tuple\n";
      tupleSection(false);
    }
  }
}
}  // namespace oldTAParse
