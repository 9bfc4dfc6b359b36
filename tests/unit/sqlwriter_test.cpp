// Unit tests of the SQL writer's string literals: nothing in a name ends the literal early, in
// the doubled-quote dialects and in the backslash dialects alike.
#include "sql/sqlwriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {
using SqlWriter::Dialect;

TEST(SqlLiteral, QuotesBackslashesAndLineEnds) {
  struct Case {
    Dialect dialect;
    std::string text, want;
  };
  const Case cases[] = {
      {Dialect::postgresql, "plain", "'plain'"},
      {Dialect::postgresql, "it's", "'it''s'"},
      {Dialect::duckdb, "''", "''''''"},
      {Dialect::sqlite, "a\"b\\c;--d", "'a\"b\\c;--d'"},
      {Dialect::trino, "x'); DROP TABLE facts; --", "'x''); DROP TABLE facts; --'"},
      {Dialect::postgresql, "i\nj", "'i\nj'"},  // a line feed inside a standard literal is text
      {Dialect::spark, "it's", "'it\\'s'"},
      {Dialect::spark, "a\\'", "'a\\\\\\''"},  // a backslash before a quote cannot escape it
      {Dialect::bigquery, "i\nj\r", "'i\\nj\\r'"},
      {Dialect::bigquery, "say \"hi\"", "'say \\\"hi\\\"'"},
  };
  for (const Case& c : cases) EXPECT_EQ(SqlWriter::literal(c.dialect, c.text), c.want) << c.text;
  const std::string long300(300, 'L');
  EXPECT_EQ(SqlWriter::literal(Dialect::duckdb, long300), "'" + long300 + "'");
}
}  // namespace
