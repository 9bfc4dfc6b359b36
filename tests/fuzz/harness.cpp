// tests/fuzz/harness.cpp: the shared part of the fuzz targets.
#include "harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <sstream>

#include "factbase/globals.h"
#include "factbase/predef.h"
#include "factbase/quoting.h"
#include "factbase/sets.h"
#include "factfiles/tascan.h"
#include "fresh_state.h"
#include "interp/filemgr.h"
#include "interp/kalcmod.h"
#include "interp/kalcmod_internal.h"
#include "runtime/msg.h"
#include "runtime/params.h"

// The writers make every file durable before renaming it into place (fsync): right for a user's
// files, but a fuzz target writes thousands of scratch files a minute and would spend most of
// its time waiting for the disk. This definition takes the place of the C library's in the
// fuzz programs only.
extern "C" int fsync(int) { return 0; }

namespace {
// The readers report on std::cout and std::cerr; under the fuzzer that is only noise (libFuzzer
// itself writes through stdio, which stays). KALC_FUZZ_VERBOSE=1 keeps the messages.
struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};

void quietStreams() {
  static bool done = false;
  if (done) return;
  done = true;
  // Nothing a script asks for may wait on the terminal.
  const int devNull = ::open("/dev/null", O_RDONLY);
  if (devNull >= 0) ::dup2(devNull, STDIN_FILENO), ::close(devNull);
  const char* verbose = std::getenv("KALC_FUZZ_VERBOSE");
  if (verbose != nullptr && *verbose == '1') return;
  // Never destroyed: the standard streams flush through it at exit, after static objects are gone.
  auto* nullBuffer = new NullBuffer;
  std::cout.rdbuf(nullBuffer);
  std::cerr.rdbuf(nullBuffer);
}

void removeScratch() {
  std::error_code ec;
  std::filesystem::remove_all(fuzz::scratchDir(), ec);
}
}  // namespace

namespace fuzz {
const std::string& scratchDir() {
  // Never destroyed: removeScratch reads it at exit, after static objects may be gone.
  static const std::string& dir = *new std::string([] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                          "/kalc-fuzz-" + std::to_string(::getpid()) + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("kalc fuzz: mkdtemp");
      std::abort();
    }
    std::atexit(removeScratch);
    return pattern;
  }());
  return dir;
}

std::string scratchPath(const std::string& name) { return scratchDir() + "/" + name; }

std::string scratchFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = scratchPath(name);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
    std::perror(("kalc fuzz: writing " + path).c_str());
    std::abort();
  }
  return path;
}

void freshState() {
  quietStreams();
  unittest::freshState();
}

std::vector<Tuple> tuples() {
  std::vector<Tuple> out;
  const auto& rel = Globals::DBRel();
  const auto& src = Globals::DBSrc();
  const auto& trg = Globals::DBTrg();
  for (int32_t i = 1; i <= Globals::DBSize(); ++i)
    out.emplace_back(std::string(nameTab::numName(rel[i])), std::string(nameTab::numName(src[i])),
                     std::string(nameTab::numName(trg[i])));
  return out;
}

std::vector<Tuple> tupleSet() {
  std::vector<Tuple> out = tuples();
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool reservedName(std::string_view name) {
  return name.starts_with("$") || name.starts_with("@_") || name.starts_with("[") ||
         name.starts_with("(") || name == "INCLUDE";
}

bool anyReservedName(const std::vector<Tuple>& ts) {
  return std::any_of(ts.begin(), ts.end(), [](const Tuple& t) {
    return reservedName(std::get<0>(t)) || reservedName(std::get<1>(t)) ||
           reservedName(std::get<2>(t));
  });
}

bool cutByQuotedForm(std::string_view name) {
  const std::string written = sets::quotedForm(name);
  if (written.empty() || written[0] != '"') return false;  // written as it is
  std::string whole = "\"";
  for (const char c : name) {
    if (const char letter = quoting::escapeLetter(static_cast<unsigned char>(c))) {
      whole += '\\';
      whole += letter;
    } else {
      whole += c;
    }
  }
  whole += '"';
  return written != whole;
}

// The TA formats read a quoted word as the same token as the word itself, so a name that is one
// of their keywords or one-character tokens cannot be written and read back as a name.
bool taKeyword(std::string_view name) {
  static constexpr std::string_view words[] = {"SCHEME", "FACT", "TUPLE", "ATTRIBUTE", ":",
                                               "{",      "}",    "=",     ")",         "("};
  return std::find(std::begin(words), std::end(words), name) != std::end(words);
}

bool anyTAKeyword(const std::vector<Tuple>& ts) {
  return std::any_of(ts.begin(), ts.end(), [](const Tuple& t) {
    return taKeyword(std::get<0>(t)) || taKeyword(std::get<1>(t)) || taKeyword(std::get<2>(t));
  });
}

bool anyCutByQuotedForm(const std::vector<Tuple>& ts) {
  return std::any_of(ts.begin(), ts.end(), [](const Tuple& t) {
    return cutByQuotedForm(std::get<0>(t)) || cutByQuotedForm(std::get<1>(t)) ||
           cutByQuotedForm(std::get<2>(t));
  });
}

void fail(const char* target, const std::string& what) {
  std::fprintf(stderr, "kalc fuzz %s: %s\n", target, what.c_str());
  std::abort();
}

void expectSame(const char* target, const std::vector<Tuple>& before,
                const std::vector<Tuple>& after) {
  if (before == after) return;
  std::ostringstream why;
  why << "round trip changed the fact base: " << before.size() << " tuples, then " << after.size();
  for (size_t i = 0; i < std::min(before.size(), after.size()); ++i)
    if (before[i] != after[i]) {
      why << "; first difference at " << i + 1 << ": (" << std::get<0>(before[i]) << " "
          << std::get<1>(before[i]) << " " << std::get<2>(before[i]) << ") became ("
          << std::get<0>(after[i]) << " " << std::get<1>(after[i]) << " " << std::get<2>(after[i])
          << ")";
      break;
    }
  fail(target, why.str());
}
}  // namespace fuzz
