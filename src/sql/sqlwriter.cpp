// sql/sqlwriter.cpp: the SQL writer. A statement is parsed by the expression parser exactly as
// the evaluator parses it; instead of computing, every elementary assignment (t = operands)
// becomes one common table expression (CTE) named after nothing but a counter, and the
// statement ends with a SELECT, or with CREATE TABLE for an assignment, that reads the last one.
//
// Values. A relation is a bag of (src, trg) rows, a set a table of distinct e rows, and numbers,
// booleans and strings are scalars: a text known while translating (literals, and what is
// computed from literals only, folded with kalc's own rules), or an SQL expression (counts,
// comparisons and the booleans and integer sums built from them). A variable is a table
// kalc_<name>_<k> (relations and sets, and computed scalars as one row v), made by its
// assignment and dropped when it is assigned again; a known string lives only here.
// Where the select list takes no scalar subquery (Trino, as the grammar that checks its scripts
// reads it), a count, an EXISTS (as COUNT(*) > 0 over the same rows) and a variable's value are
// one-row tables instead, a count and an EXISTS as a CTE, and whatever selects the scalar cross
// joins the tables its expression reads: one row times one row keeps the single row it selects.
//
// How the forms map (a, b the operands, r a relation's rows):
//   r1 + r2          UNION (distinct: kalc deletes the union's duplicates)
//   r1 - r2          the rows of r1 with NOT EXISTS a row of r2 equal to them: r1's duplicates
//                    stay, as kalc keeps every left tuple that the right side lacks
//   r1 ^ r2          INTERSECT (distinct)
//   r1 o r2, r1 * r2 SELECT DISTINCT join on r1.trg = r2.src
//   inv r            trg, src (duplicates stay, as kalc's inverse copies every tuple)
//   r+               WITH RECURSIVE c AS (r UNION c join r), or the unrolled form below
//   r*               r+ UNION the identity on every entity of the tuple table (see below)
//   dom, rng, ent    SELECT DISTINCT of the columns; id s: e, e
//   s . r, r . s     SELECT DISTINCT the other column where one column is IN s
//   s1 X s2          CROSS JOIN (distinct, as both sets are)
//   head r, tail r   the edge name '[_' || r || ',_' || src || ',_' || trg || '_]' (distinct)
//   s outdegree r    s LEFT JOIN r, COUNT per element, the count as text (0 for none)
//   e :, : e         over the whole tuple table with its rel column (see below)
//   # r, # s         COUNT(*): a relation's duplicates count, as in kalc
//   comparisons      of relations and sets: EXISTS of each side EXCEPT the other; of numbers:
//                    the SQL comparison; of strings: folded when both are known
//   UNION, EXCEPT, INTERSECT are distinct by default; BigQuery gets them spelled DISTINCT
//   sets             UNION, EXCEPT, INTERSECT; { e1, ... } a UNION of literal rows
//   keywords         EMPTYREL, EMPTYSET: no rows of facts; ID, DOM, RNG, ENT: see below
// Copies of relations keep their duplicates; everything that kalc builds duplicate-free is
// DISTINCT here. That is what makes # agree: kalc counts tuples, duplicates included.
//
// The whole tuple table. ID, DOM, RNG, ENT, the identity of R*, e : and : e read every tuple that
// kalc's table holds at that moment: the facts of the relations that no assignment has replaced,
// every relation variable's rows under its name, and the rows of every temporary of the current
// statement that is still alive (an operand not yet consumed: in a + ID, a's copy is in the table
// while ID is computed, and the identity of R* counts the copy of R). The writer tracks this as
// kalc does: an assignment removes the relation of its name (so facts WHERE rel NOT IN the names
// assigned so far), the runner's release hook ends a temporary when its consumer has run, and
// the temporaries alive at each form are in the live map. Those rows are then one UNION ALL.
//
// Closures. With recursion (duckdb, postgresql, sqlite): a recursive CTE over UNION, which ends
// on cycles because rows are distinct. Unrolled (the other dialects, or --rounds N): statements
// before the statement's own, semi-naive: c := distinct r, d0 := c, then N rounds of
// d_i := (d_{i-1} join r) EXCEPT c; c += d_i; followed by a check that fails the script when d_N
// still holds a row (a closure that N rounds did not finish is never returned): PostgreSQL raises
// an exception in a DO block, DuckDB error(), Trino fail(), Spark raise_error(), BigQuery ERROR(),
// and SQLite, which has no error function, inserts the count into a table whose CHECK constraint
// (named closure_not_complete_within_rounds) refuses anything but 0.
//
// Names. Every name is a string literal: doubled quotes where SQL's standard literals hold, and
// backslash escapes where the dialect's literals take them (Spark, BigQuery); user text never
// becomes an identifier (table names are kalc_, a variable name's letters, digits and _, and a
// counter), and comments lose their line ends. A bare word that names no variable is read as a
// relation of facts: the writer does not know which relations the facts will hold.
//
// What has no SQL form is refused with the construct named (the caller writes nothing): what
// needs a value while translating (if, loop, for, exec, $ indirection, getenv, sysexec), stc
// (its representatives follow kalc's tuple order), pick, the aggregates and pattern forms, and
// printing of computed arithmetic (kalc writes large results in its own exponent notation).
#include "sql/sqlwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "eval/asgnop.h"
#include "eval/parser.h"
#include "factbase/numtext.h"

