// query/query.h: module Query, the query mode of the prompt ("query" at "@> ").
#pragma once

namespace Query {
void init();
// Sets the counter of the query mode's generated names (0 at start).
void setQueryTempNo(int n);
// Runs the query mode until the user leaves it.
void handleQuery();
}  // namespace Query
