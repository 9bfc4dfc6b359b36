// query/query.cpp: the query mode of the prompt. It has no evaluator of its own: every query
// becomes a few assignments to the set variables queryTemp_<k> and one final expression.
#include "query/query.h"

#include <iostream>

#include "interp/kalcmod.h"
#include "runtime/lineedit.h"
#include "runtime/msgwriter.h"

namespace {
// Counter behind the queryTemp_<k> names. handleParsedQuery sets it to 0 at each query, so every
// query reuses names from queryTemp_1 onward.
int queryTempNo = 0;

// The seam to the interpreter: every generated statement runs through the prompt's command
// runner with the prompt's message writer, exactly as a typed line.
void run(const std::string& statement) {
  KalcModule::RegisterThenRunCommand(statement, MsgWriter::msgWriter);
}

// The increment comes first, so the first name after a reset is queryTemp_1.
std::string newQueryName() { return "queryTemp_" + std::to_string(++queryTempNo); }

std::string quoted(const std::string& w) { return "\"" + w + "\""; }

// Runs the set query starting at words[i] with result name q and returns how many words it
// took: the first form that fits the words left (last - i + 1) is used.
int32_t setQuery(const std::string& q, int32_t i, int32_t last, const std::vector<std::string>& w) {
  // The forms are tried longest first: "p : T in C" (five words), "p : T", "p in C", then "p"
  // alone over ENT. The five-word test must come first, or "p : T in C" would stop after three
  // words and leave "in C" to be read as a relation and a second set.
  const int32_t left = last - i + 1;
  const std::string& p = w[i];
  if (left >= 5 && w[i + 1] == ":" && w[i + 3] == "in") {
    const std::string t1 = newQueryName(), t2 = newQueryName(), t3 = newQueryName(),
                      t4 = newQueryName();
    // For "get* : function in main.c" this runs t2 := $INSTANCE . {"function"}, t1 := contain *,
    // t3 := {"main.c"} . t1, t4 := t2 ^ t3, and then the pattern query on t4.
    run(t2 + " := $INSTANCE . {" + quoted(w[i + 2]) + "}");
    run(t1 + " := contain *");
    run(t3 + " := {" + quoted(w[i + 4]) + "} . " + t1);
    run(t4 + " := " + t2 + " ^ " + t3);
    run(Query::stringQueryOfSet(q, p, t4));
    return 5;
  }
  if (left >= 3 && w[i + 1] == ":") {
    const std::string t = newQueryName();
    run(t + " := $INSTANCE . {" + quoted(w[i + 2]) + "}");
    run(Query::stringQueryOfSet(q, p, t));
    return 3;
  }
  if (left >= 3 && w[i + 1] == "in") {
    const std::string u = newQueryName(), t = newQueryName();
    run(u + " := contain *");
    run(t + " := {" + quoted(w[i + 2]) + "} . " + u);
    run(Query::stringQueryOfSet(q, p, t));
    return 3;
  }
  const std::string t = newQueryName();
  run(t + " := ENT");
  run(Query::stringQueryOfSet(q, p, t));
  return 1;
}
}  // namespace

namespace Query {
void init() {}
void setQueryTempNo(int n) { queryTempNo = n; }

int32_t parseCommand(const std::string& line, std::vector<std::string>& words) {
  // words[0] is a placeholder, so words count from 1. Splitting is on single spaces only: two
  // blanks in a row give an empty word, and a trailing blank gives none.
  words.assign(1, std::string());
  size_t start = 0;
  while (start < line.size()) {
    const size_t blank = line.find(' ', start);
    const size_t end = blank == std::string::npos ? line.size() : blank;
    // The size test runs before each push and counts the placeholder, so at most maxWords words
    // are taken.
    if (static_cast<int32_t>(words.size()) > maxWords ||
        end - start > static_cast<size_t>(maxWordLength))
      return -1;
    words.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return static_cast<int32_t>(words.size()) - 1;
}

// With set queryTemp_2, pattern "get*" gives: q := prefix "get" queryTemp_2. "*Test" uses suffix
// instead, and a plain word is intersected with the set as a one-element set.
std::string stringQueryOfSet(const std::string& result, const std::string& pattern,
                             const std::string& set) {
  const bool starFirst = !pattern.empty() && pattern.front() == '*';
  const bool starLast = !pattern.empty() && pattern.back() == '*';
  // A lone "*" has a star at both ends, so it must be tested before the both-ends case.
  if (pattern == "*") return result + " := " + set;
  if (starFirst && starLast) {
    std::cout << "***Sorry, searcj string not implemented\n";
    return result + " := {" + quoted("NULL") + "}";
  }
  if (starFirst) return result + " := suffix " + set + " " + quoted(pattern.substr(1));
  if (starLast)
    return result + " := prefix " + quoted(pattern.substr(0, pattern.size() - 1)) + " " + set;
  return result + " := { " + quoted(pattern) + " } ^ " + set;
}

// A query is one set query, optionally followed by a relation and a second set query. With a
// relation, id(q1) o relation o id(q2) is run. q1 is named before setQuery starts, so it is always
// queryTemp_1.
void handleParsedQuery(int32_t first, int32_t last, const std::vector<std::string>& words) {
  queryTempNo = 0;
  if (last < first) {
    std::cout << "***Error: Missing query\n";
    return;
  }
  const std::string q1 = newQueryName();
  int32_t i = first + setQuery(q1, first, last, words);
  if (i > last) return run(q1);
  // Exactly one word is left: a relation with no set after it.
  if (i == last) {
    std::cout << "***Error: Extra token(s) '" << words[i] << "'\n";
    return;
  }
  const std::string& relation = words[i];
  const std::string q2 = newQueryName();
  i += 1 + setQuery(q2, i + 1, last, words);
  if (i <= last) {
    std::cout << "***Error: Extra token(s) '" << words[i] << "'\n";
    return;
  }
  run("id(" + q1 + ") o " + relation + " o id(" + q2 + ")");
}

void handleQuery() {
  std::cout << "Experimental 'query' facility, will likely be eliminated soon\n";
  std::vector<std::string> words;
  for (;;) {
    std::string line;
    if (!LineEdit::readLine("Query: ", " \t\n\r\f\v", line)) return;
    if (line.empty() && LineEdit::interruptedWhileReading()) continue;  // Ctrl-C while typing
    // Over-long lines are refused before splitting. A lone "q" leaves query mode, and so does a
    // failed read.
    if (line.size() > static_cast<size_t>(maxLineLength)) {
      std::cout << "***Error: Query longer than " << maxLineLength << " characters\n";
      continue;
    }
    const int32_t n = parseCommand(line, words);
    if (n < 0) {
      std::cout << "***Error: Query of more than " << maxWords
                << " words or with a word of more than " << maxWordLength << " characters\n";
      continue;
    }
    if (n == 1 && words[1] == "q") return;
    KalcModule::RunPromptLine([&] { handleParsedQuery(1, n, words); });
  }
}
}  // namespace Query
