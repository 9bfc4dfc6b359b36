// factbase/sets.cpp: set storage and set algebra. Every set is a singly linked list of cells in
// one pool; free cells form one list through `next`. Whole-set operations go through the
// name-indexed mark arrays, so they cost the number of names plus the operand sizes.
#include "factbase/sets.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <new>

#include "factbase/globals.h"
#include "factbase/numtext.h"

namespace {
// The handle table grows 100 handles at a time and the cell pool 10,000 cells at a time, so most
// new sets and insertions need no allocation.
const int32_t handleStep = 100;
const int32_t cellStep = 10'000;

// Handles index first and count, and cells index element and next. Index 0 of each is unused,
// which lets 0 mean "no cell" (end of list, empty set, empty free list). A handle is free exactly
// when its count holds freeHandleMark.
struct {
  std::vector<int32_t> first;  // by handle: first cell, 0 for an empty set
  std::vector<int32_t> count;  // by handle: element count, freeHandleMark for a free handle
  int32_t capacity = 0;        // handles 1 .. capacity
  int32_t noSetsInUse = 0;
  std::vector<NameNum> element;  // by cell
  std::vector<int32_t> next;     // by cell
  int32_t setStorageSize = 0;
  int32_t firstFree = 0;
} state;

// Adds cellStep cells, linked in increasing order, at the head of the free list.
void growCells() {
  const int32_t old = state.setStorageSize;
  try {
    // The size is one past the new top because cell 0 is reserved. The first call (old 0) sizes
    // both vectors to 10,001, giving cells 1 .. 10,000.
    state.element.resize(static_cast<size_t>(old) + cellStep + 1);
    state.next.resize(static_cast<size_t>(old) + cellStep + 1);
  } catch (const std::bad_alloc&) {
    std::cerr << "***Error: Kalc can't allocate storage for sets\n";
    Globals::stop(255);
  }
  // Each new cell links to the next one, and the last takes over the old free-list head. The fresh
  // block is then handed out in increasing cell order.
  for (int32_t c = old + 1; c < old + cellStep; ++c) state.next[c] = c + 1;
  state.next[old + cellStep] = state.firstFree;
  state.firstFree = old + 1;
  state.setStorageSize = old + cellStep;
}

// Pops the head of the free list, growing the pool first when the list is empty. The cell's
// element and next are left for the caller to set.
int32_t takeCell() {
  if (state.firstFree == 0) growCells();
  const int32_t c = state.firstFree;
  state.firstFree = state.next[c];
  return c;
}

// New handle slots get first 0 and count freeHandleMark, so newEmptySet sees them as free. Only
// growth after the first one (old > 0) is reported.
void growHandles() {
  const int32_t old = state.capacity;
  const int32_t grown = old + handleStep;
  if (old > 0)
    std::cout << "###Sets: increase number of sets from " << old << " to " << grown << "\n";
  try {
    state.first.resize(static_cast<size_t>(grown) + 1, 0);
    state.count.resize(static_cast<size_t>(grown) + 1, sets::freeHandleMark);
  } catch (const std::bad_alloc&) {
    std::cerr << "***Error: Kalc can't allocate memory for new set variables\n";
    Globals::stop(255);
  }
  state.capacity = grown;
}

enum class Combine { orMarks, andMarks, andNotMarks };

// The mark arrays cost a pass over every name. Sets that are small beside the name table are
// combined by sorting their elements instead: the results (elements in increasing name-number
// order, cells taken from the free list in the same order) are the same.
bool sparse(int32_t elements) {
  // Example: with 1,000 names, 40 elements give 41 * 20 = 820 < 1,000, so they are sorted. 49
  // elements give 1,000, which is not below 1,000, so the mark arrays are used. The product is
  // taken in 64 bits.
  return static_cast<int64_t>(elements + 1) * 20 < nameTab::nameCount();
}

// The elements of s, sorted by name number, in reusable scratch space.
std::vector<NameNum>& sortedElements(SetHandle s, std::vector<NameNum>& out) {
  // The scratch vector is cleared first, so one vector serves every call. The returned reference
  // stays valid only until the next call that uses the same scratch.
  out.clear();
  for (int32_t c = state.first[s]; c != 0; c = state.next[c]) out.push_back(state.element[c]);
  std::sort(out.begin(), out.end());
  return out;
}

// Scratch vectors are shared by combine, copySet and setComparison so that repeated calls do not
// reallocate.
std::vector<NameNum> scratchA, scratchB, scratchR;

// Builds a set's list from the front, each new element last, taking cells in free-list order.
struct ListBuilder {
  SetHandle s;
  int32_t tail = 0, count = 0;
  // The constructor empties the set first, so its old cells go back to the free list and are
  // reused by the appends that follow.
  explicit ListBuilder(SetHandle set) : s(set) { sets::clearSet(s); }
  void append(NameNum e) {
    const int32_t cell = takeCell();
    state.element[cell] = e;
    state.next[cell] = 0;
    if (tail == 0)
      state.first[s] = cell;
    else
      state.next[tail] = cell;
    tail = cell;
    ++count;
  }
  // The count is written once, at the end. While building, count[s] stays at the 0 that clearSet
  // left.
  ~ListBuilder() { state.count[s] = count; }
};

// The set := the given name numbers (increasing, distinct), as array2list builds it.
void fillSorted(SetHandle s, const std::vector<NameNum>& elements) {
  ListBuilder list(s);
  for (NameNum e : elements) list.append(e);
}

SetHandle combine(SetHandle a, SetHandle b, Combine how) {
  // The standard set algorithms need sorted, distinct ranges. Set elements are distinct, so each
  // result is sorted and distinct, which is what fillSorted expects.
  if (sparse(state.count[a] + state.count[b])) {
    const auto& va = sortedElements(a, scratchA);
    const auto& vb = sortedElements(b, scratchB);
    scratchR.clear();
    switch (how) {
      case Combine::orMarks:
        std::set_union(va.begin(), va.end(), vb.begin(), vb.end(), std::back_inserter(scratchR));
        break;
      case Combine::andMarks:
        std::set_intersection(va.begin(), va.end(), vb.begin(), vb.end(),
                              std::back_inserter(scratchR));
        break;
      case Combine::andNotMarks:
        std::set_difference(va.begin(), va.end(), vb.begin(), vb.end(),
                            std::back_inserter(scratchR));
        break;
    }
    fillSorted(a, scratchR);
    return a;
  }
  // t1 and t2 are shared name-indexed scratch arrays, and list2array zeroes 1 .. n before marking.
  // For difference, t1 = 1 and t2 = 1 gives 1 & 0 = 0, while t1 = 1 and t2 = 0 gives 1 & 1 = 1.
  const int32_t n = nameTab::nameCount();
  auto& t1 = Globals::nameTemp1();
  auto& t2 = Globals::nameTemp2();
  sets::list2array(a, t1, n);
  sets::list2array(b, t2, n);
  switch (how) {
    case Combine::orMarks:
      for (int32_t i = 1; i <= n; ++i) t1[i] |= t2[i];
      break;
    case Combine::andMarks:
      for (int32_t i = 1; i <= n; ++i) t1[i] &= t2[i];
      break;
    case Combine::andNotMarks:
      for (int32_t i = 1; i <= n; ++i) t1[i] &= 1 - t2[i];
      break;
  }
  // Rebuilding from the marks lists a's new elements in increasing name-number order. b is only
  // read.
  sets::array2list(t1, n, a);
  return a;
}

// Elements of s accepted by keep, each put first in a new set: the reverse of s's order. The
// elements of a set are distinct, so no membership walk is needed.
template <class Keep>
SetHandle subsetWhere(SetHandle s, Keep keep) {
  // insertNew puts each kept element first, so the result runs in reverse. If s lists x, y, z and
  // all are kept, r lists z, y, x.
  const SetHandle r = sets::newEmptySet();
  for (int32_t c = state.first[s]; c != 0; c = state.next[c]) {
    const NameNum e = state.element[c];
    if (keep(nameTab::numName(e))) sets::insertNew(r, e);
  }
  return r;
}
}  // namespace