namespace {
using KalcModule::TokenArray;
using KalcModule::asgnop::AsgnForm;
using SqlWriter::Dialect;

// A construct without SQL form: why, naming it.
struct Refused {
  std::string why;
};
[[noreturn]] void refuse(std::string why) { throw Refused{std::move(why)}; }

enum class Kind { relation, set, scalar };
enum class ScalarKind { text, count, arithmetic, boolean };

struct Value {
  Kind kind = Kind::scalar;
  std::string from;  // relation or set: a CTE or table name
  // scalars
  ScalarKind scalar = ScalarKind::text;
  bool known = false;
  std::string text;  // known: kalc's text of the value
  std::string expr;  // not known: an SQL expression
  // not known, where the select list takes no subquery: the one-row tables expr reads columns
  // of, cross joined in the FROM of whatever selects it
  std::vector<std::string> rows;
};

struct Variable {
  bool hasRel = false, hasSet = false, hasStr = false;
  std::string relTable, setTable;
  Value str;
  std::string strTable;  // a computed scalar's one-row table, or empty
};

struct State {
  SqlWriter::Options options;
  std::ostringstream out;
  std::map<std::string, Variable> vars;
  std::set<std::string> assigned;  // every name assigned: facts of that relation are gone
  int32_t tableCount = 0, cteCount = 0;
  bool computed = false;  // a line other than a load was translated
  bool ended = false;
  bool loaded = false;
  // the current statement
  std::map<std::string, Value> temps;  // alive, by temporary name
  std::vector<std::string> ctes;
  bool recursive = false;
  std::vector<std::string> scratch;  // tables of unrolled closures, dropped after the statement
} st;

Dialect dialect() { return st.options.dialect; }

std::string textType() {
  switch (dialect()) {
    case Dialect::duckdb:
    case Dialect::trino:
      return "VARCHAR";
    case Dialect::postgresql:
    case Dialect::sqlite:
      return "TEXT";
    case Dialect::spark:
    case Dialect::bigquery:
      return "STRING";
  }
  return "TEXT";
}

// Set operators: bare (distinct by default), but BigQuery refuses a bare one.
std::string setOp(const char* op) {
  return std::string(" ") + op + (dialect() == Dialect::bigquery ? " DISTINCT " : " ");
}

std::string lit(std::string_view text) { return SqlWriter::literal(dialect(), text); }

// A comment line: nothing in it can end the comment early.
std::string comment(std::string_view text) {
  std::string c = "-- ";
  for (char ch : text) c += ch == '\n' || ch == '\r' ? ' ' : ch;
  return c + "\n";
}

bool isTemp(const std::string& w) { return KalcModule::isTempName(w); }

// A bare word that can name a relation of facts.
bool wordLike(const std::string& w) {
  if (w.empty() || w == KalcModule::eofToken) return false;
  const unsigned char c = static_cast<unsigned char>(w[0]);
  return std::string_view("(){},=+-*/^~<>#&:.\"'").find(static_cast<char>(c)) ==
         std::string_view::npos;
}

bool isKeyword(const std::string& w) {
  return Text::isOneOf(w, {"ID", "EMPTYREL", "DOM", "RNG", "ENT", "EMPTYSET", "relnames",
                           "setnames", "stringnames"});
}

const Variable* var(const std::string& name) {
  auto it = st.vars.find(name);
  return it == st.vars.end() ? nullptr : &it->second;
}

const Value* temp(const std::string& name) {
  auto it = st.temps.find(name);
  return it == st.temps.end() ? nullptr : &it->second;
}

// A bare word read as a relation of facts: one that no assignment replaced.
bool factRelation(const std::string& w) {
  if (isTemp(w) || KalcModule::isQuoted(w) || !wordLike(w) || isKeyword(w)) return false;
  if (numText::isNumber(w) || w == "true" || w == "false") return false;
  return st.assigned.count(w) == 0 && var(w) == nullptr;
}

// The operand kinds of the script, for the form table.
struct Kinds : KalcModule::asgnop::OperandKinds {
  bool isRel(const std::string& w) const override {
    if (const Value* v = temp(w)) return v->kind == Kind::relation;
    if (const Variable* v = var(w)) return v->hasRel;
    return factRelation(w);
  }
  bool isSetVar(const std::string& w) const override {
    if (const Value* v = temp(w)) return v->kind == Kind::set;
    const Variable* v = var(w);
    return v != nullptr && v->hasSet;
  }
  bool isStringVar(const std::string& w) const override {
    if (const Value* v = temp(w)) return v->kind == Kind::scalar;
    const Variable* v = var(w);
    return v != nullptr && v->hasStr;
  }
  static bool numericValue(const Value& v) {
    if (v.known) return numText::isNumber(v.text);
    return v.scalar == ScalarKind::count || v.scalar == ScalarKind::arithmetic;
  }
  static bool boolValue(const Value& v) {
    if (v.known) return v.text == "true" || v.text == "false";
    return v.scalar == ScalarKind::boolean;
  }
  bool isNumeric(const std::string& w) const override {
    if (numText::isNumber(w)) return true;
    const Value* v = stringValue(w);
    return v != nullptr && numericValue(*v);
  }
  bool isBool(const std::string& w) const override {
    if (w == "true" || w == "false") return true;
    const Value* v = stringValue(w);
    return v != nullptr && boolValue(*v);
  }
  static const Value* stringValue(const std::string& w) {
    if (const Value* v = temp(w)) return v->kind == Kind::scalar ? v : nullptr;
    const Variable* v = var(w);
    return v != nullptr && v->hasStr ? &v->str : nullptr;
  }
};

// ---- Building the statement.

std::string newCte(const std::string& body, const std::string& columns = "") {
  const std::string name = "kalc_t" + std::to_string(++st.cteCount);
  st.ctes.push_back(name + columns + " AS (" + body + ")");
  return name;
}

std::string withClause() {
  if (st.ctes.empty()) return "";
  std::string w = st.recursive ? "WITH RECURSIVE " : "WITH ";
  for (size_t i = 0; i < st.ctes.size(); ++i) w += (i == 0 ? "" : ",\n     ") + st.ctes[i];
  return w + "\n";
}

std::string tableName(const std::string& varName) {
  std::string t = "kalc_";
  if (varName.size() <= 40 && std::all_of(varName.begin(), varName.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
      }))
    t += varName + "_";
  else
    t += "v";
  return t + std::to_string(++st.tableCount);
}

