// factfiles/taoutput.h: module TAOutput, the output layer of every fact-base writer: one output
// file at a time, collected in Globals::IOBuffer[1 .. 1,000,000] and written in blocks of
// 1,000,000 bytes, names written with quoting and escapes; and the RSF writers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "factbase/nametab.h"

namespace TAOutput {
constexpr int32_t outputBlock = 1'000'000;

void init();
// Opens the output: "/dev/stdoutput" and "stdOutput" are the standard error stream (never
// closed here); any other name is created or emptied. A failed open writes
// "***Error: Sorry, can't open file: '<F>' ( file number = <N> )" on standard error and gives
// false; nothing is written then.
bool outputOpen(const std::string& fileName);
// Puts bytes into the buffer; a full buffer is written first. A failed write there writes
// "***Error: Failure in writing TA/RSF file: '<F>'" and ends the program (Globals::stop(255)).
// Without an open output nothing is written.
void outputChar(unsigned char c);
void outputString(std::string_view s);
// The name-writing rule: a name "$STR_<k>" naming a long string in use is written as that long
// string's text; any other name in double quotes with escapes when it needs them (needsQuotes),
// else as it is.
void outputName(NameNum n);
// Writes what is left in the buffer (a failed write is reported and the command goes on) and
// closes the output.
void outputClose();

// The whole tuple table as RSF: one "relation<TAB>source<TAB>target" line per tuple, in table
// order. False when the file could not be opened.
bool outputRSF(const std::string& fileName);
// The tuples of one relation only, in the same form.
bool relToFile(const std::string& fileName, NameNum relation);

// The quoting tables: the 16 characters that make a name quoted, and for the eight escaped ones
// the 1-based position of their two-character escape in "\n\t\f\r\e\d\"\\" (0 for the others).
bool needsQuote(unsigned char c);
int32_t escapeCharLoc(unsigned char c);
// Whether text is written in double quotes: when it is empty, holds one of the 16 characters,
// or begins with "//" (bare, it would read back as a comment).
bool needsQuotes(std::string_view text);
}  // namespace TAOutput