namespace sets {
// The static flag makes repeated calls harmless. The first growHandles sees old 0, so it prints
// nothing and gives 100 handles; growCells then gives 10,000 cells.
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  Globals::init();
  nameTab::init();
  growHandles();
  growCells();
}

SetHandle newEmptySet() {
  // noSetsInUse equal to capacity means no handle is free. The scan then takes the lowest free
  // handle, which costs up to capacity steps.
  if (state.noSetsInUse == state.capacity) growHandles();
  ++state.noSetsInUse;
  for (SetHandle h = 1; h <= state.capacity; ++h)
    if (state.count[h] == freeHandleMark) {
      state.count[h] = 0;
      state.first[h] = 0;
      return h;
    }
  return 0;  // not reached: a free handle exists after growth
}

SetHandle newSingletonSet(NameNum e) {
  const SetHandle h = newEmptySet();
  insertIntoSet(h, e);
  return h;
}

void clearSet(SetHandle s) {
  // The walk finds the last cell, and the whole list is then spliced onto the free list in one
  // step. Cost is the list length.
  int32_t c = state.first[s];
  if (c != 0) {
    while (state.next[c] != 0) c = state.next[c];
    state.next[c] = state.firstFree;
    state.firstFree = state.first[s];
  }
  state.first[s] = 0;
  state.count[s] = 0;
}

