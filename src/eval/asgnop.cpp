// eval/asgnop.cpp: elementary assignments. A token array "t = operands" is compared with an
// ordered list of 71 forms (shapes of tokens plus conditions on the kinds of the operands); the
// first that matches runs and binds t. This is the one place where operators get their meaning:
// the same "+" is relation union, number addition or set union depending on the operands.
// This file holds the dispatch and the forms that compute relations; valforms.cpp the rest.
#include "eval/asgnop.h"

#include <iomanip>
#include <iostream>
#include <set>

#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/prefixes.h"
#include "factbase/text.h"
#include "relops/relops.h"

namespace KalcModule {
namespace asgnop {
namespace {
// The comparison operators, tested on the middle token of a five-token line; "=" is one of them,
// as in "t = a = b".
bool isCmp(const std::string& w) {
  return Text::isOneOf(w, {"==", "~=", "=", "<", ">", "<=", ">="});
}

}  // namespace

bool OperandKinds::isRel(const std::string& w) const { return Facts::isRel(w); }
bool OperandKinds::isSetVar(const std::string& w) const { return sets::isSetVar(w); }
bool OperandKinds::isStringVar(const std::string& w) const { return isSTRINGVar(w); }
bool OperandKinds::isNumeric(const std::string& w) const { return KalcModule::isNumeric(w); }
bool OperandKinds::isBool(const std::string& w) const { return isBOOL(w); }

// Tokens are 1-based: k[1] is the target, k[2] is "=", and the operands start at k[3]. Order
// matters because the first match wins. For "t = a + b": two relations give relUnion; two numerics
// give arithmetic; anything else falls to setUnion. "t = - x" (n 4) is negation, while "t = a - b"
// (n 5) is never negation.
AsgnForm matchForm(const TokenArray& k, int32_t n, const OperandKinds& kinds) {
  const auto isRel = [&kinds](const std::string& w) { return kinds.isRel(w); };
  const auto isSetVar = [&kinds](const std::string& w) { return kinds.isSetVar(w); };
  const auto isNumeric = [&kinds](const std::string& w) { return kinds.isNumeric(w); };
  const auto isBOOL = [&kinds](const std::string& w) { return kinds.isBool(w); };
  const auto isSTRINGVar = [&kinds](const std::string& w) { return kinds.isStringVar(w); };
  if (n == 5) {
    const std::string& op = k[4];
    if (op == "+" && isRel(k[3]) && isRel(k[5])) return AsgnForm::relUnion;
    if (op == "-" && isRel(k[3]) && isRel(k[5])) return AsgnForm::relDifference;
    if (op == "^" && isRel(k[3]) && isRel(k[5])) return AsgnForm::relIntersection;
    if ((op == "*" || op == "o") && isRel(k[3]) && isRel(k[5])) return AsgnForm::relComposition;
  }
  // head and tail match on the keyword alone; headTailForm checks the operand, reports a bad one
  // and carries on.
  if (n == 4 && (k[3] == "head" || k[3] == "headDollar")) return AsgnForm::head;
  if (n == 4 && (k[3] == "tail" || k[3] == "tailDollar")) return AsgnForm::tail;
  if (n == 4 && k[3] == "stc" && isRel(k[4])) return AsgnForm::stc;
  if (n == 4 && k[3] == "rel2tripleset" && isRel(k[4])) return AsgnForm::rel2tripleset;
  if (n == 4 && k[3] == "inv" && isRel(k[4])) return AsgnForm::inverse;
  // "." or "*" with a relation on the right becomes setDotRel whatever the left operand is. Two
  // relations joined by "*" were already taken as composition above.
  if (n == 5 && (k[4] == "." || k[4] == "*") && isRel(k[5])) return AsgnForm::setDotRel;
  if (n == 5 && (k[4] == "." || k[4] == "*") && isRel(k[3])) return AsgnForm::relDotSet;
  // "t = e :" selects e's outgoing edges and "t = : e" its incoming edges; the operand's kind is
  // not checked here.
  if (n == 4 && k[4] == ":") return AsgnForm::edgesOf;
  if (n == 4 && k[3] == ":") return AsgnForm::edgesTo;
  // Postfix "+" and "*" on a relation: "t = r +" is the transitive closure and "t = r *" the
  // reflexive one.
  if (n == 4 && k[4] == "+" && isRel(k[3])) return AsgnForm::closure;
  if (n == 4 && k[4] == "*" && isRel(k[3])) return AsgnForm::reflexiveClosure;
  if (n == 3 && k[3] == "EMPTYREL") return AsgnForm::emptyRel;
  if (n == 4 && k[3] == "dom" && isRel(k[4])) return AsgnForm::domain;
  if (n == 4 && k[3] == "rng" && isRel(k[4])) return AsgnForm::range;
  if (n == 4 && k[3] == "ent" && isRel(k[4])) return AsgnForm::entities;
  if (n == 4 && k[3] == "id") return AsgnForm::id;
  // These keywords are tested before the generic three-token cases below, so the keyword reading
  // always wins.
  if (n == 3) {
    const std::pair<const char*, AsgnForm> keywords[] = {{"EMPTYSET", AsgnForm::emptySet},
                                                         {"DOM", AsgnForm::allDomain},
                                                         {"RNG", AsgnForm::allRange},
                                                         {"ENT", AsgnForm::allEntities},
                                                         {"relnames", AsgnForm::relNameSet},
                                                         {"setnames", AsgnForm::setNameSet},
                                                         {"stringnames", AsgnForm::stringNameSet},
                                                         {"ID", AsgnForm::identity}};
    for (const auto& [word, form] : keywords)
      if (k[3] == word) return form;
  }
  if (n == 4) {
    const std::string& op = k[3];
    const std::string& a = k[4];
    if (op == "-" && isNumeric(a)) return AsgnForm::negation;
    if ((op == "not" || op == "~") && isBOOL(a)) return AsgnForm::booleanNot;
    if (op == "#" && isSetVar(a)) return AsgnForm::setCount;
    if (op == "total" && isSetVar(a)) return AsgnForm::setTotal;
    if (op == "avg" && isSetVar(a)) return AsgnForm::setAverage;
    if (op == "max" && isSetVar(a)) return AsgnForm::setMax;
    if (op == "min" && isSetVar(a)) return AsgnForm::setMin;
    const std::pair<const char*, AsgnForm> system[] = {{"$", AsgnForm::dollar},
                                                       {"getenv", AsgnForm::getenv},
                                                       {"sysexec", AsgnForm::sysexec},
                                                       {"sysexec2", AsgnForm::sysexec2},
                                                       {"shellquote", AsgnForm::shellQuote}};
    // A system word matches only when its operand is neither a set nor a relation; otherwise
    // matching goes on down the list.
    for (const auto& [word, form] : system)
      if (op == word && !isSetVar(a) && !isRel(a)) return form;
    if (op == "pick" && isSetVar(a)) return AsgnForm::pick;
    if (op == "#" && isRel(a)) return AsgnForm::relCount;
  }
  if (n == 5) {
    const std::string& a = k[3];
    const std::string& op = k[4];
    const std::string& b = k[5];
    if (Text::isOneOf(op, {"+", "-", "*", "/", "div", "mod"}) && isNumeric(a) && isNumeric(b))
      return AsgnForm::arithmetic;
    if (op == "outdegree" && isSetVar(a) && isRel(b)) return AsgnForm::outdegree;
    if (op == "indegree" && isSetVar(a) && isRel(b)) return AsgnForm::indegree;
    if (op == "grep" && isSetVar(a)) return AsgnForm::setGrep;
  }
  if (n == 4 && k[3] == "grep") return AsgnForm::grep;
  if (n == 5 && k[4] == "in" && isSetVar(k[3])) return AsgnForm::setIn;
  if (n == 4 && k[3] == "in") return AsgnForm::in;
  if (n == 5 && k[4] == "is" && isSetVar(k[3])) return AsgnForm::setIs;
  if (n == 4 && k[3] == "is") return AsgnForm::is;
  // A comparison operator always matches one form here: relations, then numerics, then a set on
  // either side, and string comparison for everything else.
  if (n == 5 && isCmp(k[4])) {
    if (isRel(k[3]) && isRel(k[5])) return AsgnForm::relComparison;
    if (isNumeric(k[3]) && isNumeric(k[5])) return AsgnForm::numberComparison;
    if (isSetVar(k[3]) || isSetVar(k[5])) return AsgnForm::setComparison;
    return AsgnForm::stringComparison;
  }
  if (n == 5 && Text::isOneOf(k[4], {"and", "&", "or"}) && isBOOL(k[3]) && isBOOL(k[5]))
    return AsgnForm::booleanConnective;
  if (n == 5 && k[4] == "cat") return AsgnForm::cat;
  if (n == 4 && k[3] == "triple2relname") return AsgnForm::triple2relname;
  // Reached only when "+" was neither relation union nor arithmetic, so any other pair of operands
  // counts as sets.
  if (n == 5 && k[4] == "+") return AsgnForm::setUnion;
  // Braces with an odd total count: "t = { a }" is 5 tokens and "t = { a , b }" is 7.
  if (n >= 5 && n % 2 == 1 && k[3] == "{" && k[n] == "}") return AsgnForm::setConstructor;
  if (n == 5 && k[4] == "-") return AsgnForm::setDifference;
  if (n == 5 && k[4] == "^") return AsgnForm::setIntersection;
  if (n == 5 && k[4] == "X") return AsgnForm::crossProduct;
  if (n == 5 && k[3] == "prefix") return AsgnForm::prefix;
  if (n == 5 && k[3] == "suffix") return AsgnForm::suffix;
  // Every three-token assignment ends here with some form, at worst a set holding the one word, so
  // none comes only from other lengths.
  if (n == 3) {
    const std::string& a = k[3];
    if (isRel(a)) return AsgnForm::relCopy;
    if (isQuoted(a)) return AsgnForm::quotedString;
    if (isSTRINGVar(a)) return AsgnForm::stringCopy;
    if (isNumeric(a) || isBOOL(a)) return AsgnForm::literalString;
    if (isSetVar(a)) return AsgnForm::setCopy;
    return AsgnForm::setOfWord;
  }
  return AsgnForm::none;
}

namespace {

// ---- Shared mechanics of the relation forms.

// Appends (rel, src, trg); with progress on, every 1000th appended tuple is shown with the two
// names the form chooses.
struct Appender {
  // The relation the new tuples are filed under, and the running count that drives progress and
  // the reports.
  NameNum rel;
  int32_t appended = 0;
  void add(NameNum src, NameNum trg, NameNum shown1, NameNum shown2) {
    Facts::insertDB(src, rel, trg);
    if (Text::atProgressStep(++appended) && Globals::progress())
      std::cout << Text::progressLine(appended, nameTab::numName(shown1), nameTab::numName(shown2));
  }
};

// Reports the appended count directly; no duplicates are removed.
void plainReport(int32_t appended) {
  if (Globals::verbal())
    std::cout << "   Added " << appended << " tuples. DBSize is " << Globals::DBSize() << "\n";
}

// Removes repeated tuples among those appended since position start, then reports.
void dedupAndReport(int32_t start, int32_t appended) {
  // start is the table size before the form appended, so the new tuples sit at start + 1 onward.
  // For example, start 100, 10 appended and 3 duplicates leaves DBSize at 107; 7 are reported
  // added and 3 deleted.
  deleteDuplicateTuples(start + 1);
  const int32_t added = Globals::DBSize() - start;
  if (Globals::verbal())
    std::cout << "   Added " << added << " tuples. DBSize is " << Globals::DBSize() << ", deleted "
              << appended - added << " duplicates\n";
}

// ---- Relation forms.

void unionForm(const Form& f) {
  // The scan stops at start, the size before appending, so tuples just added under t are never
  // read back. Tuples found in both a and b are removed by dedupAndReport.
  const NameNum a = nameTab::nameNum(f.tok[3]), b = nameTab::nameNum(f.tok[5]);
  Appender out{nameTab::nameNum(f.t())};
  const int32_t start = Globals::DBSize();
  for (int32_t i = 1; i <= start; ++i) {
    const NameNum r = Globals::DBRel()[i];
    if (r != a && r != b) continue;
    const NameNum s = Globals::DBSrc()[i], x = Globals::DBTrg()[i];
    out.add(s, x, s, x);
  }
  dedupAndReport(start, out.appended);
  bindRelation(f.t());
}

// The errors are only reported: the form still runs on r. With headDollar or tailDollar and an
// operand that is no string variable, r becomes "UNDEFINED".
void headTailForm(const Form& f) {
  const bool head = f.tok[3] == "head" || f.tok[3] == "headDollar";
  const char* word = head ? "head" : "tail";
  std::string r = f.tok[4];
  if (f.tok[3] == "headDollar" || f.tok[3] == "tailDollar") {
    if (isSTRINGVar(f.tok[4])) {
      r = evalSTRING(f.tok[4], false);
    } else {
      std::cerr << "***Syntax error: in " << word << " $ " << f.tok[4] << "\n";
      r = "UNDEFINED";
    }
  }
  if (!Facts::isRel(r)) std::cerr << "***Error: Cannot take '" << word << "' of " << r << "\n";
  if (isTempName(r))
    std::cerr << "***Error: Taking '" << word << "' of temporary relation: " << r << "\n";
  const NameNum rel = nameTab::nameNum(r);
  Appender out{nameTab::nameNum(f.t())};
  const int32_t start = Globals::DBSize();
  for (int32_t i = 1; i <= start; ++i) {
    if (Globals::DBRel()[i] != rel) continue;
    const NameNum s = Globals::DBSrc()[i], x = Globals::DBTrg()[i];
    // For each tuple (s, rel, x), the name edgeAsString makes for it becomes a new entity e. head
    // yields (e, x) and tail yields (s, e).
    const NameNum e = Prefixes::edgeAsString(s, rel, x);
    if (head)
      out.add(e, x, s, x);
    else
      out.add(s, e, s, x);
  }
  dedupAndReport(start, out.appended);
  bindRelation(f.t());
}

// Each entity of a mapped to a representative of its connected component (a undirected).
void stcForm(const Form& f) {
  const NameNum a = nameTab::nameNum(f.tok[4]);
  const int32_t names = nameTab::nameCount();
  auto& parent = Globals::nameTemp1();
  std::fill(parent.begin() + 1, parent.begin() + 1 + names, -1);
  const int32_t start = Globals::DBSize();
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  for (int32_t i = 1; i <= start; ++i)
    if (rel[i] == a) parent[src[i]] = src[i], parent[trg[i]] = trg[i];
  // Follows parent links to the root and counts the steps taken.
  auto leader = [&](NameNum x, int32_t& steps) {
    steps = 0;
    while (parent[x] != x) x = parent[x], ++steps;
    return x;
  };
  for (int32_t i = 1; i <= start; ++i) {
    if (rel[i] != a) continue;
    int32_t m = 0, d = 0;
    const NameNum r1 = leader(src[i], m);
    // Points the starting name straight at its root, which shortens later walks.
    parent[src[i]] = r1;
    const NameNum r2 = leader(trg[i], d);
    parent[trg[i]] = r2;
    // The root with the shorter walk is hung under the other one. When both ends share a root,
    // this only sets that root to itself.
    if (m > d)
      parent[r2] = r1;
    else
      parent[r1] = r2;
  }
  int32_t steps = 0;
  // Sends every member straight to its final root. Example: a = {(1,2),(2,3)} ends with 1 and 2
  // under 3, giving tuples (1,3), (2,3) and (3,3).
  for (NameNum k = 1; k <= names; ++k)
    if (parent[k] != -1) parent[k] = leader(k, steps);
  Appender out{nameTab::nameNum(f.t())};
  for (NameNum k = 1; k <= names; ++k)
    if (parent[k] != -1) out.add(k, parent[k], k, parent[k]);
  dedupAndReport(start, out.appended);
  bindRelation(f.t());
}

void rel2triplesetForm(const Form& f) {
  const std::string& a = f.tok[4];
  if (isTempName(a)) std::cerr << "***Error: 'rel2tripleset' of temporary relation: " << a << "\n";
  const NameNum rel = nameTab::nameNum(a);
  // Edge names in order of first occurrence; the set lists the newest first, as if each were
  // inserted in turn.
  std::vector<NameNum> edges;
  const int32_t size = Globals::DBSize();
  for (int32_t i = 1; i <= size; ++i)
    if (Globals::DBRel()[i] == rel)
      edges.push_back(Prefixes::edgeAsString(Globals::DBSrc()[i], rel, Globals::DBTrg()[i]));
  auto& seen = Globals::nameTemp1();
  // Clears only the entries the edge names use rather than the whole array; the second loop then
  // inserts each name once.
  for (NameNum e : edges) seen[e] = 0;
  const SetHandle s = sets::newEmptySet();
  for (NameNum e : edges)
    if (!seen[e]) {
      seen[e] = 1;
      sets::insertNew(s, e);
    }
  if (Globals::verbal()) std::cout << "   Created " << sets::count(s) << " elements.\n";
  bindSet(f.t(), s);
}

// Every tuple (s, a, x) is appended as (x, t, s). The report uses plainReport, with no duplicate
// pass.
void invForm(const Form& f) {
  const NameNum a = nameTab::nameNum(f.tok[4]);
  Appender out{nameTab::nameNum(f.t())};
  const int32_t start = Globals::DBSize();
  for (int32_t i = 1; i <= start; ++i) {
    if (Globals::DBRel()[i] != a) continue;
    const NameNum s = Globals::DBSrc()[i], x = Globals::DBTrg()[i];
    out.add(x, s, x, s);
  }
  plainReport(out.appended);
  bindRelation(f.t());
}

// With image true this is "set . rel" (srcDotRel); with image false it is "rel . set" (relDotTrg).
// The operand set is evaluated as a temporary and freed once the result exists.
void projectionForm(const Form& f, bool image) {
  const std::string& a = f.tok[3];
  const std::string& b = f.tok[5];
  if (f.tok[4] == "*")
    std::cerr << "***Warning: Use '.' instead of '*' in " << a << " * " << b << "\n";
  const SetHandle s = evalSetAsTempCanWarn(image ? a : b, false);
  const SetHandle result = image ? srcDotRel(s, b) : relDotTrg(a, s);
  sets::freeSet(s);
  bindSet(f.t(), result);
}

// The out edges (e :) or in edges (: e) of one entity.
void edgesForm(const Form& f, bool out) {
  const std::string& operand = out ? f.tok[3] : f.tok[4];
  const NameNum t = nameTab::nameNum(f.t());
  Appender app{t};
  const int32_t start = Globals::DBSize();
  // The entity comes from a string variable, from one element of a set, or from the operand
  // evaluated as a string.
  bool defined = true;
  std::string text;
  if (isSTRINGVar(operand)) {
    text = evalSTRING(operand, false);
  } else if (sets::isSetVar(operand)) {
    const SetHandle h = sets::findSetValue(operand);
    defined = sets::count(h) > 0;  // an empty set names no entity: the result is empty
    if (defined) text = nameTab::numName(sets::pickElement(h));
  } else {
    text = evalSTRING(operand, false);
  }
  if (defined) {
    const NameNum e = nameTab::nameNum(text);
    // Tuples appear with the relation name as an end. For example, with (p, owns, q) in the table,
    // "t = p :" adds (owns, q) and "t = : q" adds (p, owns).
    for (int32_t i = 1; i <= start; ++i) {
      const NameNum r = Globals::DBRel()[i], s = Globals::DBSrc()[i], x = Globals::DBTrg()[i];
      if (out && s == e) app.add(r, x, x, s);
      if (!out && x == e) app.add(s, r, x, s);
    }
  }
  plainReport(app.appended);
  bindRelation(f.t());
}

void closureForm(const Form& f, bool reflexive) {
  const NameNum t = nameTab::nameNum(f.t()), a = nameTab::nameNum(f.tok[3]);
  if (reflexive)
    reflexiveTransitiveClosure(t, a);
  else
    transitiveClosure2(t, a);
  bindRelation(f.t());
}

// dom, rng, ent of one relation (rel > 0) or of the whole table (rel == 0).
void endsForm(const Form& f, NameNum rel, bool sources, bool targets) {
  // Marks every name seen at the chosen ends and turns the marks into a set with array2list. rel 0
  // scans every relation.
  const int32_t names = nameTab::nameCount();
  auto& marks = Globals::nameTemp1();
  std::fill(marks.begin() + 1, marks.begin() + 1 + names, 0);
  const auto& r = Globals::DBRel();
  const auto& s = Globals::DBSrc();
  const auto& x = Globals::DBTrg();
  const int32_t size = Globals::DBSize();
  for (int32_t i = 1; i <= size; ++i) {
    if (rel != 0 && r[i] != rel) continue;
    if (sources) marks[s[i]] = 1;
    if (targets) marks[x[i]] = 1;
  }
  const SetHandle h = sets::newEmptySet();
  sets::array2list(marks, names, h);
  bindSet(f.t(), h);
}

void idForm(const Form& f) {
  const std::string& a = f.tok[4];
  // Only a warning: the operand is still evaluated as a set. A set created by that evaluation is
  // freed afterwards.
  if (!sets::isSetVar(a)) std::cerr << "***Assuming '" << a << "' is a set\n";
  SetHandle s = 0;
  bool isNew = false;
  evalSet(a, s, isNew);
  const NameNum t = nameTab::nameNum(f.t());
  // Adds (e, t, e) for each element, with no report and no duplicate pass.
  for (int32_t c = sets::firstLoc(s); c != 0; c = sets::nextLoc(c))
    Facts::insertDB(sets::element(c), t, sets::element(c));
  if (isNew) sets::freeSet(s);
  bindRelation(f.t());
}

void identityForm(const Form& f) {
  const int32_t names = nameTab::nameCount();
  auto& marks = Globals::nameTemp1();
  std::fill(marks.begin() + 1, marks.begin() + 1 + names, 0);
  const int32_t size = Globals::DBSize();
  // Marks each name that is the source or target of any tuple, so each such entity gets one tuple
  // (k, t, k).
  for (int32_t i = 1; i <= size; ++i) marks[Globals::DBSrc()[i]] = marks[Globals::DBTrg()[i]] = 1;
  const NameNum t = nameTab::nameNum(f.t());
  int32_t appended = 0;
  for (NameNum k = 1; k <= names; ++k)
    if (marks[k]) Facts::insertDB(k, t, k), ++appended;
  plainReport(appended);
  bindRelation(f.t());
}

void degreeForm(const Form& f, bool outDegree) {
  const NameNum b = nameTab::nameNum(f.tok[5]);
  const int32_t names = nameTab::nameCount();
  auto& counter = Globals::nameTemp1();
  std::fill(counter.begin() + 1, counter.begin() + 1 + names, 0);
  const int32_t size = Globals::DBSize();
  for (int32_t i = 1; i <= size; ++i)
    if (Globals::DBRel()[i] == b) ++counter[outDegree ? Globals::DBSrc()[i] : Globals::DBTrg()[i]];
  const NameNum t = nameTab::nameNum(f.t());
  const SetHandle s = sets::findSetValue(f.tok[3]);
  for (int32_t c = sets::firstLoc(s); c != 0; c = sets::nextLoc(c)) {
    const NameNum y = sets::element(c);
    // The count becomes a name. For example, y as the source of 3 tuples of b gives (y, t, "3"),
    // and an element with none gets "0".
    Facts::insertDB(y, t, nameTab::nameNum(std::to_string(counter[y])));
  }
  bindRelation(f.t());
}

void crossForm(const Form& f) {
  SetHandle s1 = 0, s2 = 0;
  bool new1 = false, new2 = false;
  evalSet(f.tok[3], s1, new1);
  evalSet(f.tok[5], s2, new2);
  addCrossProduct(s1, nameTab::nameNum(f.t()), s2);
  if (new1) sets::freeSet(s1);
  if (new2) sets::freeSet(s2);
}

void copyReport(int32_t appended, std::string_view t) {
  if (Globals::verbal()) std::cout << "Added " << appended << " tuples for relation " << t << "\n";
}

void copyRelationForm(const Form& f) {
  const NameNum a = nameTab::nameNum(f.tok[3]), t = nameTab::nameNum(f.t());
  // Only as far as a's last tuple: the count of a's tuples tells when all have been seen.
  const int32_t total = Globals::relCount()[a];
  const int32_t start = Globals::DBSize();
  int32_t appended = 0;
  // Stops once all of a's tuples are copied, and also stops at start, so the copies just appended
  // are never rescanned.
  for (int32_t i = 1; i <= start && appended < total; ++i) {
    if (Globals::DBRel()[i] != a) continue;
    const NameNum s = Globals::DBSrc()[i], x = Globals::DBTrg()[i];
    Facts::insertDB(s, t, x);
    if (Text::atProgressStep(++appended) && Globals::progress())
      std::cout << "    " << std::setw(3) << appended << " " << nameTab::numName(s) << " "
                << nameTab::numName(a) << " " << nameTab::numName(x) << "\n";
  }
  bindRelation(f.t());
  copyReport(appended, f.t());
}

void runRelationForm(AsgnForm form, Form& f) {
  const std::string& t = f.t();
  switch (form) {
    case AsgnForm::relUnion:
      unionForm(f);
      break;
    case AsgnForm::relDifference:
    // relMerge chooses difference or intersection from the operator token it receives.
    case AsgnForm::relIntersection: {
      bool l = false, r = false;
      relMerge(f.tok[4], nameTab::nameNum(t), nameTab::nameNum(f.tok[3]),
               nameTab::nameNum(f.tok[5]), l, r);
      break;
    }
    case AsgnForm::relComposition:
      relComposition(nameTab::nameNum(t), nameTab::nameNum(f.tok[3]), nameTab::nameNum(f.tok[5]));
      break;
    case AsgnForm::head:
    case AsgnForm::tail:
      headTailForm(f);
      break;
    case AsgnForm::stc:
      stcForm(f);
      break;
    case AsgnForm::rel2tripleset:
      rel2triplesetForm(f);
      break;
    case AsgnForm::inverse:
      invForm(f);
      break;
    case AsgnForm::setDotRel:
      projectionForm(f, true);
      break;
    case AsgnForm::relDotSet:
      projectionForm(f, false);
      break;
    case AsgnForm::edgesOf:
      edgesForm(f, true);
      break;
    case AsgnForm::edgesTo:
      edgesForm(f, false);
      break;
    case AsgnForm::closure:
      closureForm(f, false);
      break;
    case AsgnForm::reflexiveClosure:
      closureForm(f, true);
      break;
    // Only registers t as a relation name; no tuples are added.
    case AsgnForm::emptyRel:
      bindRelation(t);
      break;
    case AsgnForm::domain:
      endsForm(f, nameTab::nameNum(f.tok[4]), true, false);
      break;
    case AsgnForm::range:
      endsForm(f, nameTab::nameNum(f.tok[4]), false, true);
      break;
    case AsgnForm::entities:
      endsForm(f, nameTab::nameNum(f.tok[4]), true, true);
      break;
    case AsgnForm::id:
      idForm(f);
      break;
    case AsgnForm::allDomain:
      endsForm(f, 0, true, false);
      break;
    case AsgnForm::allRange:
      endsForm(f, 0, false, true);
      break;
    case AsgnForm::allEntities:
      bindSet(t, newENTSet());
      break;
    case AsgnForm::relNameSet:
      bindSet(t, sets::copySet(Facts::relNames()));
      break;
    case AsgnForm::identity:
      identityForm(f);
      break;
    case AsgnForm::outdegree:
      degreeForm(f, true);
      break;
    case AsgnForm::indegree:
      degreeForm(f, false);
      break;
    case AsgnForm::crossProduct:
      crossForm(f);
      break;
    case AsgnForm::relCopy:
      copyRelationForm(f);
      break;
    case AsgnForm::emptySet:
    case AsgnForm::setNameSet:
    case AsgnForm::stringNameSet:
    case AsgnForm::negation:
    case AsgnForm::booleanNot:
    case AsgnForm::setCount:
    case AsgnForm::setTotal:
    case AsgnForm::setAverage:
    case AsgnForm::setMax:
    case AsgnForm::setMin:
    case AsgnForm::dollar:
    case AsgnForm::getenv:
    case AsgnForm::sysexec:
    case AsgnForm::sysexec2:
    case AsgnForm::shellQuote:
    case AsgnForm::pick:
    case AsgnForm::relCount:
    case AsgnForm::arithmetic:
    case AsgnForm::setGrep:
    case AsgnForm::grep:
    case AsgnForm::setIn:
    case AsgnForm::in:
    case AsgnForm::setIs:
    case AsgnForm::is:
    case AsgnForm::relComparison:
    case AsgnForm::numberComparison:
    case AsgnForm::setComparison:
    case AsgnForm::stringComparison:
    case AsgnForm::booleanConnective:
    case AsgnForm::cat:
    case AsgnForm::triple2relname:
    case AsgnForm::setUnion:
    case AsgnForm::setConstructor:
    case AsgnForm::setDifference:
    case AsgnForm::setIntersection:
    case AsgnForm::prefix:
    case AsgnForm::suffix:
    case AsgnForm::quotedString:
    case AsgnForm::stringCopy:
    case AsgnForm::literalString:
    case AsgnForm::setCopy:
    case AsgnForm::setOfWord:
      runValueForm(form, f);
      break;
    // Unreachable from assignOpCommands, which returns before dispatch on none; the program is
    // halted if it is ever reached.
    case AsgnForm::none:
      unhandledForm(form);
  }
}
}  // namespace

// Halts the program with status 255.
void unhandledForm(AsgnForm form) {
  std::cerr << "### Kalc internal error: assignment form " << static_cast<int>(form)
            << " has no implementation\n";
  Globals::stopNow(255);
}

// Hands a temporary relation's tuples to target by relabeling them instead of copying. Only a
// temporary that is a relation, and neither a string nor a set variable, qualifies, and never
// while progress output is on. A negative count from relabelTail means nothing was moved, and
// false is returned.
bool moveTempRelation(std::string_view target, std::string_view value) {
  if (Globals::progress() || !isTempName(value) || !Facts::isRel(value) || isSTRINGVar(value) ||
      sets::isSetVar(value))
    return false;
  const NameNum v = nameTab::nameNum(value);
  const int32_t moved = Globals::relabelTail(v, nameTab::nameNum(target));
  if (moved < 0) return false;
  bindRelation(target);
  // The temporary's name leaves the relation-name set because its tuples now belong to target.
  sets::deleteFromSet(Facts::relNames(), v);
  copyReport(moved, target);
  return true;
}

// Registers the name only; the tuples must already be in the table under it.
void bindRelation(std::string_view t) {
  sets::insertIntoSet(Facts::relNames(), nameTab::nameNum(t));
}

void bindSet(std::string_view t, SetHandle h) { sets::assignSetVar(t, h); }

namespace {
// Names whose last assignment failed. std::less<> lets the lookups take a string_view without
// building a string.
std::set<std::string, std::less<>> failedTargets;
}  // namespace

void markFailed(std::string_view target) { failedTargets.emplace(target); }

bool failedValue(std::string_view name) { return failedTargets.count(name) != 0; }

void bindString(std::string_view t, std::string_view value) {
  // A successful string assignment clears the failed mark; the emptiness test skips the lookup in
  // the usual case.
  if (!failedTargets.empty()) {
    const auto it = failedTargets.find(t);
    if (it != failedTargets.end()) failedTargets.erase(it);
  }
  if (isSTRINGVar(t))
    assignExistingSTRINGVar(t, value);
  else
    makeSTRINGVar(t, value);
}
}  // namespace asgnop

// ok is false when the line is not "x = ..." (fewer than 3 tokens, or token 2 not "=") or when no
// form matches; the caller can then try another reading of the line.
void assignOpCommands(TokenArray& tokens, int32_t count, bool& ok) {
  ok = true;
  asgnop::Form f{tokens, count};
  const asgnop::AsgnForm form = count >= 3 && tokens[2] == "="
                                    ? asgnop::matchForm(tokens, count, asgnop::OperandKinds{})
                                    : asgnop::AsgnForm::none;
  if (form == asgnop::AsgnForm::none) {
    ok = false;
    return;
  }
  asgnop::runRelationForm(form, f);
}
}  // namespace KalcModule
