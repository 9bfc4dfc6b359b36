// factbase/sets.h: module sets, sets of name numbers kept as linked lists of cells in one pool,
// named by small integer handles; the set variables (named sets); set files; set dumps.
//
// Element order is observable: insertIntoSet puts a new element first; every result built from
// the mark arrays (union, intersection, difference, copy, sets read from files) lists its
// elements in increasing name-number order; the string subsets list theirs in the reverse of the
// source set's order.
#pragma once
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "factbase/nametab.h"

using SetHandle = int32_t;

namespace sets {
constexpr int32_t freeHandleMark = -3897;

void init();

// Handles. A new set takes the lowest free handle; the handle table grows by 100 (and says so).
SetHandle newEmptySet();
SetHandle newSingletonSet(NameNum e);
void clearSet(SetHandle s);  // empties the set; the handle stays in use
void freeSet(SetHandle s);   // empties the set and frees the handle
SetHandle copySet(SetHandle s);
bool inUse(SetHandle s);
int32_t noSetsInUse();
int32_t handleCapacity();

// Elements; the handle must be in use.
void insertIntoSet(SetHandle s, NameNum e);
// insertIntoSet for an element known to be absent: puts it first without walking the list.
void insertNew(SetHandle s, NameNum e);
void deleteFromSet(SetHandle s, NameNum e);  // e must be present
bool isMember(NameNum e, SetHandle s);
NameNum pickElement(SetHandle s);  // first element; "NULL" (with a message) for an empty set
int32_t count(SetHandle s);
// Iteration: cells in list order; the set must not change meanwhile.
int32_t firstLoc(SetHandle s);
int32_t nextLoc(int32_t cell);
NameNum element(int32_t cell);
// Renaming in place: the element of a cell becomes e; dropRepeats then unlinks every later
// occurrence of an element met earlier in list order, so the set holds each name once again.
void replaceElement(int32_t cell, NameNum e);
void dropRepeats(SetHandle s);

// Whole sets: the first operand receives the result and is returned.
SetHandle setUnion(SetHandle a, SetHandle b);
SetHandle setIntersection(SetHandle a, SetHandle b);
SetHandle setSubtraction(SetHandle a, SetHandle b);
// op is one of "==", "=", "~=", "<", "<=", ">", ">=" (checked by the caller).
bool setComparison(std::string_view op, SetHandle a, SetHandle b);
// array[1 .. n] := 0, then array[e] := 1 for each element e.
void list2array(SetHandle s, std::vector<int32_t>& array, int32_t n);
// The set := the i in 1 .. n with array[i] = 1, in increasing order; returns the count.
int32_t array2list(const std::vector<int32_t>& array, int32_t n, SetHandle s);

// Aggregates over the elements that read as numbers (the others are reported and skipped).
double total(SetHandle s);
double avg(SetHandle s);
double Max(SetHandle s);
double Min(SetHandle s);

// New sets of the elements whose names begin with, end with or contain text.
SetHandle subsetWithPrefix(std::string_view text, SetHandle s);
SetHandle subsetWithSuffix(std::string_view text, SetHandle s);
SetHandle subsetWithSubstring(std::string_view text, SetHandle s);
bool isPrefix(std::string_view text, std::string_view s);
bool isSuffix(std::string_view text, std::string_view s);

// Set variables, in creation order at positions 1 .. setVarsSize.
void makeSetVar(std::string_view name, SetHandle h);
int32_t findSetVar(std::string_view name);  // position, or 0
bool isSetVar(std::string_view name);
SetHandle findSetValue(std::string_view name);  // the variable must exist
void assignExistingSetVar(std::string_view name, SetHandle h);
void assignSetVar(std::string_view name, SetHandle h);
void clearSetVar(std::string_view name);  // command clearset: reports a name that is no set
void deleteSetVar(std::string_view name);
void clearSetVars();
int32_t setVarsSize();
const std::string& setVarName(int32_t position);
SetHandle setVarHandle(int32_t position);
// A new set of the names of the set variables not beginning with "tmp#", newest first.
SetHandle setnames();
// Frees every handle in use that no set variable holds, except keep (the relation names, which
// belong to the fact base).
void freeUnusedSets(SetHandle keep);

// Print form: one name a line, quoted when needed, in list order.
void putSet(std::ostream& out, SetHandle s);
// The quoted form of a name (also used by the older writers), with its messages for over-long
// names.
std::string quotedForm(std::string_view name);
// Replaces file by the set's elements, one a line (safeFile: a failed write, reported as
// "***Error: Cannot write file '<F>' to output set", leaves the old file).
void setToFile(const std::string& file, SetHandle s);
void fileToSet(const std::string& file, SetHandle s);
void getSet(std::istream& in, SetHandle s);
// The listing behind "option dumpsets".
void dumpSets();
}  // namespace sets
