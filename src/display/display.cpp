// display/display.cpp: the recogniser of the display commands and the commands' operands,
// showoption, and interact, the fixed query on the edges between two subtrees.
#include "display/display.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "display/gettoc.h"
#include "display/showedge.h"
#include "display/showtree.h"
#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/interrupt.h"
#include "factbase/numtext.h"
#include "factbase/predef.h"
#include "factbase/sets.h"
#include "interp/kalcmod.h"
#include "relops/relops.h"

namespace KalcModule {
namespace {
// A depth limit as typed: false for a word that is no integer or a negative one.
bool depthLimit(const std::string& text, int32_t& limit) {
  long long v = 0;
  if (!numText::isInteger(text, &v) || v < 0) return false;
  // A value beyond int32_t's range is clamped rather than wrapped, so "5000000000" gives a limit
  // of 2000000000.
  limit = static_cast<int32_t>(std::min<long long>(v, 2'000'000'000));
  return true;
}

void show(const std::string& operand, bool old) {
  // Each entity gets one non-recursive display with its parent lines and its children listed by
  // name; old selects oshow's older form and its unquoted output.
  auto node = [old](NameNum e) {
    const NodeOptions entity{
        .listChildren = true, .recursive = false, .showParents = true, .firstChild = true};
    if (old)
      oshowNode(e, 0, noLimit, entity);
    else
      showNode(e, 0, noLimit, entity);
  };
  // A set operand shows each element in turn, with the adjacency lists built once before the loop.
  if (sets::isSetVar(operand)) {
    const SetHandle s = sets::findSetValue(operand);
    threadRels();
    for (int32_t c = sets::firstLoc(s); c != 0; c = sets::nextLoc(c)) node(sets::element(c));
    return;
  }
  const std::string name = evalSTRING(operand, false);
  // A name that is a relation lists that relation's tuples instead of an entity display.
  if (Facts::isRel(name)) return showRel(nameTab::nameNum(name));
  const NameNum e = nameTab::nameNum(name);
  threadRels();
  node(e);
}

void showtree(const TokenArray& t, int32_t n) {
  int32_t limit = noLimit;
  NameNum root = 0;
  SetHandle roots = 0;
  // t[2] is read as a depth limit if it is an integer, as several roots if it is a set variable,
  // and otherwise as one root's name. So "showtree n3 2" shows n3's tree two levels deep.
  if (n >= 2) {
    long long v = 0;
    if (numText::isInteger(t[2], &v)) {
      // A negative integer is reported and leaves the limit at noLimit.
      if (!depthLimit(t[2], limit)) std::cerr << "***Error: Bad recursion depth: " << t[2] << "\n";
    } else if (sets::isSetVar(t[2])) {
      roots = sets::findSetValue(t[2]);
    } else {
      root = nameTab::nameNum(evalSTRING(t[2], false));
    }
  }
  // With a third token, t[3] sets the limit and overrides an integer in t[2]. So "showtree 2 3"
  // uses 3.
  if (n == 3 && !depthLimit(t[3], limit))
    std::cerr << "***Error: Bad recursion depth: " << t[3] << "\n";
  // A root of 0 lets showtoc find the contain root itself. A set shows one tree per element, each
  // with the same limit.
  if (roots == 0) return showtoc("stdOutput", root, limit);
  for (int32_t c = sets::firstLoc(roots); c != 0; c = sets::nextLoc(c))
    showtoc("stdOutput", sets::element(c), limit);
}

void gettocCommand(const std::string& file) {
  // Tuples go into the fact base as they are read. The relation names are recomputed even when the
  // reading stopped early, since the tuples handed over before the error stay.
  TAParse::gettoc(file, Facts::insertDB);
  if (Globals::verbal()) std::cout << "   DB size is " << Globals::DBSize() << "\n";
  Facts::findRelationNames(0);
}

void showoption(const TokenArray& t, int32_t n) {
  if (n == 1) return putShowOption();
  const std::string& w = t[2];
  // "+" or "-" takes exactly one operand. "layout" switches the layout attributes; any other word
  // is a relation that is unhidden or hidden, and hiding fails once the list is full.
  if ((w == "+" || w == "-") && n == 3) {
    const bool on = w == "+";
    if (t[3] == "layout") return setShowLayout(on);
    const NameNum r = nameTab::nameNum(t[3]);
    if (on)
      unhideAttribute(r);
    else if (!hideAttribute(r))
      std::cerr << "***Error: Too many hidden attributes\n";
    return;
  }
  if (w == "showlabel" || w == "noshowlabel") return setShowLabel(w == "showlabel");
  if (w == "showbrackets" || w == "noshowbrackets") return setShowBrackets(w == "showbrackets");
  std::cerr << "***Error: Unknown showoption: " << w << "\n";
}

// The seam to the interpreter: interact's statements run through the command runner of the
// public interface, like lines a user types.
void run(const std::string& statement) { RunCommand(statement); }

void assignWorkingSet(const std::string& var, const std::string& operand) {
  // A string variable or a quoted literal becomes a one-element set, and a bare word is quoted as
  // a literal name. For example, n3 gives `_Src := { "n3" }`.
  if (isSTRINGVar(operand) || (!operand.empty() && operand[0] == '"'))
    run(var + " := { " + operand + " }");
  else if (sets::isSetVar(operand))
    run(var + " := " + operand);  // a copy, so the query never sees a stale working set
  else
    run(var + " := { \"" + operand + "\" }");
}

void edgeQuery(const std::string& relation) {
  run("_R := " + relation);
  // The three terms widen _R1 through _A and _D on one or both ends. The intersection with _R
  // keeps only the tuples that the relation really has.
  run("_Result := ( _A o _R1 o _D  +  _R1 o _D  +  _A o _R1 )  ^ _R");
  run("show _Result");
}

bool beginsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

void interact(const std::string& s, const std::string& r, const std::string& t) {
  assignWorkingSet("_Src", s);
  assignWorkingSet("_Trg", t);
  // "-" stands for every relation. The working sets are assigned before this check, so they remain
  // after an error.
  if (r != "-" && !Facts::isRel(r)) {
    std::cerr << "***Error: Kalc can't handle 'interact'\n";
    return;
  }
  // _D, _A and _R1 must exist before edgeQuery builds _Result from them.
  run("_D := contain+");
  run("_A := inv _D");
  run("_R1 := _Src X _Trg");
  if (r != "-") {
    edgeQuery(r);
  } else {
    // The statements change the relation names while they run: go over those of now.
    std::vector<NameNum> names;
    for (int32_t c = sets::firstLoc(Facts::relNames()); c != 0; c = sets::nextLoc(c))
      names.push_back(sets::element(c));
    for (const NameNum rel : names) {
      const std::string text(nameTab::numName(rel));
      // Skipped are working names (leading "_"), attribute ("@_") and type ("$_") relations, and
      // the tree's own contain, INHERIT and INSTANCE relations.
      if (beginsWith(text, "_") || beginsWith(text, "@_") || beginsWith(text, "$_") ||
          rel == Predef::taContain || rel == Predef::taINHERIT || rel == Predef::taINSTANCE)
        continue;
      std::cout << "Relation '" << text << "' :\n";
      edgeQuery(text);
    }
  }
  // Only these working relations are deleted; _Src and _Trg stay.
  for (const char* working : {"_Result", "_R", "_R1", "_D", "_A"})
    run(std::string("delrel ") + working);
}

bool dispatch(const TokenArray& t, int32_t n) {
  const std::string& w = t[1];
  // Each command matches on its word and its exact token count. Any other count falls through to
  // false and goes to the expression fall-back.
  if ((w == "show" || w == "oshow") && n == 2) return show(t[2], w == "oshow"), true;
  if (w == "showtree" && n <= 3) return showtree(t, n), true;
  if (w == "puttoc" && n == 2) return showtoc(evalSTRING(t[2], false), 0, noLimit), true;
  if (w == "gettoc" && n == 2) return gettocCommand(evalSTRING(t[2], false)), true;
  if (w == "showoption") return showoption(t, n), true;
  if (w == "showedge" && n == 3)
    return showedgeCommand(nameTab::nameNum(t[2]), nameTab::nameNum(t[3])), true;
  if (w == "interact" && n == 4) return interact(t[2], t[3], t[4]), true;
  return false;
}
}  // namespace

bool experimentalCommands(TokenArray& tokens, int32_t n) {
  // The temporaries' mark at entry lets a fatal error pop only what the failed command pushed.
  const int32_t marks = tempMarkTop();
  try {
    return dispatch(tokens, n);
  } catch (const Interrupt::Interrupted&) {
    throw;  // the prompt's guard restores the state before the line
  } catch (const Globals::FatalError& e) {
    std::cerr << "\n***Kalc got an exception (no:" << e.number << ")\n";
    while (tempMarkTop() > marks) clearAndPopTemps();
    // True marks the line as handled, so no fall-back runs after the error message.
    return true;
  }
}
}  // namespace KalcModule
