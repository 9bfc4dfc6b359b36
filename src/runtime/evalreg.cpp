// runtime/evalreg.cpp: the host result callbacks and their defaults.
#include "runtime/evalreg.h"

#include <iostream>

namespace {
// The defaults print each string value as "$", a tab and the text, each set element as "$" and its
// name, and each relation pair as "$" and the two names separated by tabs, one line apiece; the
// coming, done and no-value defaults print nothing.
void defaultString(const std::string& value) { std::cout << "$\t" << value << "\n"; }
void defaultElement(NameNum e) { std::cout << "$" << nameTab::numName(e) << "\n"; }
void defaultPair(NameNum s, NameNum t) {
  std::cout << "$\t" << nameTab::numName(s) << "\t" << nameTab::numName(t) << "\n";
}
void nothing() {}

// Every slot starts at a default, so a dispatch before any registration still has a function to
// call; each Register call replaces only its own slot.
struct {
  EvalRegistry::StringValueFn stringValue = defaultString;
  EvalRegistry::NoArgFn setComing = nothing;
  EvalRegistry::SetElementFn setElement = defaultElement;
  EvalRegistry::NoArgFn setDone = nothing;
  EvalRegistry::NoArgFn relComing = nothing;
  EvalRegistry::RelPairFn relPair = defaultPair;
  EvalRegistry::NoArgFn relDone = nothing;
  EvalRegistry::NoArgFn noValue = nothing;
} slots;
}  // namespace

namespace EvalRegistry {
// Only the name table is set up here; the slots are not reset, so registrations made earlier stay
// in force.
void init() { nameTab::init(); }
void RegisterPutStringValue(StringValueFn f) { slots.stringValue = f; }
void RegisterSetComing(NoArgFn f) { slots.setComing = f; }
void RegisterPutSetElement(SetElementFn f) { slots.setElement = f; }
void RegisterSetDone(NoArgFn f) { slots.setDone = f; }
void RegisterRelComing(NoArgFn f) { slots.relComing = f; }
void RegisterPutRelPair(RelPairFn f) { slots.relPair = f; }
void RegisterRelDone(NoArgFn f) { slots.relDone = f; }
void RegisterPutNoValue(NoArgFn f) { slots.noValue = f; }

void putStringValue(const std::string& value) { slots.stringValue(value); }
void setComing() { slots.setComing(); }
void putSetElement(NameNum element) { slots.setElement(element); }
void setDone() { slots.setDone(); }
void relComing() { slots.relComing(); }
void putRelPair(NameNum source, NameNum target) { slots.relPair(source, target); }
void relDone() { slots.relDone(); }
void putNoValue() { slots.noValue(); }
}  // namespace EvalRegistry
