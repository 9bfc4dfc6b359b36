// interp/sqlscript.cpp: kalc --sql DIALECT [--rounds N] SCRIPT [ARG ...]: the script's lines, read
// and tokenized as a run reads them (continuation lines, comments, parameters $1 .. $n), handed
// to the SQL writer one by one. Standard output gets the SQL script only when every line had a
// SQL form; otherwise nothing, a message naming the line and the construct, and status 1.
#include <fstream>
#include <iostream>
#include <sstream>

#include "factbase/numtext.h"
#include "interp/kalcmod_internal.h"
#include "runtime/params.h"
#include "sql/sqlwriter.h"

namespace KalcModule {
namespace {
int usage(const std::string& why) {
  std::cerr << "***Error: " << why << "\n"
            << "Usage: kalc --sql DIALECT [--rounds N] SCRIPT [ARG ...]\n"
            << "  DIALECT: duckdb, postgresql, sqlite, trino, spark or bigquery\n";
  return 2;
}

// Command words whose lines the writer takes; every other command word has no SQL form.
bool translatedCommand(const std::string& w) {
  return Text::isOneOf(
      w, {"getdb", "adddb", "gettsv", "addtsv", "put", "putdb", "relToFile", "putset"});
}
}  // namespace

int TranslateScriptToSQL(int argc, char** argv) {
  SqlWriter::init();
  SqlWriter::Options options;
  int i = 2;
  if (i >= argc || !SqlWriter::dialectNamed(argv[i], options.dialect))
    return usage(i < argc ? std::string("no such SQL dialect: ") + argv[i] : "no SQL dialect");
  ++i;
  if (i < argc && std::string(argv[i]) == "--rounds") {
    long long rounds = 0;
    if (i + 1 >= argc || !numText::isInteger(argv[i + 1], &rounds) || rounds < 1 || rounds > 10'000)
      return usage("--rounds needs a number from 1 to 10000");
    options.rounds = static_cast<int32_t>(rounds);
    i += 2;
  }
  if (i >= argc) return usage("no script");
  const std::string name = argv[i];
  std::ifstream in(name);
  if (!in) {
    std::cerr << "***Error: Cannot open script '" << name << "'\n";
    return 1;
  }
  options.scriptName = name;
  SqlWriter::begin(options);
  params::pushParamList(argc - i - 1);
  for (int k = i + 1; k < argc; ++k) params::setParam(k - i, argv[k]);
  const auto fail = [&name](int32_t line, const std::string& why) {
    std::cerr << "***Error: [" << name << ":" << line << "]: no SQL form: " << why << "\n";
    params::popParamList();
    return 1;
  };
  std::string physical;
  int32_t lineNo = 0;
  while (!SqlWriter::ended() && std::getline(in, physical)) {
    const int32_t first = ++lineNo;
    std::string line;
    for (;;) {
      if (!physical.empty() && physical.back() == '\r') physical.pop_back();
      const bool continued = !physical.empty() && physical.back() == '\\';
      if (continued) physical.pop_back();
      line += physical;
      if (!continued || !std::getline(in, physical)) break;
      ++lineNo;
    }
    if (line.size() >= 256) return fail(first, "a statement of 256 characters or more");
    TokenArray tokens;
    std::ostringstream errors;  // the tokenizer's complaints: a line it did not read whole
    std::streambuf* old = std::cerr.rdbuf(errors.rdbuf());
    const int32_t n = scanCommandLine(line, tokens, maxTokens, true);
    std::cerr.rdbuf(old);
    if (!errors.str().empty()) {
      std::string e = errors.str();
      while (!e.empty() && e.back() == '\n') e.pop_back();
      return fail(first, e);
    }
    if (n == 0) continue;
    if (!translatedCommand(tokens[1]))
      for (const CommandWord& c : commandWords())
        if (c.word == tokens[1]) return fail(first, "the command '" + tokens[1] + "'");
    const std::string why = SqlWriter::translateLine(tokens, n, line);
    if (!why.empty()) return fail(first, why);
  }
  params::popParamList();
  std::cout << SqlWriter::finish();
  return 0;
}
}  // namespace KalcModule
