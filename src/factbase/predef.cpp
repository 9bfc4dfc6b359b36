// factbase/predef.cpp: the predefined names.
#include "factbase/predef.h"

#include "factbase/text.h"

namespace Predef {
// The predefined name numbers, set by each Predef_Reset to what nameTab::nameNum returns for the
// texts in its table.
NameNum taEOF, taINCLUDE, taCOLON, taSCHEME, taFACT, taTUPLE, taATTRIBUTE, taLeftParen,
    taRightParen, taLeftBrace, taRightBrace, taBar, taAt, taAtLabel, taPointRight, taPointLeft,
    taGT, taLeftBracket, taRightBracket, taEquals, taINHERIT, taINSTANCE, taNoAttribute,
    taSchNoAttribute, taContain, taName, taLabel, taX, taY, taWidth, taHeight, taNullString;

// Only the first call does anything. The name table is set up before the names are interned,
// because Predef_Reset calls nameTab::nameNum.
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  nameTab::init();
  Predef_Reset();
}

void Predef_Reset() {
  // The order of this table fixes the numbers 1 .. 32; other modules recorded them at start.
  struct Entry {
    // Where the number of the name is stored.
    NameNum* global;
    const char* text;
  };
  // Holds 32 entries, matching Predef::predefCount. An entry added, removed or moved changes which
  // number each global receives.
  const Entry table[] = {
      {&taEOF, Text::eofText},
      {&taINCLUDE, "INCLUDE"},
      {&taCOLON, ":"},
      {&taSCHEME, "SCHEME"},
      {&taFACT, "FACT"},
      {&taTUPLE, "TUPLE"},
      {&taATTRIBUTE, "ATTRIBUTE"},
      {&taLeftParen, "$$ LEFT PAREN WITHOUT QUOTES"},
      {&taRightParen, ")"},
      {&taLeftBrace, "{"},
      {&taRightBrace, "}"},
      {&taBar, "|"},
      {&taAt, "@"},
      {&taAtLabel, "@_label"},
      {&taPointRight, "->"},
      {&taPointLeft, "<-"},
      {&taGT, ">"},
      {&taLeftBracket, "["},
      {&taRightBracket, "]"},
      {&taEquals, "="},
      {&taINHERIT, "$INHERIT"},
      {&taINSTANCE, "$INSTANCE"},
      {&taNoAttribute, "No_Attr"},
      {&taSchNoAttribute, "$_No_Attr"},
      {&taContain, "contain"},
      {&taName, "@_name"},
      {&taLabel, "label"},
      {&taX, "@_x"},
      {&taY, "@_y"},
      {&taWidth, "@_width"},
      {&taHeight, "@_height"},
      {&taNullString, ""},
  };
  // Each entry's text is interned in table order and its number written to the entry's global.
  for (const Entry& e : table) *e.global = nameTab::nameNum(e.text);
}
}  // namespace Predef
