// sql/sqlwriter.h: module SqlWriter, kalc scripts written as one SQL script over a single table
// facts(rel, src, trg) (the layout puttsv writes), for engines that hold fact bases larger than
// one machine's memory. The translation runs the expression parser with a runner of its own, so
// every operator gets its meaning from the same form table as in the evaluator; sqlwriter.cpp
// says how each form maps.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "eval/values.h"

namespace SqlWriter {
enum class Dialect { duckdb, postgresql, sqlite, trino, spark, bigquery };

// The dialect of a name as the command line gives it ("duckdb", "postgresql", "sqlite", "trino",
// "spark", "bigquery"); false for any other name.
bool dialectNamed(std::string_view name, Dialect& dialect);
// Whether the dialect has recursive common table expressions that take UNION (distinct rows,
// which ends on cycles): duckdb, postgresql and sqlite. The others get the unrolled closure.
bool hasRecursiveUnion(Dialect dialect);

constexpr int32_t defaultRounds = 32;

struct Options {
  Dialect dialect = Dialect::duckdb;
  // 0: closures as recursive common table expressions where the dialect has them, else unrolled
  // in defaultRounds rounds; n > 0: unrolled in n rounds in every dialect.
  int32_t rounds = 0;
  std::string scriptName;  // for the script's head comment
};

void init();

// Starts a new translation; forgets the variables of any earlier one.
void begin(const Options& options);

// Translates one logical line, its tokens with parameters substituted; text is the line as
// written (for comments). Returns the empty string when the line was translated or has nothing
// to translate; otherwise why it has no SQL form, naming the construct (the translation is then
// of no use: the caller writes nothing of it).
std::string translateLine(const KalcModule::TokenArray& tokens, int32_t n, std::string_view text);

// After quit or return at the top of the script: later lines never run.
bool ended();

// The SQL script translated so far, with its closing lines.
std::string finish();

// A text as a string literal of the dialect: nothing in it can end the literal.
std::string literal(Dialect dialect, std::string_view text);
}  // namespace SqlWriter