void freeSet(SetHandle s) {
  clearSet(s);
  state.count[s] = freeHandleMark;
  --state.noSetsInUse;
}

SetHandle copySet(SetHandle s) {
  // In the sorted path the elements are copied into scratchA before the new handle is taken. Both
  // paths give the copy increasing name-number order, whatever the source's order.
  if (sparse(state.count[s])) {
    sortedElements(s, scratchA);
    const SetHandle h = newEmptySet();
    fillSorted(h, scratchA);
    return h;
  }
  const int32_t n = nameTab::nameCount();
  auto& t1 = Globals::nameTemp1();
  list2array(s, t1, n);
  const SetHandle h = newEmptySet();
  array2list(t1, n, h);
  return h;
}

bool inUse(SetHandle s) {
  // The range test comes first, so count is never indexed outside 1 .. capacity.
  return s >= 1 && s <= state.capacity && state.count[s] != freeHandleMark;
}
int32_t noSetsInUse() { return state.noSetsInUse; }
int32_t handleCapacity() { return state.capacity; }

void insertIntoSet(SetHandle s, NameNum e) {
  // Duplicates are rejected by a full walk, so each insertion costs the set's length.
  for (int32_t c = state.first[s]; c != 0; c = state.next[c])
    if (state.element[c] == e) return;
  const int32_t cell = takeCell();
  state.element[cell] = e;
  state.next[cell] = state.first[s];
  state.first[s] = cell;
  ++state.count[s];
}

void insertNew(SetHandle s, NameNum e) {
  // The membership walk is skipped. The caller must guarantee absence, because counts and the
  // sorted-merge paths rely on elements being distinct.
  const int32_t cell = takeCell();
  state.element[cell] = e;
  state.next[cell] = state.first[s];
  state.first[s] = cell;
  ++state.count[s];
}

void deleteFromSet(SetHandle s, NameNum e) {
  // prev trails c, so the cell can be unlinked from either the head or the middle. An absent
  // element stops the program.
  int32_t prev = 0;
  int32_t c = state.first[s];
  while (c != 0 && state.element[c] != e) {
    prev = c;
    c = state.next[c];
  }
  if (c == 0) {
    std::cerr << "***Error in Kalc: Attempt to remove " << e << " from set " << s
              << " but element not in set; e = '" << nameTab::numName(e) << "'\n";
    Globals::stop(255);
  }
  if (prev == 0)
    state.first[s] = state.next[c];
  else
    state.next[prev] = state.next[c];
  --state.count[s];
  // The unlinked cell goes back to the head of the free list, so it is the next cell takeCell
  // hands out.
  state.next[c] = state.firstFree;
  state.firstFree = c;
}