std::string create(const std::string& table) {
  return std::string(dialect() == Dialect::bigquery ? "CREATE TEMP TABLE " : "CREATE TABLE ") +
         table + " AS ";
}
std::string dropIfExists(const std::string& table) {
  return "DROP TABLE IF EXISTS " + table + ";\n";
}

// The rows of the whole tuple table at this moment, with their relation names.
std::string allTuples(bool withTemps = true) {
  std::string q = "SELECT rel, src, trg FROM facts";
  if (!st.assigned.empty()) {
    q += " WHERE rel NOT IN (";
    bool first = true;
    for (const std::string& n : st.assigned) {
      q += (first ? "" : ", ") + lit(n);
      first = false;
    }
    q += ")";
  }
  for (const auto& [name, v] : st.vars)
    if (v.hasRel) q += " UNION ALL SELECT " + lit(name) + ", src, trg FROM " + v.relTable;
  if (withTemps)
    for (const auto& [name, v] : st.temps)
      if (v.kind == Kind::relation)
        q += " UNION ALL SELECT " + lit(name) + ", src, trg FROM " + v.from;
  return q;
}

std::string allEntities() {
  const std::string all = newCte(allTuples());
  return newCte("SELECT src AS e FROM " + all + setOp("UNION") + "SELECT trg FROM " + all);
}

Value relation(const std::string& body) {
  Value v;
  v.kind = Kind::relation;
  v.from = newCte(body);
  return v;
}
Value setOf(const std::string& body) {
  Value v;
  v.kind = Kind::set;
  v.from = newCte(body);
  return v;
}
Value knownText(std::string text) {
  Value v;
  v.known = true;
  v.text = std::move(text);
  return v;
}
Value computed(ScalarKind kind, std::string expr, std::vector<std::string> rows = {}) {
  Value v;
  v.scalar = kind;
  v.expr = std::move(expr);
  v.rows = std::move(rows);
  return v;
}

// Trino's select list takes no scalar subquery in the grammar the tests parse it with: there a
// count, an EXISTS and a variable's value are one-row tables, cross joined where they are read.
bool rowScalars() { return dialect() == Dialect::trino; }

// The one-row tables of the given scalars, each once.
std::vector<std::string> rowsOf(std::initializer_list<const Value*> values) {
  std::vector<std::string> rows;
  for (const Value* v : values)
    for (const std::string& r : v->rows)
      if (std::find(rows.begin(), rows.end(), r) == rows.end()) rows.push_back(r);
  return rows;
}

// The FROM clause that makes the given one-row tables readable, or nothing.
std::string fromRows(const std::vector<std::string>& rows) {
  std::string f;
  for (size_t i = 0; i < rows.size(); ++i) f += (i == 0 ? " FROM " : " CROSS JOIN ") + rows[i];
  return f;
}

// The column v of a one-row table.
Value tableScalar(ScalarKind kind, const std::string& table) {
  if (rowScalars()) return computed(kind, table + ".v", {table});
  return computed(kind, "(SELECT v FROM " + table + ")");
}

// The value an operand token stands for (a temporary, or a user's name as the copy form reads it).
Value operand(const std::string& w) {
  if (const Value* v = temp(w)) return *v;
  refuse("the operand " + w);  // the parser copies every operand first: never reached
}

std::string relFrom(const std::string& w) { return operand(w).from; }

// A scalar as an SQL expression.
std::string scalarSql(const Value& v) {
  if (!v.known) return v.expr;
  if (v.text == "true") return "(1 = 1)";
  if (v.text == "false") return "(1 = 0)";
  double d = 0;
  if (numText::isNumber(v.text, &d)) {
    long long k = 0;
    if (numText::isInteger(v.text, &k)) return std::to_string(k);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return buf;
  }
  return lit(v.text);
}

// A scalar as text, the way kalc prints it.
std::string scalarText(const Value& v) {
  if (v.known) return lit(v.text);
  switch (v.scalar) {
    case ScalarKind::count:
      return "CAST(" + v.expr + " AS " + textType() + ")";
    case ScalarKind::boolean:
      return "CASE WHEN " + v.expr + " THEN 'true' ELSE 'false' END";
    case ScalarKind::arithmetic:
      refuse("printing computed arithmetic (kalc writes large results in its own notation)");
    case ScalarKind::text:
      break;
  }
  refuse("a computed string");
}

// The set an operand stands for where a set is wanted: a set, or the one-element set of a known
// string (kalc's evalSet and evalSetAsTempCanWarn).
std::string setFrom(const std::string& w) {
  const Value v = operand(w);
  if (v.kind == Kind::set) return v.from;
  if (v.kind == Kind::scalar && v.known) return newCte("SELECT " + lit(v.text) + " AS e");
  if (v.kind == Kind::scalar && v.scalar == ScalarKind::count)
    return newCte("SELECT " + scalarText(v) + " AS e" + fromRows(v.rows));
  refuse(v.kind == Kind::relation ? "a relation where a set is wanted"
                                  : "a computed value where a set is wanted");
}

std::string edgeName(const std::string& rel) {
  return "'[_' || " + lit(rel) + " || ',_' || src || ',_' || trg || '_]'";
}

// The relation a raw operand token names (head, tail, rel2tripleset take the name itself).
std::string namedRelation(const std::string& w, const std::string& op) {
  if (const Variable* v = var(w); v != nullptr && v->hasRel) return v->relTable;
  if (factRelation(w)) return "(SELECT src, trg FROM facts WHERE rel = " + lit(w) + ") kalc_f";
  refuse("'" + op + "' of " + w + " (it takes the name of a relation)");
}

