// display/gettoc.cpp: the reader of table-of-contents files.
#include "display/gettoc.h"

#include <iostream>
#include <vector>

#include "factbase/globals.h"
#include "factbase/predef.h"
#include "factfiles/tascan.h"

namespace {
// Ends the reading; the caller's catcher writes the quitting line.
struct Quit {};

TAParse::InsertProc insertTuple = nullptr;

NameNum current() { return TAScan::token().kind; }

// The tree's indentation marks may stand anywhere between the tokens.
void moveOn() {
  do TAScan::Scan();
  while (current() == Predef::taBar);
}

void writeTokenPlace() {
  const TAScan::Token& tok = TAScan::token();
  std::cout << "  Token=" << tok.kind << "='" << nameTab::numName(tok.kind) << "' ["
            << nameTab::numName(tok.file) << ":" << tok.line << "]\n";
}

void Attribute(NameNum entity) {
  const NameNum name = current();
  moveOn();
  if (current() != Predef::taEquals) {
    std::cout << "### TOC Syntax error.  In attribute, expected '=' but found ";
    writeTokenPlace();
    throw Quit{};
  }
  TAScan::Scan();  // the value is the very next token, even a "|"
  const NameNum value = current();
  insertTuple(entity, nameTab::nameNum("@_" + std::string(nameTab::numName(name))), value);
  moveOn();
}

NameNum Parent() {
  const NameNum word = current();
  NameNum type = 0, entity = word;
  bool labelled = false;
  moveOn();
  if (current() == Predef::taCOLON) {
    moveOn();
    type = current();
    moveOn();
  }
  if (current() == Predef::taAt) {
    moveOn();
    entity = current();
    labelled = true;
    moveOn();
  }
  if (type != 0)
    insertTuple(entity, Predef::taINSTANCE,
                nameTab::nameNum("$_" + std::string(nameTab::numName(type))));
  if (labelled) insertTuple(entity, Predef::taAtLabel, word);
  return entity;
}

void EdgeGroup(NameNum entity) {
  moveOn();
  NameNum relation = current();
  for (;;) {
    moveOn();
    const NameNum arrow = current();
    if (arrow != Predef::taPointRight && arrow != Predef::taPointLeft) {
      std::cout << "### TOC Syntax error: Expected -> or <- but found: '" << nameTab::numName(arrow)
                << "'\n";
      throw Quit{};
    }
    moveOn();
    NameNum other = current();
    moveOn();
    if (current() == Predef::taAt) {
      moveOn();
      other = current();
      moveOn();
    }
    if (arrow == Predef::taPointRight) insertTuple(entity, relation, other);
    if (current() == Predef::taRightParen) break;
    relation = current();  // the next edge of the same group
  }
  moveOn();
}

NameNum Header() {
  const NameNum entity = Parent();
  if (current() == Predef::taLeftBrace) {
    moveOn();
    while (current() != Predef::taRightBrace) Attribute(entity);
    moveOn();
  }
  while (current() == Predef::taLeftParen) EdgeGroup(entity);
  return entity;
}

// A family and all its descendants. The families still open (each reading its children) are
// kept on a list of their own instead of the call stack, so no depth of nesting exhausts it.
// The tuples come in the order of the grammar's recursive reading: a child's own tuples before
// its "contain" tuple.
NameNum Family() {
  std::vector<NameNum> open;
  for (;;) {
    NameNum entity = Header();
    if (current() == Predef::taLeftBracket) {
      moveOn();
      open.push_back(entity);
    } else {
      // entity is complete: it is its parent's child, and may be the last one.
      for (;;) {
        if (open.empty()) return entity;
        insertTuple(open.back(), Predef::taContain, entity);
        if (current() != Predef::taRightBracket) break;
        moveOn();
        entity = open.back();
        open.pop_back();
      }
    }
    if (current() == Predef::taGT) moveOn();
    // Checked after the marker too: the end of the file is never read as a child's name.
    if (current() == Predef::taEOF) {
      std::cout << "### TOC syntax error: End of file inside the children of '"
                << nameTab::numName(open.back()) << "', ']' missing\n";
      throw Quit{};
    }
  }
}

void listExtraneousTokens() {
  std::cout << "### TOC syntax error: Extraneous tokens at end of file: ";
  writeTokenPlace();
  for (int32_t written = 0; current() != Predef::taEOF;) {
    if (written == 10) {
      std::cout << "    etc etc \n";
      return;
    }
    std::cout << nameTab::numName(current()) << "\n";
    ++written;
    moveOn();
  }
}
}  // namespace

namespace TAParse {
bool gettoc(const std::string& fileName, InsertProc insert) {
  insertTuple = insert;
  TAScan::Reset();
  const TAScan::ScanGuard closing;
  if (!TAScan::Open(fileName)) return false;
  try {
    TAScan::RawScan();
    TAScan::Scan();
    if (current() == Predef::taBar) moveOn();
    Family();
    if (current() != Predef::taEOF) listExtraneousTokens();
  } catch (const Quit&) {
    std::cout << "### TOC parser is quitting\n";
    return false;
  } catch (const Globals::FatalError&) {
    std::cout << "### TOC parser is quitting\n";
    return false;
  }
  return true;
}
}  // namespace TAParse
