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
// false; nothing is written then. A file is replaced only by outputClose (safeFile).
bool outputOpen(const std::string& fileName);
// Puts bytes into the buffer; a full buffer is written first. A failed write there writes
// "***Error: Failure in writing TA/RSF file: '<F>'" and ends the program (Globals::stop(255)).
// Without an open output nothing is written.
void outputChar(unsigned char c);
void outputString(std::string_view s);
// For a writer that fills the buffer itself, saving a copy through a buffer of its own: the
// free part of the buffer, [first, last), at least one byte (a full buffer is written first),
// empty without an open output. What was put there counts once handed back with
// release(end), which comes before any other output call.
struct Window {
  char* first = nullptr;
  char* last = nullptr;
};
Window window();
void release(const char* end);
// The name-writing rule: a name "$STR_<k>" naming a long string in use is written as that long
// string's text; any other name in double quotes with escapes when it needs them (needsQuotes),
// else as it is.
void outputName(NameNum n);
// The same rule applied to a text (a view that stays valid while it is written).
void outputText(std::string_view text);
// A text in double quotes with escapes when it needs them, else as it is; a "$STR_<k>" text is
// written as it stands. For the parts of lists and edges, which are names, not long strings.
void outputPart(std::string_view text);
// Writes what is left in the buffer (a failed write is reported and the command goes on) and
// closes the output. A file is written beside its target and put in its place only here, once
// every write and the close succeeded; a failure leaves the old file as it was. False then.
bool outputClose();

// The whole tuple table as RSF: one "relation<TAB>source<TAB>target" line per tuple, in table
// order. False when the file could not be opened or written.
bool outputRSF(const std::string& fileName);
// The tuples of one relation only, in the same form.
bool relToFile(const std::string& fileName, NameNum relation);

// ---- tawrite.cpp: the TA writer.
// Kind of a relation for the TA writer, the first rule that holds: 6 "contain", 3 "$INSTANCE",
// 0 "$INHERIT", 5 a name beginning "@_", 2 beginning "$_@_", 1 any other beginning "$_", 4 the
// rest.
int32_t findKindOfRel(NameNum relation);
// Threads every tuple into one list, in table order, without moving it: kinds 0, 1, 3, 4, 6
// into five lists linked through Globals::DBSortTemp1; kind 2 into a list per source headed in
// Globals::nameTemp1 (links in DBSortTemp1), kind 5 per source headed in nameTemp2 (links in
// DBSortTemp2). Returns the numbers of kind-2 and kind-5 tuples.
struct AttributeCounts {
  int32_t scheme = 0, fact = 0;
};
AttributeCounts threadRelsForTAOutput();
// Writes the whole tuple table as TA: SCHEME TUPLE, SCHEME ATTRIBUTE, FACT TUPLE, FACT ATTRIBUTE,
// each only when it has tuples, the prefixes the reader adds taken off again, relation
// entities, edges and lists written in parentheses, the attributes of an entity in one block
// where its first one stands. False when the file could not be opened or written.
bool outputTA(const std::string& fileName);

// The quoting tables: the 16 characters that make a name quoted, and for the eight escaped ones
// the 1-based position of their two-character escape in "\n\t\f\r\e\d\"\\" (0 for the others).
bool needsQuote(unsigned char c);
int32_t escapeCharLoc(unsigned char c);
// Whether text is written in double quotes: when it is empty, holds one of the 16 characters,
// or begins with "//" (bare, it would read back as a comment).
bool needsQuotes(std::string_view text);
}  // namespace TAOutput