// A comparison of two row sources with the given columns, from the left and right extras.
Value comparison(const std::string& op, const std::string& a, const std::string& b,
                 const std::string& cols) {
  std::vector<std::string> rows;
  const auto extra = [&](const std::string& x, const std::string& y) {
    const std::string q = "SELECT " + cols + " FROM " + x + setOp("EXCEPT") + "SELECT " + cols +
                          " FROM " + y;
    if (!rowScalars()) return "EXISTS (" + q + ")";
    rows.push_back(newCte("SELECT COUNT(*) > 0 AS v FROM (" + q + ") x"));
    return rows.back() + ".v";
  };
  const bool onlyLeft = op == "<=", onlyRight = op == ">=";
  const std::string left = onlyRight ? "" : extra(a, b), right = onlyLeft ? "" : extra(b, a);
  std::string e;
  if (op == "==" || op == "=") e = "(NOT " + left + " AND NOT " + right + ")";
  else if (op == "~=") e = "(" + left + " OR " + right + ")";
  else if (op == "<") e = "(" + right + " AND NOT " + left + ")";
  else if (onlyLeft) e = "(NOT " + left + ")";
  else if (op == ">") e = "(" + left + " AND NOT " + right + ")";
  else e = "(NOT " + right + ")";  // >=
  return computed(ScalarKind::boolean, e, rows);
}

bool compareText(const std::string& op, const std::string& a, const std::string& b) {
  const int c = a.compare(b);  // std::string compares as unsigned characters
  if (op == "==" || op == "=") return c == 0;
  if (op == "~=") return c != 0;
  if (op == "<") return c < 0;
  if (op == ">") return c > 0;
  if (op == "<=") return c <= 0;
  return c >= 0;
}

bool compareNumbers(const std::string& op, double a, double b) {
  if (op == "==" || op == "=") return a == b;
  if (op == "~=") return a != b;
  if (op == "<") return a < b;
  if (op == ">") return a > b;
  if (op == "<=") return a <= b;
  return a >= b;
}

double numberOf(const Value& v) {
  double d = 0;
  numText::isNumber(v.text, &d);
  return d;
}

bool integral(const Value& v) {
  if (v.known) return numText::isInteger(v.text);
  return v.scalar == ScalarKind::count || v.scalar == ScalarKind::arithmetic;
}

Value arithmetic(const std::string& op, const Value& a, const Value& b) {
  if (a.known && b.known) {  // folded with kalc's rules
    const double x = numberOf(a), y = numberOf(b);
    double r = 0;
    if (op == "+") r = x + y;
    if (op == "-") r = x - y;
    if (op == "*") r = x * y;
    if (op == "/") r = x / y;
    if (op == "div" || op == "mod") {
      if (y == 0) refuse("'" + op + "' by zero");
      r = op == "div" ? std::trunc(std::trunc(x) / y) : x - y * std::floor(x / y);
    }
    return knownText(numText::realText(r));
  }
  if (!Text::isOneOf(op, {"+", "-", "*"}) || !integral(a) || !integral(b))
    refuse("'" + op + "' of computed numbers other than integer + - *");
  return computed(ScalarKind::arithmetic, "(" + scalarSql(a) + " " + op + " " + scalarSql(b) + ")",
                  rowsOf({&a, &b}));
}

// ---- Closures.

std::string closure(const std::string& r) {
  if (st.options.rounds == 0 && SqlWriter::hasRecursiveUnion(dialect())) {
    st.recursive = true;
    const std::string name = "kalc_t" + std::to_string(++st.cteCount);
    st.ctes.push_back(name + "(src, trg) AS (SELECT src, trg FROM " + r + " UNION SELECT c.src, " +
                      "b.trg FROM " + name + " c JOIN " + r + " b ON c.trg = b.src)");
    return name;
  }
  const int32_t rounds = st.options.rounds > 0 ? st.options.rounds : SqlWriter::defaultRounds;
  const std::string base = "kalc_c" + std::to_string(++st.tableCount);
  const std::string rel = base + "_r", sofar = base, delta = base + "_d";
  std::ostringstream& o = st.out;
  o << comment("closure in " + std::to_string(rounds) + " rounds");
  o << dropIfExists(rel) << create(rel) << withClause() << "SELECT DISTINCT src, trg FROM " << r
    << ";\n";
  o << dropIfExists(sofar) << create(sofar) << "SELECT src, trg FROM " << rel << ";\n";
  o << dropIfExists(delta + "0") << create(delta + "0") << "SELECT src, trg FROM " << rel << ";\n";
  for (int32_t i = 1; i <= rounds; ++i) {
    const std::string d = delta + std::to_string(i), prev = delta + std::to_string(i - 1);
    o << dropIfExists(d) << create(d) << "SELECT DISTINCT d.src, b.trg FROM " << prev << " d JOIN "
      << rel << " b ON d.trg = b.src" << setOp("EXCEPT") << "SELECT src, trg FROM " << sofar
      << ";\n";
    o << "INSERT INTO " << sofar << " SELECT src, trg FROM " << d << ";\n";
    o << "DROP TABLE " << prev << ";\n";
  }
  const std::string last = delta + std::to_string(rounds);
  const std::string message =
      "kalc: closure not complete after " + std::to_string(rounds) + " rounds";
  const std::string guard = base + "_guard";
  switch (dialect()) {
    case Dialect::postgresql:
      o << "DO $kalc$ BEGIN IF EXISTS (SELECT 1 FROM " << last << ") THEN RAISE EXCEPTION '"
        << message << "'; END IF; END $kalc$;\n";
      break;
    case Dialect::sqlite:
      o << "CREATE TABLE " << guard
        << " (unfinished INTEGER CONSTRAINT closure_not_complete_within_rounds CHECK "
           "(unfinished = 0));\n"
        << "INSERT INTO " << guard << " SELECT COUNT(*) FROM " << last << ";\n"
        << "DROP TABLE " << guard << ";\n";
      break;
    default: {
      const char* fail = dialect() == Dialect::duckdb  ? "error"
                         : dialect() == Dialect::trino ? "fail"
                         : dialect() == Dialect::spark ? "raise_error"
                                                       : "ERROR";
      // The message takes a row's text, so no engine can evaluate it before it has a row.
      o << dropIfExists(guard) << create(guard) << "SELECT CAST(" << fail << "('" << message
        << ": ' || src) AS " << textType() << ") AS v FROM " << last << ";\n"
        << "DROP TABLE " << guard << ";\n";
    }
  }
  o << "DROP TABLE " << last << ";\n";
  st.scratch.push_back(rel);
  st.scratch.push_back(sofar);
  return sofar;
}

