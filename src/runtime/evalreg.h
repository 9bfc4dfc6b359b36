// runtime/evalreg.h: module EvalRegistry, the eight replaceable callbacks through which the value
// of an evaluated expression reaches a host. One evaluation calls exactly one of: no value;
// string value; set coming, set element per element, set done; relation coming, relation pair
// per tuple, relation done. Callbacks must not call back into the calculator.
#pragma once
#include <string>

#include "factbase/nametab.h"

namespace EvalRegistry {
using StringValueFn = void (*)(const std::string& value);
using NoArgFn = void (*)();
using SetElementFn = void (*)(NameNum element);
using RelPairFn = void (*)(NameNum source, NameNum target);

void init();
void RegisterPutStringValue(StringValueFn f);
void RegisterSetComing(NoArgFn f);
void RegisterPutSetElement(SetElementFn f);
void RegisterSetDone(NoArgFn f);
void RegisterRelComing(NoArgFn f);
void RegisterPutRelPair(RelPairFn f);
void RegisterRelDone(NoArgFn f);
void RegisterPutNoValue(NoArgFn f);

void putStringValue(const std::string& value);
void setComing();
void putSetElement(NameNum element);
void setDone();
void relComing();
void putRelPair(NameNum source, NameNum target);
void relDone();
void putNoValue();
}  // namespace EvalRegistry
