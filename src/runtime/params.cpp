// runtime/params.cpp: parameter lists, back to back in one growing store.
#include "runtime/params.h"

#include <array>
#include <iostream>
#include <new>
#include <vector>

#include "factbase/globals.h"

namespace {
const int32_t paramsStep = 100;

// The store is 1-based (slot 0 unused); list k occupies paramListStart[k] .. paramListStart[k] +
// paramListSize[k] - 1, and entry 0 of both arrays stays 0, so listSize() gives 0 while no list is
// open.
struct {
  std::vector<std::string> paramsStore;  // slots 1 .. capacity
  int32_t capacity = 30;
  std::array<int32_t, params::maxLists + 1> paramListStart{}, paramListSize{};
  int32_t paramsTop = 0;
} state;
}  // namespace

namespace params {
// Sizes the store to capacity + 1 slots; pushParamList indexes the store, so this must run first,
// and later calls do nothing.
void init() {
  static bool started = false;
  if (started) return;
  started = true;
  state.paramsStore.resize(static_cast<size_t>(state.capacity) + 1);
}

bool pushParamList(int32_t n) {
  if (state.paramsTop == maxLists) return false;
  const int32_t top = state.paramsTop;
  // A new list follows the top one: with a list at slots 1 .. 3, a push of 2 gets s = 4 and e = 6.
  const int32_t s = top > 0 ? state.paramListStart[top] + state.paramListSize[top] : 1;
  const int32_t e = top > 0 ? s + n : n;
  // Grows by 100 per pass until e fits: a first push of 250 from capacity 30 prints three
  // messages, ending at 330.
  while (e >= state.capacity) {
    const int32_t old = state.capacity;
    std::cout << "###Incrementing stack storage from " << old << " to " << old + paramsStep << "\n";
    try {
      state.paramsStore.resize(static_cast<size_t>(old) + paramsStep + 1);
    } catch (const std::bad_alloc&) {
      std::cerr << "***Error: Kalc can't allocate storage for parameters\n";
      Globals::stop(255);
    }
    state.capacity = old + paramsStep;
  }
  ++state.paramsTop;
  state.paramListStart[state.paramsTop] = s;
  state.paramListSize[state.paramsTop] = n;
  // Clears the slots that a list popped earlier may have left filled.
  for (int32_t i = 0; i < n; ++i) state.paramsStore[s + i].clear();
  return true;
}

void popParamList() {
  // Popping with no list open is ignored; the slots stay allocated for the next push.
  if (state.paramsTop > 0) --state.paramsTop;
}

void setParam(int32_t i, const std::string& value) {
  state.paramsStore[state.paramListStart[state.paramsTop] + i - 1] = value;
}

const std::string& getParam(int32_t i) {
  return state.paramsStore[state.paramListStart[state.paramsTop] + i - 1];
}

int32_t listSize() { return state.paramListSize[state.paramsTop]; }
bool noLists() { return state.paramsTop == 0; }
int32_t noOfLists() { return state.paramsTop; }

void dump() {
  std::cout << "Dump of Kalc parameter lists\n";
  if (state.paramsTop == 0) {
    std::cout << "  There are no parameters\n";
    return;
  }
  for (int32_t i = 1; i <= state.paramsTop; ++i) {
    std::cout << "  Param list " << i << ": ";
    const int32_t start = state.paramListStart[i], size = state.paramListSize[i];
    if (size == 0) std::cout << "Empty list";
    for (int32_t j = start; j < start + size; ++j)
      std::cout << j << "='" << state.paramsStore[j] << "' ";
    std::cout << "\n";
  }
}
}  // namespace params