// ---- The runner: one elementary assignment.

Value form(const TokenArray& k, int32_t n) {
  const Kinds kinds;
  const AsgnForm f = KalcModule::asgnop::matchForm(k, n, kinds);
  const std::string& a = n >= 3 ? k[3] : k[1];
  const std::string& b = n >= 5 ? k[5] : k[1];
  const std::string& op4 = n >= 4 ? k[4] : k[1];
  switch (f) {
    case AsgnForm::relUnion:
      return relation("SELECT src, trg FROM " + relFrom(a) + setOp("UNION") +
                      "SELECT src, trg FROM " + relFrom(b));
    case AsgnForm::relDifference:
      return relation("SELECT x.src, x.trg FROM " + relFrom(a) +
                      " x WHERE NOT EXISTS (SELECT 1 FROM " + relFrom(b) +
                      " y WHERE y.src = x.src AND y.trg = x.trg)");
    case AsgnForm::relIntersection:
      return relation("SELECT src, trg FROM " + relFrom(a) + setOp("INTERSECT") +
                      "SELECT src, trg FROM " + relFrom(b));
    case AsgnForm::relComposition:
      return relation("SELECT DISTINCT x.src, y.trg FROM " + relFrom(a) + " x JOIN " + relFrom(b) +
                      " y ON x.trg = y.src");
    case AsgnForm::head:
    case AsgnForm::tail: {
      const bool head = f == AsgnForm::head;
      if (a != "head" && a != "tail") refuse("'" + std::string(head ? "head" : "tail") + " $'");
      const std::string r = namedRelation(op4, a);
      const std::string e = edgeName(op4);
      return relation(head ? "SELECT DISTINCT " + e + " AS src, trg FROM " + r
                           : "SELECT DISTINCT src, " + e + " AS trg FROM " + r);
    }
    case AsgnForm::rel2tripleset:
      return setOf("SELECT DISTINCT " + edgeName(op4) + " AS e FROM " +
                   namedRelation(op4, "rel2tripleset"));
    case AsgnForm::inverse:
      return relation("SELECT trg AS src, src AS trg FROM " + relFrom(op4));
    case AsgnForm::setDotRel:
      return setOf("SELECT DISTINCT trg AS e FROM " + relFrom(b) + " WHERE src IN (SELECT e FROM " +
                   setFrom(a) + ")");
    case AsgnForm::relDotSet:
      return setOf("SELECT DISTINCT src AS e FROM " + relFrom(a) + " WHERE trg IN (SELECT e FROM " +
                   setFrom(b) + ")");
    case AsgnForm::edgesOf:
    case AsgnForm::edgesTo: {
      const Value v = operand(f == AsgnForm::edgesOf ? a : op4);
      if (!(v.kind == Kind::scalar && v.known)) refuse("':' of anything but a known entity name");
      const std::string all = newCte(allTuples());
      return relation(f == AsgnForm::edgesOf
                          ? "SELECT rel AS src, trg FROM " + all + " WHERE src = " + lit(v.text)
                          : "SELECT src, rel AS trg FROM " + all + " WHERE trg = " + lit(v.text));
    }
    case AsgnForm::closure:
      return relation("SELECT src, trg FROM " + closure(relFrom(a)));
    case AsgnForm::reflexiveClosure: {
      const std::string ents = allEntities();
      const std::string c = closure(relFrom(a));
      return relation("SELECT src, trg FROM " + c + setOp("UNION") + "SELECT e, e FROM " + ents);
    }
    case AsgnForm::emptyRel:
      return relation("SELECT src, trg FROM facts WHERE 1 = 0");
    case AsgnForm::domain:
      return setOf("SELECT DISTINCT src AS e FROM " + relFrom(op4));
    case AsgnForm::range:
      return setOf("SELECT DISTINCT trg AS e FROM " + relFrom(op4));
    case AsgnForm::entities:
      return setOf("SELECT src AS e FROM " + relFrom(op4) + setOp("UNION") + "SELECT trg FROM " +
                   relFrom(op4));
    case AsgnForm::id:
      return relation("SELECT e AS src, e AS trg FROM " + setFrom(op4));
    case AsgnForm::emptySet:
      return setOf("SELECT src AS e FROM facts WHERE 1 = 0");
    case AsgnForm::allDomain:
    case AsgnForm::allRange: {
      const std::string all = newCte(allTuples());
      return setOf(std::string("SELECT DISTINCT ") + (f == AsgnForm::allDomain ? "src" : "trg") +
                   " AS e FROM " + all);
    }
    case AsgnForm::allEntities:
      return setOf("SELECT e FROM " + allEntities());
    case AsgnForm::identity:
      return relation("SELECT e AS src, e AS trg FROM " + allEntities());
    case AsgnForm::negation: {
      const Value v = operand(op4);
      if (v.known) return knownText(numText::realText(-numberOf(v)));
      return computed(ScalarKind::arithmetic, "(-" + v.expr + ")", v.rows);
    }
    case AsgnForm::booleanNot: {
      const Value v = operand(op4);
      if (v.known) return knownText(v.text == "true" ? "false" : "true");
      return computed(ScalarKind::boolean, "(NOT " + v.expr + ")", v.rows);
    }
    case AsgnForm::setCount:
    case AsgnForm::relCount:
      if (rowScalars())
        return tableScalar(ScalarKind::count,
                           newCte("SELECT COUNT(*) AS v FROM " + operand(op4).from));
      return computed(ScalarKind::count, "(SELECT COUNT(*) FROM " + operand(op4).from + ")");
    case AsgnForm::arithmetic:
      return arithmetic(op4, operand(a), operand(b));
    case AsgnForm::outdegree:
    case AsgnForm::indegree: {
      const std::string col = f == AsgnForm::outdegree ? "src" : "trg";
      return relation("SELECT s.e AS src, CAST(COUNT(r." + col + ") AS " + textType() +
                      ") AS trg FROM " + setFrom(a) + " s LEFT JOIN " + relFrom(b) + " r ON r." +
                      col + " = s.e GROUP BY s.e");
    }
    case AsgnForm::relComparison:
      return comparison(op4, relFrom(a), relFrom(b), "src, trg");
    case AsgnForm::setComparison:
      return comparison(op4, setFrom(a), setFrom(b), "e");
    case AsgnForm::numberComparison: {
      const Value x = operand(a), y = operand(b);
      if (x.known && y.known)
        return knownText(compareNumbers(op4, numberOf(x), numberOf(y)) ? "true" : "false");
      const std::string sqlOp = op4 == "==" ? "=" : op4 == "~=" ? "<>" : op4;
      return computed(ScalarKind::boolean,
                      "(" + scalarSql(x) + " " + sqlOp + " " + scalarSql(y) + ")", rowsOf({&x, &y}));
    }
    case AsgnForm::stringComparison: {
      const Value x = operand(a), y = operand(b);
      if (!x.known || !y.known) refuse("comparing computed strings");
      return knownText(compareText(op4, x.text, y.text) ? "true" : "false");
    }
    case AsgnForm::booleanConnective: {
      const Value x = operand(a), y = operand(b);
      const bool isOr = op4 == "or";
      if (x.known && y.known) {
        const bool p = x.text == "true", q = y.text == "true";
        return knownText((isOr ? p || q : p && q) ? "true" : "false");
      }
      return computed(ScalarKind::boolean,
                      "(" + scalarSql(x) + (isOr ? " OR " : " AND ") + scalarSql(y) + ")",
                      rowsOf({&x, &y}));
    }
    case AsgnForm::cat: {
      const Value x = operand(a), y = operand(b);
      if (!x.known || !y.known) refuse("'cat' of computed values");
      std::string s = x.text + y.text;
      if (s.size() > static_cast<size_t>(KalcModule::strSize)) refuse("'cat' past 255 characters");
      return knownText(std::move(s));
    }
    case AsgnForm::setUnion:
      return setOf("SELECT e FROM " + setFrom(a) + setOp("UNION") + "SELECT e FROM " + setFrom(b));
    case AsgnForm::setDifference:
      return setOf("SELECT e FROM " + setFrom(a) + setOp("EXCEPT") + "SELECT e FROM " + setFrom(b));
    case AsgnForm::setIntersection:
      return setOf("SELECT e FROM " + setFrom(a) + setOp("INTERSECT") + "SELECT e FROM " +
                   setFrom(b));
    case AsgnForm::setConstructor: {
      std::string body;
      for (int32_t i = 4; i < n; i += 2) {
        if (k[i - 1] != "{" && k[i - 1] != ",") refuse("a malformed set constructor");
        const Value v = operand(k[i]);
        if (v.kind != Kind::scalar) refuse("a set constructor with a relation or set element");
        body += (body.empty() ? "SELECT " : setOp("UNION") + "SELECT ") + scalarText(v) + " AS e" +
                fromRows(v.rows);
      }
      return setOf(body);
    }
    case AsgnForm::crossProduct:
      return relation("SELECT x.e AS src, y.e AS trg FROM " + setFrom(a) + " x CROSS JOIN " +
                      setFrom(b) + " y");
    case AsgnForm::relCopy: {
      if (const Variable* v = var(a); v != nullptr && v->hasRel) {
        Value r;
        r.kind = Kind::relation;
        r.from = v->relTable;
        return r;
      }
      return relation("SELECT src, trg FROM facts WHERE rel = " + lit(a));
    }
    case AsgnForm::quotedString:
      return knownText(KalcModule::unquote(a));
    case AsgnForm::stringCopy:
      return var(a)->str;
    case AsgnForm::literalString:
      return knownText(a);
    case AsgnForm::setCopy: {
      Value s;
      s.kind = Kind::set;
      s.from = var(a)->setTable;
      return s;
    }
    case AsgnForm::setOfWord:
      return setOf("SELECT " + lit(a) + " AS e");
    case AsgnForm::none:
      refuse("bad syntax (no form takes: " + [&] {
        std::string s;
        for (int32_t i = 3; i <= n; ++i) s += (i > 3 ? " " : "") + k[i];
        return s;
      }() + ")");
    case AsgnForm::stc:
      refuse("'stc' (its representatives follow the order of kalc's tuple table)");
    case AsgnForm::relNameSet:
    case AsgnForm::setNameSet:
    case AsgnForm::stringNameSet:
      refuse("'" + a + "' (names of kalc's own variables)");
    case AsgnForm::dollar:
      refuse("'$' (it needs a value while translating)");
    case AsgnForm::getenv:
    case AsgnForm::sysexec:
    case AsgnForm::sysexec2:
    case AsgnForm::shellQuote:
      refuse("'" + a + "' (it needs a value while translating)");
    case AsgnForm::pick:
      refuse("'pick' (its element follows kalc's name order)");
    case AsgnForm::setTotal:
    case AsgnForm::setAverage:
    case AsgnForm::setMax:
    case AsgnForm::setMin:
    case AsgnForm::setGrep:
    case AsgnForm::grep:
    case AsgnForm::setIn:
    case AsgnForm::in:
    case AsgnForm::setIs:
    case AsgnForm::is:
    case AsgnForm::triple2relname:
    case AsgnForm::prefix:
    case AsgnForm::suffix:
      refuse("'" +
             (Text::isOneOf(a, {"total", "avg", "max", "min", "grep", "in", "is", "triple2relname",
                                "prefix", "suffix"})
                  ? a
                  : op4) +
             "'");
  }
  refuse("an unknown form");
}

