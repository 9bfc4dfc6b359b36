// Unit tests of kalc-extract's command handling: shell-like splitting of a database's "command"
// and the arguments handed to the parser; and the quoting of names its writer shares with kalc's.
#include "extract/compdb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "factbase/quoting.h"

namespace {
using Words = std::vector<std::string>;

// A false return means an unclosed quote. The words are then not compared.
TEST(SplitCommand, QuotesAndEscapes) {
  struct Case {
    const char* what;
    const char* command;
    bool ok;
    Words want;
  };
  const Case cases[] = {
      {"blanks, tabs and line feeds part words",
       "cc  -c\ta.c\n-o a.o",
       true,
       {"cc", "-c", "a.c", "-o", "a.o"}},
      {"double quotes keep blanks", "cc -DX=\"a b\" a.c", true, {"cc", "-DX=a b", "a.c"}},
      {"escaped quote inside double quotes",
       "cc -DN=\"\\\"two words\\\"\"",
       true,
       {"cc", "-DN=\"two words\""}},
      {"single quotes take backslashes as they are",
       "cc '-DP=a\\b' x",
       true,
       {"cc", "-DP=a\\b", "x"}},
      {"a backslash outside quotes escapes a blank", "cc my\\ file.c", true, {"cc", "my file.c"}},
      {"an empty quoted word is a word", "cc '' x", true, {"cc", "", "x"}},
      {"quotes join with the text around them", "cc a'b c'\"d\"e", true, {"cc", "ab cde"}},
      {"an open single quote", "cc 'a.c", false, {}},
      {"an open double quote", "cc \"a.c", false, {}},
  };
  for (const Case& c : cases) {
    Words got;
    EXPECT_EQ(compDB::splitCommand(c.command, got), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(got, c.want) << c.what;
    }
  }
}

// The compiler, any launcher before it, -c, -o with its operand (separate or joined), the source
// given relative or absolute, dependency flags with their operands and -W warnings are dropped.
// -Wp passes stay. Relative paths after -I, -isystem and -include become absolute against "/p", so
// "../lib" gives "/lib". A trailing -w is always added.
TEST(ParserArgs, KeepsWhatTheParserNeeds) {
  struct Case {
    const char* what;
    Words words;
    const char* file;
    Words want;
  };
  const Case cases[] = {
      {"compiler, -c, -o and the source go",
       {"cc", "-c", "src/a.c", "-o", "a.o"},
       "src/a.c",
       {"-w"}},
      {"source given absolute, -ofile joined",
       {"cc", "/p/src/a.c", "-oa.o", "-DX=1"},
       "src/a.c",
       {"-DX=1", "-w"}},
      {"dependency files go",
       {"cc", "-MD", "-MF", "a.d", "-MT", "a.o", "-std=c11", "a.c"},
       "a.c",
       {"-std=c11", "-w"}},
      {"warnings go, linker and preprocessor passes stay",
       {"c++", "-Wall", "-Werror", "-Wno-restrict", "-Wp,-D_FORTIFY_SOURCE=2", "a.cpp"},
       "a.cpp",
       {"-Wp,-D_FORTIFY_SOURCE=2", "-w"}},
      {"relative include paths become absolute",
       {"cc", "-Iinc", "-I", "../lib", "-isystem", "sys", "-include", "cfg.h", "-I/abs", "a.c"},
       "a.c",
       {"-I/p/inc", "-I", "/lib", "-isystem", "/p/sys", "-include", "/p/cfg.h", "-I/abs", "-w"}},
      {"another file of the same name elsewhere stays",
       {"cc", "x/a.c", "a.c"},
       "a.c",
       {"x/a.c", "-w"}},
      {"a launcher goes with the compiler",
       {"/usr/bin/ccache", "g++", "-O2", "a.c"},
       "a.c",
       {"-O2", "-w"}},
  };
  // "/p" is the directory that relative paths, and the absolute source "/p/src/a.c", are judged
  // against.
  for (const Case& c : cases)
    EXPECT_EQ(compDB::parserArgs(c.words, c.file, "/p"), c.want) << c.what;
}

// The extractor writes names with quoting::appendName, the rule kalc's RSF and TA writers use.
TEST(AppendName, TheWritersRule) {
  struct Case {
    std::string name, want;
  };
  // Names with blanks, punctuation such as ( : = { ' or a leading "//" are quoted. Inside quotes,
  // ", backslash, tab, LF and CR are escaped, with ESC as \e, DEL as \d and FF as \f. High bytes
  // and 0x01 pass unquoted, as do "/x/y.c" and "$STR_1".
  const Case cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"f(int)", "\"f(int)\""},
      {"ns::f", "\"ns::f\""},
      {"//x", "\"//x\""},
      {"/x/y.c", "/x/y.c"},
      {"q\"t", "\"q\\\"t\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"tab\there", "\"tab\\there\""},
      {"line\nfeed\r", "\"line\\nfeed\\r\""},
      {"esc\x1b"
       "del\x7f"
       "ff\f",
       "\"esc\\edel\\dff\\f\""},
      {"a=b", "\"a=b\""},
      {"{x}", "\"{x}\""},
      {"it's", "\"it's\""},
      {"\xe9t\xe9\x01", "\xe9t\xe9\x01"},
      {"$STR_1", "$STR_1"},
  };
  for (const Case& c : cases) {
    std::string got;
    quoting::appendName(got, c.name);
    EXPECT_EQ(got, c.want) << c.name;
    // needsQuotes must agree with appendName: it is true exactly when the written form differs
    // from the name.
    EXPECT_EQ(quoting::needsQuotes(c.name), c.want != c.name) << c.name;
  }
}
}  // namespace
