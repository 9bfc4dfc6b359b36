// factbase/predef.h: module Predef, the 32 names interned first at start and after every reset,
// so they always carry the numbers 1 .. 32.
#pragma once
#include "factbase/nametab.h"

namespace Predef {
// How many predefined names there are: they are names 1 .. predefCount.
constexpr int32_t predefCount = 32;

void init();
// Interns the predefined names in their fixed order and records their numbers.
void Predef_Reset();

// The predefined name numbers (valid after init).
extern NameNum taEOF, taINCLUDE, taCOLON, taSCHEME, taFACT, taTUPLE, taATTRIBUTE, taLeftParen,
    taRightParen, taLeftBrace, taRightBrace, taBar, taAt, taAtLabel, taPointRight, taPointLeft,
    taGT, taLeftBracket, taRightBracket, taEquals, taINHERIT, taINSTANCE, taNoAttribute,
    taSchNoAttribute, taContain, taName, taLabel, taX, taY, taWidth, taHeight, taNullString;
}  // namespace Predef
