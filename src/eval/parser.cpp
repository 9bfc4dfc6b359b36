// eval/parser.cpp: the expression parser. Six levels, loosest first: and/&, or, comparisons,
// + - cat, the multiplicative operators, and primaries (prefix operators, parentheses, set
// constructors, keywords, operands, postfix closures). Note that "and" binds looser than "or".
#include "eval/parser.h"

#include <initializer_list>
#include <iostream>

#include "factbase/text.h"

namespace KalcModule {
namespace {
// A set constructor's elementary assignment has 2n + 3 tokens and must fit in a token array.
const int32_t maxSetElements = (maxTokens - 3) / 2;

// runTokens and release are the only readers of this pointer, so every elementary assignment the
// parser builds and every temporary it gives up goes to the same receiver, which setFormRunner can
// swap.
FormRunner* runner = nullptr;  // nullptr: the evaluator

void runTokens(TokenArray& t, int32_t n, bool& ok) {
  if (runner != nullptr)
    runner->run(t, n, ok);
  else
    evalCommand(t, n, ok);
}

void release(const std::string& name) {
  if (runner != nullptr)
    runner->release(name);
  else
    freeIfTemp(name);
}

// Packs the parts into a 1-based token array in the order given. For example, {t, "=", a, "+", b}
// gives tokens[1] = t through tokens[5] = b, with n = 5.
void run(bool& ok, std::initializer_list<std::string> parts) {
  TokenArray t;
  int32_t n = 0;
  for (const std::string& p : parts) t[++n] = p;
  runTokens(t, n, ok);
}

// Writes every token of the statement, not only those from the cursor on.
void writeStatement(const Cursor& c) {
  for (int32_t i = 1; i <= c.count; ++i) std::cerr << (*c.tokens)[i] << " ";
  std::cerr << "\n";
}

// Whether the look-ahead can start an operand: decides whether "+", "*" or ":" after an operand
// is a postfix operator or an infix one of a looser level.
bool nextTokenIsIdent(const Cursor& c) {
  // At the end of the statement nothing can follow, so a trailing "+", "*" or ":" is taken as
  // postfix.
  if (c.lookAhead == eofToken) return false;
  if (c.lookAhead.empty()) {
    std::cerr << "Warning: Token of length zero\n";
    return false;
  }
  const char f = c.lookAhead[0];
  // A look-ahead starting with an operator character or ")" cannot begin an operand, and "X" is
  // the cross-product operator. So in "R + S" the "+" is infix, while in "R + )" it is a postfix
  // closure.
  if (f == '+' || f == '-' || f == '*' || f == '^' || f == ')') return false;
  return c.lookAhead != "X";
}

std::string primary(Cursor& c, bool& ok);

// One two-operand level: operands from the next tighter level joined by this level's operators.
template <class Tighter>
std::string level(Cursor& c, bool& ok, std::initializer_list<const char*> ops, Tighter tighter) {
  // Left-associative: "a - b - c" runs t1 = a - b, then t2 = t1 - c. Each operand is released
  // right after the assignment that consumed it.
  std::string left = tighter(c, ok);
  while (Text::isOneOf(c.current, ops)) {
    const std::string op = c.current;
    advance(c);
    const std::string right = tighter(c, ok);
    const std::string t = newTemp();
    run(ok, {t, "=", left, op, right});
    release(left);
    release(right);
    left = t;
  }
  return left;
}

// Besides arithmetic and relational products, grep, is, in, outdegree and indegree also appear
// here as infix operators of the tightest two-operand level.
std::string multiplications(Cursor& c, bool& ok) {
  return level(
      c, ok,
      {"*", ".", "o", "X", "^", "/", "mod", "div", "grep", "is", "in", "outdegree", "indegree"},
      primary);
}
std::string additions(Cursor& c, bool& ok) {
  return level(c, ok, {"+", "-", "cat"}, multiplications);
}
std::string comparisons(Cursor& c, bool& ok) {
  // A single "=" is read as a comparison here, like "==".
  return level(c, ok, {"==", "~=", "=", "<", ">", "<=", ">="}, additions);
}
std::string ors(Cursor& c, bool& ok) { return level(c, ok, {"or"}, comparisons); }

// Each element is a full expression (parsed with ands) and commas separate them. The result is
// assembled as t = { e1 , e2 , ... }, which is 2n + 3 tokens: three elements give 9 tokens.
std::string setConstructor(Cursor& c, bool& ok) {
  std::vector<std::string> elements;
  for (;;) {
    if (static_cast<int32_t>(elements.size()) == maxSetElements) {
      std::cerr << "***Error: Too many operands in set constructor\n";
      return elements.back();
    }
    elements.push_back(ands(c, ok));
    if (c.current == "}") break;
    if (c.current == ",") {
      advance(c);
      continue;
    }
    std::cerr << "***Error: Syntax error in set constructor at: '" << c.current << "'\n";
    return elements.back();
  }
  const std::string t = newTemp();
  TokenArray a;
  int32_t n = 0;
  a[++n] = t;
  a[++n] = "=";
  a[++n] = "{";
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) a[++n] = ",";
    a[++n] = elements[i];
  }
  a[++n] = "}";
  runTokens(a, n, ok);
  for (const std::string& e : elements) release(e);
  // Steps past the closing "}".
  advance(c);
  return t;
}

