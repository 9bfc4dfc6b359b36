// eval/asgnop.cpp: elementary assignments. A token array "t = operands" is compared with an
// ordered list of 70 forms (shapes of tokens plus conditions on the kinds of the operands); the
// first that matches runs and binds t. This is the one place where operators get their meaning:
// the same "+" is relation union, number addition or set union depending on the operands.
// This file holds the dispatch and the forms that compute relations; valforms.cpp the rest.
#include "eval/asgnop.h"

#include <iomanip>
#include <iostream>

#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/prefixes.h"
#include "relops/relops.h"

namespace KalcModule {
namespace asgnop {
namespace {
bool isOneOf(const std::string& w, std::initializer_list<const char*> words) {
  for (const char* x : words)
    if (w == x) return true;
  return false;
}

bool isCmp(const std::string& w) { return isOneOf(w, {"==", "~=", "=", "<", ">", "<=", ">="}); }

// The number (1 .. 70) of the first form the tokens match, or 0. The conditions are tested in
// the order written, so their side effects (isRel interns what it tests) happen in that order.
int matchForm(const Form& f) {
  const TokenArray& k = f.tok;
  const int32_t n = f.n;
  if (n == 5) {
    const std::string& op = k[4];
    if (op == "+" && Facts::isRel(k[3]) && Facts::isRel(k[5])) return 1;
    if (op == "-" && Facts::isRel(k[3]) && Facts::isRel(k[5])) return 2;
    if (op == "^" && Facts::isRel(k[3]) && Facts::isRel(k[5])) return 3;
    if ((op == "*" || op == "o") && Facts::isRel(k[3]) && Facts::isRel(k[5])) return 4;
  }
  if (n == 4 && (k[3] == "head" || k[3] == "headDollar")) return 5;
  if (n == 4 && (k[3] == "tail" || k[3] == "tailDollar")) return 6;
  if (n == 4 && k[3] == "stc" && Facts::isRel(k[4])) return 7;
  if (n == 4 && k[3] == "rel2tripleset" && Facts::isRel(k[4])) return 8;
  if (n == 4 && k[3] == "inv" && Facts::isRel(k[4])) return 9;
  if (n == 5 && (k[4] == "." || k[4] == "*") && Facts::isRel(k[5])) return 10;
  if (n == 5 && (k[4] == "." || k[4] == "*") && Facts::isRel(k[3])) return 11;
  if (n == 4 && k[4] == ":") return 12;
  if (n == 4 && k[3] == ":") return 13;
  if (n == 4 && k[4] == "+" && Facts::isRel(k[3])) return 14;
  if (n == 4 && k[4] == "*" && Facts::isRel(k[3])) return 15;
  if (n == 3 && k[3] == "EMPTYREL") return 16;
  if (n == 4 && k[3] == "dom" && Facts::isRel(k[4])) return 17;
  if (n == 4 && k[3] == "rng" && Facts::isRel(k[4])) return 18;
  if (n == 4 && k[3] == "ent" && Facts::isRel(k[4])) return 19;
  if (n == 4 && k[3] == "id") return 20;
  if (n == 3) {
    const char* const keywords[] = {"EMPTYSET", "DOM",      "RNG",         "ENT",
                                    "relnames", "setnames", "stringnames", "ID"};
    for (int i = 0; i < 8; ++i)
      if (k[3] == keywords[i]) return 21 + i;
  }
  if (n == 4) {
    const std::string& op = k[3];
    const std::string& a = k[4];
    if (op == "-" && isNumeric(a)) return 29;
    if ((op == "not" || op == "~") && isBOOL(a)) return 30;
    if (op == "#" && sets::isSetVar(a)) return 31;
    if (op == "total" && sets::isSetVar(a)) return 32;
    if (op == "avg" && sets::isSetVar(a)) return 33;
    if (op == "max" && sets::isSetVar(a)) return 34;
    if (op == "min" && sets::isSetVar(a)) return 35;
    const char* const system[] = {"$", "getenv", "sysexec", "sysexec2"};
    for (int i = 0; i < 4; ++i)
      if (op == system[i] && !sets::isSetVar(a) && !Facts::isRel(a)) return 36 + i;
    if (op == "pick" && sets::isSetVar(a)) return 40;
    if (op == "#" && Facts::isRel(a)) return 41;
  }
  if (n == 5) {
    const std::string& a = k[3];
    const std::string& op = k[4];
    const std::string& b = k[5];
    if (isOneOf(op, {"+", "-", "*", "/", "div", "mod"}) && isNumeric(a) && isNumeric(b)) return 42;
    if (op == "outdegree" && sets::isSetVar(a) && Facts::isRel(b)) return 43;
    if (op == "indegree" && sets::isSetVar(a) && Facts::isRel(b)) return 44;
    if (op == "grep" && sets::isSetVar(a)) return 45;
  }
  if (n == 4 && k[3] == "grep") return 46;
  if (n == 5 && k[4] == "in" && sets::isSetVar(k[3])) return 47;
  if (n == 4 && k[3] == "in") return 48;
  if (n == 5 && k[4] == "is" && sets::isSetVar(k[3])) return 49;
  if (n == 4 && k[3] == "is") return 50;
  if (n == 5 && isCmp(k[4])) {
    if (Facts::isRel(k[3]) && Facts::isRel(k[5])) return 51;
    if (isNumeric(k[3]) && isNumeric(k[5])) return 52;
    if (sets::isSetVar(k[3]) || sets::isSetVar(k[5])) return 53;
    return 54;
  }
  if (n == 5 && isOneOf(k[4], {"and", "&", "or"}) && isBOOL(k[3]) && isBOOL(k[5])) return 55;
  if (n == 5 && k[4] == "cat") return 56;
  if (n == 4 && k[3] == "triple2relname") return 57;
  if (n == 5 && k[4] == "+") return 58;
  if (n >= 5 && n % 2 == 1 && k[3] == "{" && k[n] == "}") return 59;
  if (n == 5 && k[4] == "-") return 60;
  if (n == 5 && k[4] == "^") return 61;
  if (n == 5 && k[4] == "X") return 62;
  if (n == 5 && k[3] == "prefix") return 63;
  if (n == 5 && k[3] == "suffix") return 64;
  if (n == 3) {
    const std::string& a = k[3];
    if (Facts::isRel(a)) return 65;
    if (isQuoted(a)) return 66;
    if (isSTRINGVar(a)) return 67;
    if (isNumeric(a) || isBOOL(a)) return 68;
    if (sets::isSetVar(a)) return 69;
    return 70;
  }
  return 0;
}

// ---- Shared mechanics of the relation forms.

std::string padRight(std::string_view s, size_t width) {
  std::string r(s);
  if (r.size() < width) r.append(width - r.size(), ' ');
  return r;
}

// Appends (rel, src, trg); with progress on, every 1000th appended tuple is shown with the two
// names the form chooses.
struct Appender {
  NameNum rel;
  int32_t appended = 0;
  void add(NameNum src, NameNum trg, NameNum shown1, NameNum shown2) {
    Facts::insertDB(src, rel, trg);
    if (++appended % 1000 == 0 && Globals::progress())
      std::cout << std::setw(3) << appended << " " << padRight(nameTab::numName(shown1), 25) << " "
                << nameTab::numName(shown2) << "\n";
  }
};

void plainReport(int32_t appended) {
  if (Globals::verbal())
    std::cout << "   Added " << appended << " tuples. DBSize is " << Globals::DBSize() << "\n";
}

// Removes repeated tuples among those appended since position start, then reports.
void dedupAndReport(int32_t start, int32_t appended) {
  deleteDuplicateTuples(start + 1);
  const int32_t added = Globals::DBSize() - start;
  if (Globals::verbal())
    std::cout << "   Added " << added << " tuples. DBSize is " << Globals::DBSize() << ", deleted "
              << appended - added << " duplicates\n";
}

// ---- Relation forms.

void unionForm(const Form& f) {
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
  auto leader = [&](NameNum x, int32_t& steps) {
    steps = 0;
    while (parent[x] != x) x = parent[x], ++steps;
    return x;
  };
  for (int32_t i = 1; i <= start; ++i) {
    if (rel[i] != a) continue;
    int32_t m = 0, d = 0;
    const NameNum r1 = leader(src[i], m);
    parent[src[i]] = r1;
    const NameNum r2 = leader(trg[i], d);
    parent[trg[i]] = r2;
    if (m > d)
      parent[r2] = r1;
    else
      parent[r1] = r2;
  }
  int32_t steps = 0;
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
  if (!sets::isSetVar(a)) std::cerr << "***Assuming '" << a << "' is a set\n";
  SetHandle s = 0;
  bool isNew = false;
  evalSet(a, s, isNew);
  const NameNum t = nameTab::nameNum(f.t());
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
  for (int32_t i = 1; i <= start && appended < total; ++i) {
    if (Globals::DBRel()[i] != a) continue;
    const NameNum s = Globals::DBSrc()[i], x = Globals::DBTrg()[i];
    Facts::insertDB(s, t, x);
    if (++appended % 1000 == 0 && Globals::progress())
      std::cout << "    " << std::setw(3) << appended << " " << nameTab::numName(s) << " "
                << nameTab::numName(a) << " " << nameTab::numName(x) << "\n";
  }
  bindRelation(f.t());
  copyReport(appended, f.t());
}

void runRelationForm(int number, Form& f) {
  const std::string& t = f.t();
  switch (number) {
    case 1:
      unionForm(f);
      break;
    case 2:
    case 3: {
      bool l = false, r = false;
      relMerge(f.tok[4], nameTab::nameNum(t), nameTab::nameNum(f.tok[3]),
               nameTab::nameNum(f.tok[5]), l, r);
      break;
    }
    case 4:
      relComposition(nameTab::nameNum(t), nameTab::nameNum(f.tok[3]), nameTab::nameNum(f.tok[5]));
      break;
    case 5:
    case 6:
      headTailForm(f);
      break;
    case 7:
      stcForm(f);
      break;
    case 8:
      rel2triplesetForm(f);
      break;
    case 9:
      invForm(f);
      break;
    case 10:
      projectionForm(f, true);
      break;
    case 11:
      projectionForm(f, false);
      break;
    case 12:
      edgesForm(f, true);
      break;
    case 13:
      edgesForm(f, false);
      break;
    case 14:
      closureForm(f, false);
      break;
    case 15:
      closureForm(f, true);
      break;
    case 16:
      bindRelation(t);
      break;
    case 17:
      endsForm(f, nameTab::nameNum(f.tok[4]), true, false);
      break;
    case 18:
      endsForm(f, nameTab::nameNum(f.tok[4]), false, true);
      break;
    case 19:
      endsForm(f, nameTab::nameNum(f.tok[4]), true, true);
      break;
    case 20:
      idForm(f);
      break;
    case 22:
      endsForm(f, 0, true, false);
      break;
    case 23:
      endsForm(f, 0, false, true);
      break;
    case 24:
      bindSet(t, newENTSet());
      break;
    case 25:
      bindSet(t, sets::copySet(Facts::relNames()));
      break;
    case 28:
      identityForm(f);
      break;
    case 43:
      degreeForm(f, true);
      break;
    case 44:
      degreeForm(f, false);
      break;
    case 62:
      crossForm(f);
      break;
    case 65:
      copyRelationForm(f);
      break;
    default:
      runValueForm(number, f);
      break;
  }
}
}  // namespace

bool moveTempRelation(std::string_view target, std::string_view value) {
  if (Globals::progress() || !isTempName(value) || !Facts::isRel(value) || isSTRINGVar(value) ||
      sets::isSetVar(value))
    return false;
  const NameNum v = nameTab::nameNum(value);
  const int32_t moved = Globals::relabelTail(v, nameTab::nameNum(target));
  if (moved < 0) return false;
  bindRelation(target);
  sets::deleteFromSet(Facts::relNames(), v);
  copyReport(moved, target);
  return true;
}

void bindRelation(std::string_view t) {
  sets::insertIntoSet(Facts::relNames(), nameTab::nameNum(t));
}

void bindSet(std::string_view t, SetHandle h) { sets::assignSetVar(t, h); }

void bindString(std::string_view t, std::string_view value) {
  if (isSTRINGVar(t))
    assignExistingSTRINGVar(t, value);
  else
    makeSTRINGVar(t, value);
}
}  // namespace asgnop

void assignOpCommands(TokenArray& tokens, int32_t count, bool& ok) {
  ok = true;
  asgnop::Form f{tokens, count};
  const int number = count >= 3 && tokens[2] == "=" ? asgnop::matchForm(f) : 0;
  if (number == 0) {
    ok = false;
    return;
  }
  asgnop::runRelationForm(number, f);
}
}  // namespace KalcModule