struct Runner : KalcModule::FormRunner {
  void run(TokenArray& tokens, int32_t count, bool& ok) override {
    ok = true;
    st.temps[tokens[1]] = form(tokens, count);
  }
  void release(const std::string& name) override { st.temps.erase(name); }
};

// Parses the expression of tokens from position first on; the value of the whole.
Value expression(const TokenArray& tokens, int32_t n, int32_t first) {
  KalcModule::Cursor c;
  KalcModule::startCursor(c, tokens, n);
  for (int32_t i = 1; i < first; ++i) KalcModule::advance(c);
  Runner runner;
  // The parser writes its own syntax errors: any of them makes the statement one without SQL.
  std::ostringstream errors;
  std::streambuf* old = std::cerr.rdbuf(errors.rdbuf());
  KalcModule::FormRunner* before = KalcModule::setFormRunner(&runner);
  KalcModule::pushTempMark();
  std::string name;
  try {
    bool ok = true;
    name = KalcModule::ands(c, ok);
  } catch (...) {
    KalcModule::setFormRunner(before);
    std::cerr.rdbuf(old);
    KalcModule::clearAndPopTemps();
    throw;
  }
  KalcModule::setFormRunner(before);
  std::cerr.rdbuf(old);
  KalcModule::clearAndPopTemps();
  std::string err = errors.str();
  if (!err.empty()) {
    while (!err.empty() && err.back() == '\n') err.pop_back();
    refuse("a syntax error (" + err + ")");
  }
  if (c.current != KalcModule::eofToken) refuse("a syntax error at '" + c.current + "'");
  const Value* v = temp(name);
  if (v == nullptr) refuse("a syntax error");
  return *v;
}

