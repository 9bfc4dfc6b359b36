// query/query.h: module Query, the query mode of the prompt ("query" at "@> "): short queries
// on entities by name pattern, kind and family, and on the tuples of a relation between two
// such sets, each translated into statements of the calculator and run as typed lines.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Query {
constexpr int32_t maxWords = 40;
constexpr int32_t maxWordLength = 100;
constexpr int32_t maxLineLength = 255;

void init();
// Sets the counter of the query mode's generated names (0 at start).
void setQueryTempNo(int n);
// Runs the query mode on standard input until the word "q" or the end of input.
void handleQuery();
// Splits line at every single blank into words[1 ..] (slot 0 unused): two blanks in a row give
// an empty word, a blank at the end none. Returns the word count; more than maxWords words or a
// word longer than maxWordLength characters give -1 (the words are then not to be used).
int32_t parseCommand(const std::string& line, std::vector<std::string>& words);
// Translates words[first .. last] and runs the generated statements.
void handleParsedQuery(int32_t first, int32_t last, const std::vector<std::string>& words);
// The statement that keeps the names of set that match pattern, as result.
std::string stringQueryOfSet(const std::string& result, const std::string& pattern,
                             const std::string& set);
}  // namespace Query
