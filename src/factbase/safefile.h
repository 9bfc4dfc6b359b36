// factbase/safefile.h: module safeFile, how every writer replaces a file without destroying it.
// A regular file (or a name not yet in use) is written into a temporary file in its folder and
// renamed over it only once every write and the close have succeeded, so a full disk, a failed
// close or an interrupt leaves the old file as it was and no temporary behind. A symbolic link
// is followed to the file it names (the link stays); the replaced file's mode is kept, a new
// file gets 0666 less the umask. Devices and pipes are written where they are. A file that
// exists and may not be written (its mode) is refused, as opening it to write would be.
// A temporary's name tells the target and the process writing it, so a temporary left by a
// process that was killed is removed by the next write to the same target.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace safeFile {
struct Output {
  int fd = -1;                // where the bytes go
  std::FILE* file = nullptr;  // set by stream(); owns fd from then on
  std::string target;         // the file written or replaced, links followed
  std::string temp;           // empty: written in place
  int error = 0;              // the first failure's error number
};

void init();
// Opens name for replacing (truncating a device or pipe, appending when append is set: then
// always in place). False, with errno set, when it cannot be opened.
bool open(const std::string& name, Output& out, bool append = false);
// Writes all n bytes, going on after interrupted calls; false (and out.error set) when the
// file took fewer.
bool write(Output& out, const void* bytes, size_t n);
// A buffered stream over the output, for writers built on stdio; nullptr when none can be made.
std::FILE* stream(Output& out);
// Ends the output: flushes and closes it and, when ok and nothing failed, puts the temporary in
// place of the target; otherwise removes the temporary. True when the data is in its file;
// false with out.error set otherwise.
bool finish(Output& out, bool ok = true);
// The line written after the message of a file that could not be opened: the system's reason
// for error number error, indented, with its line end.
std::string reasonLine(int error);
}  // namespace safeFile