void endStatement() {
  for (const std::string& t : st.scratch) st.out << "DROP TABLE " << t << ";\n";
  st.scratch.clear();
  st.ctes.clear();
  st.temps.clear();
  st.recursive = false;
}

void startStatement(std::string_view text) {
  st.ctes.clear();
  st.temps.clear();
  st.recursive = false;
  st.scratch.clear();
  st.out << "\n" << comment(text);
}

std::string columns(const Value& v) { return v.kind == Kind::relation ? "src, trg" : "e"; }

// A SELECT that shows a value as kalc prints it.
void select(const Value& v) {
  if (v.kind == Kind::scalar)
    st.out << withClause() << "SELECT " << scalarText(v) << " AS v" << fromRows(v.rows) << ";\n";
  else
    st.out << withClause() << "SELECT " << columns(v) << " FROM " << v.from << ";\n";
}

void assign(const std::string& target, const Value& v) {
  if (isTemp(target) || numText::isNumber(target) || KalcModule::isQuoted(target))
    refuse("an assignment to " + target);
  Variable& x = st.vars[target];
  std::vector<std::string> old;
  if (x.hasRel) old.push_back(x.relTable);
  x.hasRel = false;  // the assignment removes a relation of the name first
  st.assigned.insert(target);
  if (v.kind == Kind::scalar && v.known) {
    if (!x.strTable.empty()) old.push_back(x.strTable);
    x.hasStr = true;
    x.str = v;
    x.strTable.clear();
  } else {
    const std::string table = tableName(target);
    st.out << dropIfExists(table) << create(table) << withClause();
    if (v.kind == Kind::scalar) {
      st.out << "SELECT " << v.expr << " AS v" << fromRows(v.rows) << ";\n";
      if (!x.strTable.empty()) old.push_back(x.strTable);
      x.hasStr = true;
      x.strTable = table;
      x.str = tableScalar(v.scalar, table);
    } else {
      st.out << "SELECT " << columns(v) << " FROM " << v.from << ";\n";
      if (v.kind == Kind::relation) {
        x.hasRel = true;
        x.relTable = table;
      } else {
        if (x.hasSet) old.push_back(x.setTable);
        x.hasSet = true;
        x.setTable = table;
      }
    }
  }
  endStatement();
  for (const std::string& t : old) st.out << "DROP TABLE " << t << ";\n";
}

// The string a command's file operand names (evalSTRING).
std::string fileName(const std::string& w) {
  if (const Variable* v = var(w); v != nullptr && v->hasStr) {
    if (!v->str.known) refuse("a file name computed by the script");
    return v->str.text;
  }
  if (KalcModule::isQuoted(w)) return KalcModule::unquote(w);
  return w;
}

// The value a command's operand token names, read as put reads it.
Value named(const std::string& w) {
  TokenArray t;
  t[1] = w;
  return expression(t, 1, 1);
}

void put(const TokenArray& t, int32_t n) {
  std::vector<std::string> pieces, rows;
  const auto flush = [&pieces, &rows] {
    if (pieces.empty()) return;
    std::string e;
    for (size_t i = 0; i < pieces.size(); ++i) e += (i > 0 ? " || " : "") + pieces[i];
    st.out << "SELECT " << e << " AS v" << fromRows(rows) << ";\n";
    pieces.clear();
    rows.clear();
  };
  for (int32_t i = 2; i <= n; ++i) {
    const std::string& w = t[i];
    const Variable* v = var(w);
    if (KalcModule::isQuoted(w)) {
      pieces.push_back(lit(KalcModule::unquote(w)));
    } else if (v != nullptr && v->hasStr) {
      pieces.push_back(scalarText(v->str));
      for (const std::string& r : v->str.rows)
        if (std::find(rows.begin(), rows.end(), r) == rows.end()) rows.push_back(r);
    } else if ((v != nullptr && (v->hasRel || v->hasSet)) || factRelation(w)) {
      flush();
      startStatement("put " + w);
      select(named(w));
      endStatement();
    } else if (w != ",") {
      pieces.push_back(lit(" " + w));
    }
  }
  flush();
}

