// extract/compdb.h: module compDB, where kalc-extract's files and their commands come from: a
// compilation database (compile_commands.json) or a walk through a source folder.
#pragma once
#include <string>
#include <vector>

#include "extract/extract.h"

namespace compDB {
// Reads a compilation database: a JSON array of objects, each with "directory" (an absolute
// path), "file" (absolute, or relative to the directory) and "arguments" (an array of strings)
// or "command" (one string, split as a POSIX shell splits words). False with a message in
// error ("FILE:LINE:COLUMN: what is wrong") when the file cannot be read, is not such JSON, or
// an entry lacks what it needs; jobs is then left as it was.
bool read(const std::string& path, std::vector<extract::Job>& jobs, std::string& error);

// Splits a command line into words as a POSIX shell does with quotes and backslashes (no
// expansions). False when a quote is left open.
bool splitCommand(const std::string& command, std::vector<std::string>& words);

// The arguments the parser needs out of a compiler's command line: the compiler itself (with a
// launcher such as ccache before it), the
// source file (given as file, absolute or relative to the directory), -c, -o, the
// dependency-file options and the warning options (-W..., -Werror) are taken out and -w put
// at the end; everything else stays in order, with relative paths of include options (-I,
// -isystem, -include, ...) made absolute from the directory.
std::vector<std::string> parserArgs(const std::vector<std::string>& words, const std::string& file,
                                    const std::string& directory);

// Walks a source folder: every .c, .cc, .cpp and .cxx file becomes a job with -I for the
// folder and for each folder below it that holds a header (.h, .hh, .hpp, .hxx). Folders whose
// name begins with "." are passed over. Symbolic links are followed; a link that leads back
// into a folder on the way down is a loop: it is reported in problems (one line each), as is a
// folder that cannot be read, and the walk goes on. Jobs come in path order.
void walk(const std::string& root, std::vector<extract::Job>& jobs,
          std::vector<std::string>& problems);
}  // namespace compDB