std::string primary(Cursor& c, bool& ok) {
  std::string value;
  const std::string op = c.current;
  if (Text::isOneOf(op,
                    {"-",         "not",  "~",      "#",       "inv",           "id",
                     "dom",       "rng",  "stc",    "ent",     "duplicate",     "pick",
                     "$",         "grep", "is",     "in",      "total",         "avg",
                     "max",       "min",  "head",   "tail",    "rel2tripleset", "triple2relname",
                     "partition", ":",    "getenv", "sysexec", "sysexec2",      "shellquote"})) {
    // The operand of a prefix operator is one primary, postfix closures included. So "inv R +" is
    // the inverse of R+, and "- a * b" is (-a) * b.
    advance(c);
    std::string word = op, operand;
    // head and tail take a name rather than a value; a "$" before the name selects the headDollar
    // or tailDollar word.
    if (op == "head" || op == "tail") {
      if (c.current == "$") {
        word = op == "head" ? "headDollar" : "tailDollar";
        advance(c);
      }
      operand = c.current;  // the name itself, not evaluated
      advance(c);
    } else if (op == "rel2tripleset" || op == "triple2relname") {
      operand = c.current;
      advance(c);
    } else {
      operand = primary(c, ok);
    }
    value = newTemp();
    run(ok, {value, "=", word, operand});
    release(operand);
  } else if (op == "(") {
    advance(c);
    value = ands(c, ok);
    // A missing ")" is only reported; the advance below still consumes whatever token stands
    // there.
    if (c.current != ")") {
      std::cerr << "***Error Syntax error: Missing ')' in: ";
      writeStatement(c);
    }
    advance(c);
  } else if (op == "{") {
    advance(c);
    // "{ }" with nothing inside gives the empty set.
    if (c.current == "}") {
      value = newTemp();
      run(ok, {value, "=", "EMPTYSET"});
      advance(c);
    } else {
      value = setConstructor(c, ok);
    }
  } else if (Text::isOneOf(op, {"ID", "EMPTYREL", "DOM", "RNG", "ENT", "EMPTYSET", "relnames",
                                "setnames", "stringnames"})) {
    value = newTemp();
    run(ok, {value, "=", op});
    advance(c);
  } else if (Text::isOneOf(op, {"prefix", "suffix", "cover"})) {
    // These take the next two tokens as they stand, without evaluating them, then step past the
    // second one.
    advance(c);
    const std::string a = c.current;
    advance(c);
    const std::string b = c.current;
    value = newTemp();
    run(ok, {value, "=", op, a, b});
    release(a);
    release(b);
    advance(c);
  } else {
    // An operand: copied into a temporary before any operator sees it.
    value = newTemp();
    run(ok, {value, "=", op});
    advance(c);
  }
  // Postfix closures repeat: "R + *" runs t1 = R +, then t2 = t1 *. The loop stops when an operand
  // follows, leaving the operator to an infix level.
  while (Text::isOneOf(c.current, {"+", "*", ":"})) {
    if (nextTokenIsIdent(c)) break;
    const std::string t = newTemp();
    run(ok, {t, "=", value, c.current});
    release(value);
    value = t;
    advance(c);
  }
  return value;
}
}  // namespace

void advance(Cursor& c) {
  c.current = std::move(c.lookAhead);
  // Once the tokens run out, the look-ahead becomes eofToken, and later advances move it into
  // current.
  if (c.position > c.count)
    c.lookAhead = eofToken;
  else
    c.lookAhead = (*c.tokens)[c.position++];
}

void startCursor(Cursor& c, const TokenArray& tokens, int32_t count) {
  c.tokens = &tokens;
  c.count = count;
  c.position = 1;
  c.current = c.lookAhead = "# nothing #";
  // The two advances replace the placeholder: current becomes tokens[1] and the look-ahead becomes
  // tokens[2], or eofToken when count is 1.
  advance(c);
  advance(c);
}

// "a or b and c" parses as (a or b) and c.
std::string ands(Cursor& c, bool& ok) { return level(c, ok, {"and", "&"}, ors); }

FormRunner* setFormRunner(FormRunner* r) {
  // Returning the previous runner lets a caller restore it after its own run.
  FormRunner* old = runner;
  runner = r;
  return old;
}

void evalCommand(TokenArray& tokens, int32_t count, bool& ok) {
  assignOpCommands(tokens, count, ok);
  // On failure, ok stays false as assignOpCommands left it; only the message is added.
  if (ok) return;
  std::cerr << "***Error: Bad syntax: ";
  for (int32_t i = 1; i <= count; ++i) std::cerr << " " << tokens[i];
  std::cerr << "\n";
}
}  // namespace KalcModule