bool isMember(NameNum e, SetHandle s) {
  for (int32_t c = state.first[s]; c != 0; c = state.next[c])
    if (state.element[c] == e) return true;
  return false;
}

NameNum pickElement(SetHandle s) {
  // The first cell holds whatever was put first, such as the latest insertIntoSet.
  if (state.first[s] == 0) {
    std::cerr << "***Error: Cannot 'pick' on empty set\n";
    return nameTab::nameNum("NULL");
  }
  return state.element[state.first[s]];
}

int32_t count(SetHandle s) { return state.count[s]; }
int32_t firstLoc(SetHandle s) { return state.first[s]; }
int32_t nextLoc(int32_t cell) { return state.next[cell]; }
NameNum element(int32_t cell) { return state.element[cell]; }
void replaceElement(int32_t cell, NameNum e) { state.element[cell] = e; }

void dropRepeats(SetHandle s) {
  auto& seen = Globals::nameTemp1();
  // Only this set's elements are zeroed, not the whole name table. This is enough because only
  // those entries are read below.
  for (int32_t c = state.first[s]; c != 0; c = state.next[c]) seen[state.element[c]] = 0;
  int32_t prev = 0;
  for (int32_t c = state.first[s]; c != 0;) {
    const int32_t next = state.next[c];
    // A name already marked is a later repeat and is freed, while the first occurrence stays. With
    // list a, b, a, the third cell is freed and count drops from 3 to 2.
    if (seen[state.element[c]]) {
      state.next[prev] = next;  // prev is set: the first cell is never a repeat
      state.next[c] = state.firstFree;
      state.firstFree = c;
      --state.count[s];
    } else {
      seen[state.element[c]] = 1;
      prev = c;
    }
    c = next;
  }
}

SetHandle setUnion(SetHandle a, SetHandle b) { return combine(a, b, Combine::orMarks); }
SetHandle setIntersection(SetHandle a, SetHandle b) { return combine(a, b, Combine::andMarks); }
SetHandle setSubtraction(SetHandle a, SetHandle b) { return combine(a, b, Combine::andNotMarks); }

bool setComparison(std::string_view op, SetHandle a, SetHandle b) {
  // aExtra means a has an element b lacks, and bExtra the reverse. Each loop stops once both are
  // true, since no operator's result can change after that.
  bool aExtra = false, bExtra = false;
  // If either set is empty, each flag is just the other set's non-emptiness. Two empty sets
  // compare equal.
  if (state.count[a] == 0 || state.count[b] == 0) {
    aExtra = state.count[a] > 0;
    bExtra = state.count[b] > 0;
  } else if (sparse(state.count[a] + state.count[b])) {
    const auto& va = sortedElements(a, scratchA);
    const auto& vb = sortedElements(b, scratchB);
    size_t i = 0, j = 0;
    while (i < va.size() && j < vb.size() && !(aExtra && bExtra)) {
      if (va[i] < vb[j])
        aExtra = true, ++i;
      else if (vb[j] < va[i])
        bExtra = true, ++j;
      else
        ++i, ++j;
    }
    // Elements left after the other list runs out are in one set only.
    if (i < va.size()) aExtra = true;
    if (j < vb.size()) bExtra = true;
  } else {
    const int32_t n = nameTab::nameCount();
    auto& t1 = Globals::nameTemp1();
    auto& t2 = Globals::nameTemp2();
    list2array(a, t1, n);
    list2array(b, t2, n);
    for (int32_t i = 1; i <= n && !(aExtra && bExtra); ++i) {
      if (t1[i] && !t2[i]) aExtra = true;
      if (t2[i] && !t1[i]) bExtra = true;
    }
  }
  // Example: a = {1, 2} and b = {1, 2, 3} give aExtra false and bExtra true. So "<" and "<=" are
  // true, while "==" and ">" are false.
  if (op == "==" || op == "=") return !aExtra && !bExtra;
  if (op == "~=") return aExtra || bExtra;
  if (op == "<") return bExtra && !aExtra;
  if (op == "<=") return !aExtra;
  if (op == ">") return aExtra && !bExtra;
  if (op == ">=") return !bExtra;
  return false;
}

