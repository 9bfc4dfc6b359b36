// query/query.cpp: the query mode of the prompt. The query language is not built yet: the mode
// says so and returns to the prompt.
#include "query/query.h"

#include <iostream>

namespace {
int queryTempNo = 0;
}  // namespace

namespace Query {
void init() {}
void setQueryTempNo(int n) { queryTempNo = n; }
void handleQuery() { std::cerr << "***Sorry, the query mode is not available in this build\n"; }
}  // namespace Query
