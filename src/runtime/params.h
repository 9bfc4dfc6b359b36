// runtime/params.h: module params, the stack of parameter lists, one per running script. The top
// list belongs to the innermost script; "$1" and the like always mean the top list.
#pragma once
#include <cstdint>
#include <string>

namespace params {
constexpr int32_t maxLists = 100;

void init();
// Opens a new top list of n parameters (values unset). The store grows by 100 slots, saying so
// on standard output. Returns false, changing nothing, when 100 lists are open already.
bool pushParamList(int32_t n);
void popParamList();
void setParam(int32_t i, const std::string& value);  // 1 <= i <= listSize()
const std::string& getParam(int32_t i);
int32_t listSize();  // a list must exist
bool noLists();
int32_t noOfLists();
// The listing behind "option dumpparams".
void dump();
}  // namespace params