void list2array(SetHandle s, std::vector<int32_t>& array, int32_t n) {
  // The array needs at least n + 1 entries. Only 1 .. n is cleared.
  std::fill(array.begin() + 1, array.begin() + 1 + n, 0);
  for (int32_t c = state.first[s]; c != 0; c = state.next[c]) array[state.element[c]] = 1;
}

int32_t array2list(const std::vector<int32_t>& array, int32_t n, SetHandle s) {
  ListBuilder list(s);
  // Only the value 1 counts as a member, which the difference step's 1 - t2 arithmetic keeps to.
  for (int32_t i = 1; i <= n; ++i)
    if (array[i] == 1) list.append(i);
  return list.count;
}

double total(SetHandle s) {
  double sum = 0;
  // An empty set, or one with no numeric names, totals 0.
  for (int32_t c = state.first[s]; c != 0; c = state.next[c]) {
    double v = 0;
    const std::string_view name = nameTab::numName(state.element[c]);
    if (numText::isNumber(name, &v))
      sum += v;
    else
      std::cerr << "***Error: 'total' finds non-number: " << name << "\n";
  }
  return sum;
}

double avg(SetHandle s) {
  if (state.count[s] == 0) {
    std::cerr << "***Error: 'avg' of an empty set\n";
    return 0;
  }
  // The divisor is the full element count, including any elements total skipped.
  return total(s) / state.count[s];
}

namespace {
double extreme(SetHandle s, bool wantMax) {
  const char* word = wantMax ? "max" : "min";
  if (state.count[s] == 0) {
    std::cerr << "***Error: '" << word << "' applied to empty set\n";
    return 0;
  }
  bool any = false;
  double best = 0;
  for (int32_t c = state.first[s]; c != 0; c = state.next[c]) {
    double v = 0;
    const std::string_view name = nameTab::numName(state.element[c]);
    if (!numText::isNumber(name, &v)) {
      std::cerr << "***Error: '" << word << "' finds non-number: " << name << "\n";
      continue;
    }
    // The first number read becomes the starting best, so an all-negative set still gets its true
    // maximum. A set with no numeric names yields 0.
    if (!any || (wantMax ? v > best : v < best)) best = v;
    any = true;
  }
  return best;
}
}  // namespace

double Max(SetHandle s) { return extreme(s, true); }
double Min(SetHandle s) { return extreme(s, false); }

bool isPrefix(std::string_view text, std::string_view s) {
  // The size test comes first, so the suffix's start s.size() - text.size() cannot wrap. Empty
  // text matches every name.
  return text.size() <= s.size() && s.substr(0, text.size()) == text;
}
bool isSuffix(std::string_view text, std::string_view s) {
  return text.size() <= s.size() && s.substr(s.size() - text.size()) == text;
}

SetHandle subsetWithPrefix(std::string_view text, SetHandle s) {
  return subsetWhere(s, [text](std::string_view n) { return isPrefix(text, n); });
}
SetHandle subsetWithSuffix(std::string_view text, SetHandle s) {
  return subsetWhere(s, [text](std::string_view n) { return isSuffix(text, n); });
}
SetHandle subsetWithSubstring(std::string_view text, SetHandle s) {
  // find of an empty text returns 0, so an empty text keeps every element.
  return subsetWhere(s, [text](std::string_view n) { return n.find(text) != n.npos; });
}
}  // namespace sets
