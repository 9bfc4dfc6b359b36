// factfiles/image.h: the compressed image of the fact base: the tuple table, the name store's
// characters and the long strings as raw little-endian bytes, reloaded without scanning.
//
// Layout: "#TA#", the code 373738, the tuple count N, the name count M, DBRel/DBSrc/DBTrg[1 .. N]
// (4 N bytes each), "#TA#", the store's next free position P and its bytes 1 .. P - 1, the long
// strings (count K, then for each k: k, its length L with the zero byte, L bytes, L), "#TA#".
// All integers are 32-bit two's complement. Name numbers mean something only together with the
// names of the same file: the reader numbers the stored names 1, 2, ... in their stored order.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace Image {
enum class TACWrite { written, openFailed, writeFailed };

// Writes the image of the whole fact base to target, through safeFile: target is either
// untouched or the complete image. A target that is a device or a pipe is written directly.
// openFailed: the file could not be created (no such folder, no permission, target is a folder);
// writeFailed: a write, flush, close or the rename failed.
TACWrite writeTAC(const std::string& target);

// What readTAC found: on failure the message (one line, without its line end) to report.
struct TACRead {
  std::string message;
  double readSeconds = 0;  // reading and checking the file
  double hashSeconds = 0;  // replacing names, long strings and tuples, rebuilding the hash chains
};

// Reads the image in f (open for reading raw bytes, at its start). The whole file is checked
// first: the three headers, the code, every size against the file's length, every name number
// of the tuples against the name count, the names (the predefined names first, each name at
// most 255 characters, as many as the name count says) and the long strings. Only a file that
// passes replaces the names, the long strings and the tuples; relNames is then rebuilt from the
// tuples. On failure nothing has changed and result.message says why. Set variables are not
// touched: their name numbers are the caller's concern.
bool readTAC(std::FILE* f, TACRead& result);
}  // namespace Image
