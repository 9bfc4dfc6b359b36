// factfiles/otaoutput.h: the older TA writer: one line per tuple through an ordinary stream,
// the tuples grouped by the section they belong to, scheme and attribute prefixes taken off
// again, names quoted by the older rule (sets::quotedForm).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "factbase/nametab.h"

namespace oldTAOutput {
void init();
// One line for a tuple of section 1 or 3 (relation, tab, source, tab, target) or of section 2
// or 4 (entity, tab, "{ ", attribute, " = " and value unless the value is No_Attr, " }").
// "$INHERIT" loses the "$_" of its source and target, "$INSTANCE" that of its target, other
// scheme relations that of all three names; a name without the "$_" is written as it is.
// Attribute values that are lists ("$LIST_<n>") are written as parenthesised lists, long
// strings ("$STR_<k>") as a blank and their text; a list or long-string name that names none
// writes "***Error: Bad encoded list: <V>", "***Error: Bad list token:<V>" (a member) or
// "***Error: Bad encoded long string: <V>" on standard error and " BadList:<V>" or
// " BadLongString:<V>" into the file.
void outputTATuple(std::FILE* out, int32_t section, NameNum relation, NameNum source,
                   NameNum target);

// 1 scheme tuples ("$INHERIT" and other "$_" names), 2 scheme attributes ("$_@_"), 3 fact
// tuples ("$INSTANCE" and every unprefixed name, "contain" too), 4 fact attributes ("@_").
int32_t whatSection(NameNum relation);
// Writes the tuples of relation in table order, each by outputTATuple for its section. The
// header line is written before the first tuple when headerDone is still false (and set). With
// the progress option on, a written tuple whose index is a multiple of 1000 is echoed.
void putParticularRel(std::FILE* out, NameNum relation, std::string_view header, bool& headerDone);
// The same for every tuple of section whose relation is not except.
void putRelsExcept(std::FILE* out, int32_t section, NameNum except, std::string_view header,
                   bool& headerDone);
// The whole fact base, as oputta writes it: the four sections in their order, "$INHERIT" first
// among the scheme tuples and "$INSTANCE" first among the fact tuples.
void putFactBase(std::FILE* out);
}  // namespace oldTAOutput
