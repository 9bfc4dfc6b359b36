// Which lines of standard error stop a --strict run.
#include "runtime/runstatus.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

TEST(RunStatus, ErrorMessagesAndTheRest) {
  // Lines that open with the listed "***Error", "***ERROR", syntax, "Sorry", "Bad", exception or
  // open-failure forms, and "Error:" or "### TOC" syntax lines, count as errors. Warnings, advice,
  // progress lines, an empty line, a bare "***" and a line where "***Error" appears only later do
  // not.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"***Error: Sorry, can't open file: 'x.rsf'", true},
      {"***Error, can't open command file 'x'", true},
      {"***Error. Syntax error in: exit foo ...", true},
      {"***ERROR TA Syntax [f.ta:3]: ...", true},
      {"***TA Syntax error[f.ta:3]: ", true},
      {"***Syntax error in Kalc command: x := 1 2", true},
      {"***Sorry, bad command: a b", true},
      {"***Bad set constructor: ", true},
      {"***Kalc got an exception (no:3)", true},
      {"*** Open 'w' fails for '/no/such'", true},
      {"Error: Bad end of 'if' statement: '### end if ###'", true},
      {"### TOC syntax error: End of file inside the tree", true},
      {"### TOC Syntax error: Expected -> or <- but found x", true},
      {"***Warning: 'foo' is assumed to be singleton set", false},
      {"*** Warning: last opened", false},
      {"***Please replace = by :=", false},
      {"***Please use 'quit' to stop Kalc", false},
      {"***Assuming 'x' is a set", false},
      {"***Kalc increasing max names to: 300000", false},
      {"### forStmtDepth: 1", false},
      {"###Incrementing stack storage from 30 to 130", false},
      {"", false},
      {"***", false},
      {"a line that mentions ***Error later", false},
  };
  // Each line is passed as written, without a trailing line feed.
  for (const auto& [line, isError] : cases)
    EXPECT_EQ(RunStatus::errorMessage(line), isError) << line;
}
