// factfiles/otascan.h: module oldTAScan, the older TA reader's stack of line scanners (the
// top-level file and its INCLUDE files, at most 40 open at once) and its INCLUDE rules.
//
// A read runs: Start with the caller's open stream (fills the look-ahead), Scan for every
// token (the first Scan makes the first token current), CloseAll at the end. The current and
// look-ahead tokens are those of the innermost open file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "factfiles/otascanc.h"

namespace oldTAScan {
constexpr int32_t maxFiles = 40;

void init();
// Drops every scanner object (closing the INCLUDE files) and starts one on stream, which stays
// the caller's to close.
void Start(std::FILE* stream, const std::string& fileName);
// Moves the innermost file's look-ahead into its current token and scans a new one. When the
// current token is INCLUDE, the directive INCLUDE T : is replaced by the tokens of the file
// named T (relative names against the working directory); at the end of an included file the
// including file goes on after the directive. Problems are reported on standard error:
// "***Error: Missing colon ':' after: INCLUDE <T>" (the file is still included),
// "***Error: Too many INCLUDE files nested" and "***Error: Can't open TA file '<P>'" (T then
// stays the current token).
void Scan();
const TAScanClass::Token& token();
const TAScanClass::Token& nextToken();
// Number of scanner objects held (0 before Start and after CloseAll).
int32_t depth();
// Drops every scanner object, closing the files they opened.
void CloseAll();
// CloseAll when it goes out of scope, however the reader is left.
class ScanGuard {
 public:
  ScanGuard() = default;
  ScanGuard(const ScanGuard&) = delete;
  ScanGuard& operator=(const ScanGuard&) = delete;
  ~ScanGuard() { CloseAll(); }
};
}  // namespace oldTAScan