std::string lineText(const TokenArray& t, int32_t n) {
  std::string s;
  for (int32_t i = 1; i <= n; ++i) s += (i > 1 ? " " : "") + t[i];
  return s;
}

void translate(const TokenArray& t, int32_t n, std::string_view text) {
  const std::string& w = t[1];
  if (w == "quit" || w == "return") {
    st.ended = true;
    return;
  }
  if (Text::isOneOf(w, {"if", "elsif", "else", "end", "loop", "exit", "for"}))
    refuse("'" + w + "' (it needs a value while translating)");
  if (Text::isOneOf(w, {"getdb", "adddb", "gettsv", "addtsv"}) && n == 2) {
    if (st.computed) refuse("'" + w + "' after the first computation (facts is one table)");
    const bool replaces = (w == "getdb" || w == "gettsv") && st.loaded;
    st.loaded = true;
    st.out << comment(w + " " + fileName(t[2]) +
                      (replaces ? ": facts holds this file alone (it replaces the loads before)"
                                : ": import this file into facts(rel, src, trg)"));
    return;
  }
  st.computed = true;
  if (w == "put") {
    st.out << "\n" << comment(text);
    return put(t, n);
  }
  if (w == "putdb" && n == 2) {
    startStatement(text);
    st.out << comment("the rows of the file " + fileName(t[2]));
    st.out << "SELECT rel, src, trg FROM (" << allTuples(false) << ") kalc_all;\n";
    return endStatement();
  }
  if (w == "relToFile" && n == 3) {
    startStatement(text);
    st.out << comment("the rows of the file " + fileName(t[3]));
    const Value v = named(t[2]);
    if (v.kind != Kind::relation) refuse("'relToFile' of something other than a relation");
    select(v);
    return endStatement();
  }
  if (w == "putset" && n == 3) {
    const Variable* v = var(t[2]);
    if (v == nullptr || !v->hasSet) refuse("'putset' of something other than a set variable");
    startStatement(text);
    st.out << comment("the rows of the file " + fileName(t[3]));
    st.out << "SELECT e FROM " << v->setTable << ";\n";
    return endStatement();
  }
  if (n >= 3 && t[2] == ":=") {
    startStatement(text);
    const Value v = expression(t, n, 3);
    return assign(w, v);
  }
  if (w == "$" && n >= 3 && t[3] == ":=") refuse("'$ v :=' (it needs a value while translating)");
  if (n > 2 && t[2] == "=") refuse("the form x = ... (write x := ...)");
  startStatement(text);
  if (n == 1) {  // a lone name prints its relation, else its set, else its string
    if (const Variable* v = var(w)) {
      if (v->hasRel || v->hasSet) {
        Value r;
        r.kind = v->hasRel ? Kind::relation : Kind::set;
        r.from = v->hasRel ? v->relTable : v->setTable;
        select(r);
      } else {
        select(v->str);
      }
      return endStatement();
    }
  }
  select(expression(t, n, 1));
  endStatement();
}
}  // namespace

namespace SqlWriter {
void init() {
  static bool started = false;
  if (started) return;
  started = true;
}

bool dialectNamed(std::string_view name, Dialect& d) {
  const std::pair<const char*, Dialect> names[] = {
      {"duckdb", Dialect::duckdb}, {"postgresql", Dialect::postgresql},
      {"sqlite", Dialect::sqlite}, {"trino", Dialect::trino},
      {"spark", Dialect::spark},   {"bigquery", Dialect::bigquery}};
  for (const auto& [n, v] : names)
    if (name == n) {
      d = v;
      return true;
    }
  return false;
}

bool hasRecursiveUnion(Dialect d) {
  return d == Dialect::duckdb || d == Dialect::postgresql || d == Dialect::sqlite;
}

std::string literal(Dialect d, std::string_view text) {
  std::string s = "'";
  const bool backslashes = d == Dialect::spark || d == Dialect::bigquery;
  for (char c : text) {
    if (backslashes) {
      if (c == '\\' || c == '\'' || c == '"') {
        s += '\\';
        s += c;
      } else if (c == '\n') {
        s += "\\n";
      } else if (c == '\r') {
        s += "\\r";
      } else {
        s += c;
      }
    } else {
      s += c;
      if (c == '\'') s += '\'';
    }
  }
  return s + "'";
}

void begin(const Options& options) {
  st.options = options;
  st.out.str("");
  st.vars.clear();
  st.assigned.clear();
  st.tableCount = st.cteCount = 0;
  st.computed = st.ended = st.loaded = false;
  st.temps.clear();
  st.ctes.clear();
  st.scratch.clear();
  const char* names[] = {"duckdb", "postgresql", "sqlite", "trino", "spark", "bigquery"};
  st.out << comment("kalc script " + options.scriptName + " written as SQL for " +
                    names[static_cast<int>(options.dialect)]);
  st.out << comment("over one table facts(rel, src, trg), the rows puttsv writes");
}

std::string translateLine(const KalcModule::TokenArray& tokens, int32_t n, std::string_view text) {
  if (n == 0 || st.ended) return "";
  try {
    translate(tokens, n, text.empty() ? lineText(tokens, n) : text);
  } catch (const Refused& r) {
    return r.why;
  }
  return "";
}

bool ended() { return st.ended; }

std::string finish() { return st.out.str(); }
}  // namespace SqlWriter
