// tests/fuzz/harness.h: what the fuzz targets share. Each target defines LLVMFuzzerTestOneInput;
// it is linked either with libFuzzer (build-fuzz) or with replay.cpp, which feeds it the files
// of the seed corpus and of the regression inputs under the ordinary builds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "factbase/nametab.h"

namespace fuzz {
// The state a fresh process has: every module initialised, tuples, names, sets, variables,
// options and the scanner's names reset. Called at the start of every input.
void freshState();
// A file of the per-process scratch folder (made on first use, removed at exit) holding data.
std::string scratchFile(const std::string& name, const uint8_t* data, size_t size);
// The path of a file name in the scratch folder, without writing it.
std::string scratchPath(const std::string& name);
const std::string& scratchDir();

// The tuple table as text triples (relation, source, target), in table order.
using Tuple = std::tuple<std::string, std::string, std::string>;
std::vector<Tuple> tuples();
// The same, sorted and each tuple once.
std::vector<Tuple> tupleSet();
// Whether a name is one of the forms the readers make themselves or the writers encode (so a
// round trip need not give it back as it was): "$...", "@_...", "[...", "(...", and the
// directive word INCLUDE, which a reader takes as a directive wherever it stands, quoted or not
// (a malformed directive can leave it in the fact base as a name).
bool reservedName(std::string_view name);
bool anyReservedName(const std::vector<Tuple>& ts);
// Whether the older quoting rule (set files, the older writers) writes the name cut short, which
// it reports: a quoted name holds at most 253 characters with its escapes.
bool cutByQuotedForm(std::string_view name);
bool anyCutByQuotedForm(const std::vector<Tuple>& ts);
// Whether a name of ts is a keyword or one-character token of the TA formats.
bool anyTAKeyword(const std::vector<Tuple>& ts);
// Stops the process with a message on standard error and abort(): the fuzzer records the input.
[[noreturn]] void fail(const char* target, const std::string& what);
// Compares two fact bases; on a difference reports the first one and fails.
void expectSame(const char* target, const std::vector<Tuple>& before,
                const std::vector<Tuple>& after);
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
