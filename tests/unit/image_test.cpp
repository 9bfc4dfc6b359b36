// Unit tests of the compressed image: its byte layout, a round trip keeping every number, and
// damaged images (every prefix, crafted faults, random byte flips) refused without a change to
// the fact base; the commands' messages, the closing of a refused file, the sets kept by text,
// and a failed write leaving the target as it was.
#include "factfiles/image.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "factbase/facts.h"
#include "factbase/globals.h"
#include "factbase/predef.h"
#include "factbase/ropepool.h"
#include "factbase/sets.h"
#include "factbase/storage.h"
#include "interp/filecmds.h"
#include "interp/filectl.h"
#include "interp/kalcmod.h"
#include "interp/kalcmod_internal.h"
#include "relops/relops.h"
#include "scan_helpers.h"

namespace {
using scantest::readFile;
using scantest::scratchDir;
using scantest::writeFile;

// Everything a load may change, by value.
struct State {
  std::vector<std::string> names;
  std::vector<NameNum> rel, src, trg;
  std::vector<std::string> ropes;
  std::vector<NameNum> relNames;
  std::vector<std::vector<std::string>> setVars;  // name, then elements in list order
  bool operator==(const State&) const = default;
};

State snapshot() {
  State s;
  for (NameNum k = 1; k <= nameTab::nameCount(); ++k) s.names.emplace_back(nameTab::numName(k));
  for (int32_t i = 1; i <= Globals::DBSize(); ++i) {
    s.rel.push_back(Globals::DBRel()[i]);
    s.src.push_back(Globals::DBSrc()[i]);
    s.trg.push_back(Globals::DBTrg()[i]);
  }
  for (int32_t k = 1; k <= RopePool::top(); ++k) s.ropes.emplace_back(RopePool::rope(k).text());
  const SetHandle r = Facts::relNames();
  for (int32_t c = sets::firstLoc(r); c != 0; c = sets::nextLoc(c))
    s.relNames.push_back(sets::element(c));
  for (int32_t v = 1; v <= sets::setVarsSize(); ++v) {
    std::vector<std::string> var{sets::setVarName(v)};
    for (int32_t c = sets::firstLoc(sets::setVarHandle(v)); c != 0; c = sets::nextLoc(c))
      var.emplace_back(nameTab::numName(sets::element(c)));
    s.setVars.push_back(var);
  }
  return s;
}

// Interns relation, source and target in this order (arguments are evaluated in any order).
void tuple(const std::string& r, const std::string& a, const std::string& b) {
  const NameNum rel = nameTab::nameNum(r), src = nameTab::nameNum(a);
  Facts::insertDB(src, rel, nameTab::nameNum(b));
}

int32_t longString(const std::string& text) {
  return RopePool::AllocAndStore(text.c_str(), static_cast<int32_t>(text.size()) + 1, 0);
}

// A small fact base with a long string, an empty name, a relation declared by use only, and a
// set variable.
void smallFactBase() {
  scantest::freshFactBase();
  tuple("calls", "main", "f");
  tuple("calls", "f", "g");
  tuple("contain", "dir", "main");
  const int32_t k = longString(std::string(300, 'x') + "end");
  tuple("@_comment", "main", "$STR_" + std::to_string(k));
  tuple("calls", "g", "");
  Facts::findRelationNames(0);
  sets::makeSetVar("s", sets::newEmptySet());
  sets::insertIntoSet(sets::findSetValue("s"), nameTab::nameNum("g"));
  sets::insertIntoSet(sets::findSetValue("s"), nameTab::nameNum("main"));
  tuple("calls", std::string(255, 'y'), "g");
  nameTab::nameNum("unused last name");
}

// readTAC of bytes in a file; the message on failure. The file lives in memory: thousands of
// rewrites of one disk file each wait for the disk.
bool readBytes(const std::string& bytes, std::string* message = nullptr) {
  const int fd = ::memfd_create("image", 0);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::lseek(fd, 0, SEEK_SET);
  std::FILE* f = ::fdopen(fd, "rb");
  Image::TACRead result;
  const bool ok = Image::readTAC(f, result);
  std::fclose(f);
  if (message != nullptr) *message = result.message;
  return ok;
}

std::string imageOfCurrent() {
  const std::string path = scratchDir() + "/current.tac";
  EXPECT_EQ(Image::writeTAC(path), Image::TACWrite::written);
  return readFile(path);
}

void put32(std::string& out, int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void set32(std::string& bytes, size_t at, int32_t v) { std::memcpy(&bytes[at], &v, 4); }

TEST(Image, BytesFollowTheLayout) {
  smallFactBase();
  const std::string got = imageOfCurrent();
  std::string want = "#TA#";
  put32(want, 373738);
  const int32_t n = Globals::DBSize(), m = nameTab::nameCount();
  put32(want, n);
  put32(want, m);
  for (const auto* a : {&Globals::DBRel(), &Globals::DBSrc(), &Globals::DBTrg()})
    for (int32_t i = 1; i <= n; ++i) put32(want, (*a)[i]);
  want += "#TA#";
  std::string names;
  for (NameNum k = 1; k <= m; ++k) names += std::string(nameTab::numName(k)) + '\0';
  put32(want, static_cast<int32_t>(names.size()) + 1);
  want += names;
  put32(want, 1);
  put32(want, 1);
  const std::string rope = std::string(300, 'x') + "end" + '\0';
  put32(want, static_cast<int32_t>(rope.size()));
  want += rope;
  put32(want, static_cast<int32_t>(rope.size()));
  want += "#TA#";
  EXPECT_EQ(got, want);

  // An empty fact base: no array bytes, only the predefined names, no long strings.
  scantest::freshFactBase();
  const std::string empty = imageOfCurrent();
  EXPECT_EQ(empty.size(), 4 + 12 + 4 + 4 + (nameStorage::nextFree() - 1) + 4 + 4u);
  EXPECT_TRUE(readBytes(empty));
}

TEST(Image, RoundTripKeepsNumbersNamesAndLongStrings) {
  smallFactBase();
  tuple("plain", "a", "b");
  Facts::findRelationNames(0);
  const State before = snapshot();
  const std::string image = imageOfCurrent();
  // Another fact base in between, with other names under the same numbers.
  scantest::freshFactBase();
  tuple("other", "z", "y");
  longString(std::string(400, 'q'));
  std::string message;
  ASSERT_TRUE(readBytes(image, &message)) << message;
  State after = snapshot();
  EXPECT_EQ(after.names, before.names);
  EXPECT_EQ(after.rel, before.rel);
  EXPECT_EQ(after.src, before.src);
  EXPECT_EQ(after.trg, before.trg);
  EXPECT_EQ(after.ropes, before.ropes);
  EXPECT_TRUE(Globals::relCountsInStep());
  // The relation names come back from the tuples, and the names are found by their text.
  std::vector<NameNum> relNames = after.relNames, want = before.relNames;
  std::sort(relNames.begin(), relNames.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(relNames, want);
  EXPECT_TRUE(Facts::isRel("@_comment"));
  EXPECT_EQ(nameTab::findName("main"), Globals::DBSrc()[1]);
  EXPECT_EQ(nameTab::nameNum("new name"), static_cast<NameNum>(before.names.size()) + 1);
  EXPECT_EQ(Predef::taContain, nameTab::findName("contain"));
}

TEST(Image, RoundTripKeepsMoreLongStringsThanThePoolsFirstSize) {
  scantest::freshFactBase();
  const int32_t count = RopePool::ropeStep + 1;
  auto text = [](int32_t i) { return std::string(250, 'r') + std::to_string(i); };
  for (int32_t i = 1; i <= count; ++i) ASSERT_EQ(longString(text(i)), i);
  tuple("calls", "main", "$STR_" + std::to_string(count));
  tuple("calls", "$STR_" + std::to_string(count), "g");
  Facts::findRelationNames(0);
  const State before = snapshot();
  const std::string image = imageOfCurrent();
  scantest::freshFactBase();
  std::string message;
  ASSERT_TRUE(readBytes(image, &message)) << message;
  EXPECT_EQ(snapshot(), before);
  // The texts are found again: the same long string, the same entity.
  EXPECT_EQ(longString(text(count)), count);
  EXPECT_EQ(longString(text(1)), 1);
  EXPECT_EQ(RopePool::top(), count);
}

// Every prefix of an image and every way to damage it that the reader can see is refused with
// a message, and the fact base stays as it was.
TEST(Image, DamagedImagesAreRefusedUntouched) {
  smallFactBase();
  const std::string image = imageOfCurrent();
  const int32_t n = Globals::DBSize(), m = nameTab::nameCount();
  const size_t arrays = 16, header2 = arrays + 12 * n, store = header2 + 4;
  const int32_t nextFree = nameStorage::nextFree();
  const size_t ropes = store + 4 + (nextFree - 1);
  const NameNum longName = nameTab::findName(std::string(255, 'y'));
  // Another fact base is loaded; damaged images must leave it alone.
  scantest::freshFactBase();
  tuple("keep", "me", "here");
  Facts::findRelationNames(0);
  longString(std::string(280, 'k'));
  sets::makeSetVar("v", sets::newSingletonSet(nameTab::nameNum("me")));
  const State before = snapshot();

  for (size_t len = 0; len < image.size(); ++len) {
    std::string message;
    EXPECT_FALSE(readBytes(image.substr(0, len), &message)) << len;
    EXPECT_FALSE(message.empty()) << len;
    ASSERT_EQ(snapshot(), before) << "prefix of " << len << " bytes: " << message;
  }

  struct Case {
    const char* what;
    size_t at;
    int32_t value;
    std::string message;
  };
  const std::string top = std::to_string(m);
  const Case cases[] = {
      {"header 1", 0, 0x23544123, "***In gettac, wrong header (1): '#AT#'"},
      {"code", 4, 5, "***In gettac, wrong code: 5"},
      {"negative tuples", 8, -1, "***In gettac, bad sizes"},
      {"negative names", 12, -7, "***In gettac, bad sizes"},
      {"tuples beyond any table", 8, 0x7FFFFFFF, "***In gettac, bad sizes"},
      {"12 N past 32 bits", 8, 0x20000000, "***In gettac, file ends before header (2)"},
      {"one tuple more", 8, n + 1,
       "***In gettac, wrong header (2): '" + image.substr(header2 + 12, 4) + "'"},
      {"name number 0", arrays, 0,
       "***In gettac, name number 0 of the relation of tuple 1 is not in 1 .. " + top},
      {"name number past the count", arrays + 4 * n + 8, m + 1,
       "***In gettac, name number " + std::to_string(m + 1) +
           " of the source of tuple 3 is not in 1 .. " + top},
      {"negative name number", arrays + 8 * n, -5,
       "***In gettac, name number -5 of the target of tuple 1 is not in 1 .. " + top},
      {"header 2", header2, 0, "***In gettac, wrong header (2): '" + std::string(4, '\0') + "'"},
      {"name count too small", 12, m - 1,
       "***In gettac, bad name store: " + top + " names, the header says " + std::to_string(m - 1)},
      {"store past the file", store, 0x7FFFFFF0, "***In gettac, file ends before header (3)"},
      {"store position 0", store, 0, "***In gettac, bad name store: next free position 0"},
      {"predefined name changed", store + 4, 0x2a232323,
       "***In gettac, bad name store: predefined name 1 is missing"},
      {"too many long strings", ropes, 20001,
       "***Error: Illegal 'top'=20001 in readRopes (in gettac)."},
      {"negative long-string count", ropes, -1,
       "***Error: Illegal 'top'=-1 in readRopes (in gettac)."},
      {"long string numbered wrong", ropes + 4, 2,
       "***Error: 'readRopes' (gettac) reads bad old i=2.  Should be 1"},
      {"long string longer than the file", ropes + 8, 100000,
       "***In gettac, file ends before header (3)"},
      {"long string of length 0", ropes + 8, 0, "***In gettac, bad long string 1"},
      {"trailing length differs", ropes + 12 + 304, 303, "***In gettac, bad long string 1"},
      {"header 3", image.size() - 4, 0x23232323, "***In gettac, wrong header (3): '####'"},
  };
  for (const Case& c : cases) {
    std::string bytes = image, message;
    set32(bytes, c.at, c.value);
    EXPECT_FALSE(readBytes(bytes, &message)) << c.what;
    EXPECT_EQ(message, c.message) << c.what;
    ASSERT_EQ(snapshot(), before) << c.what;
  }
  std::string message;
  EXPECT_FALSE(readBytes(image + "x", &message));
  EXPECT_EQ(message, "***In gettac, 1 bytes after header (3)");
  // A name longer than 255 characters: the longest name joined to the next by its zero byte.
  std::string joined = image;
  const size_t zero = image.find(std::string(255, 'y') + '\0') + 255;
  joined[zero] = 'y';
  EXPECT_FALSE(readBytes(joined, &message));
  EXPECT_EQ(message, "***In gettac, bad name store: name " + std::to_string(longName) +
                         " is longer than 255 characters");
  EXPECT_EQ(snapshot(), before);
  // The image itself still loads.
  EXPECT_TRUE(readBytes(image, &message)) << message;
}

// Random byte flips (fixed seed): a flip the reader can see is refused without a change; one it
// cannot (inside a name's characters or an in-range number) loads a consistent fact base.
TEST(Image, RandomByteFlipsNeverLeaveABrokenFactBase) {
  smallFactBase();
  const std::string image = imageOfCurrent();
  std::mt19937 gen(20240613);
  std::uniform_int_distribution<size_t> where(0, image.size() - 1);
  std::uniform_int_distribution<int> bits(1, 255);
  int32_t refused = 0, loaded = 0;
  ASSERT_TRUE(readBytes(image));
  const State before = snapshot();
  for (int round = 0; round < 120; ++round) {
    std::string bytes = image, message;
    for (int flips = 1 + round % 3; flips > 0; --flips)
      bytes[where(gen)] ^= static_cast<char>(bits(gen));
    if (!readBytes(bytes, &message)) {
      ++refused;
      EXPECT_FALSE(message.empty());
      ASSERT_EQ(snapshot(), before) << "round " << round << ": " << message;
      continue;
    }
    ++loaded;
    EXPECT_TRUE(Globals::relCountsInStep()) << round;
    for (int32_t i = 1; i <= Globals::DBSize(); ++i)
      for (const auto* a : {&Globals::DBRel(), &Globals::DBSrc(), &Globals::DBTrg()})
        ASSERT_TRUE((*a)[i] >= 1 && (*a)[i] <= nameTab::nameCount()) << round;
    for (NameNum k = 1; k <= Predef::predefCount; ++k)
      ASSERT_EQ(nameTab::numName(k), before.names[k - 1]) << round;
    ASSERT_TRUE(readBytes(image));
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(loaded, 0);
}

// The commands: messages, the refused file closed, sets kept by their elements' text.
TEST(ImageCommands, GettacMessagesClosingAndSets) {
  smallFactBase();
  const std::string path = scratchDir() + "/cmd.tac";
  KalcModule::puttac(path);
  scantest::freshFactBase();
  tuple("r", "alpha", "beta");
  sets::makeSetVar("w", sets::newEmptySet());
  sets::insertIntoSet(sets::findSetValue("w"), nameTab::nameNum("alpha"));
  sets::insertIntoSet(sets::findSetValue("w"), nameTab::nameNum("zeta"));

  const std::string bad = writeFile("bad.tac", "calls a b\n");
  testing::internal::CaptureStderr();
  KalcModule::gettac(bad);
  KalcModule::gettac(scratchDir());
  KalcModule::gettac(scratchDir() + "/missing.tac");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "***In gettac, wrong header (1): 'call'\n"
            "***In gettac, not a regular file\n"
            "*** Open 'read' fails for '" +
                scratchDir() + "/missing.tac'\n    Reason: No such file or directory\n");
  EXPECT_EQ(fileControl::lastFileName(), "$$$$");

  testing::internal::CaptureStderr();
  KalcModule::gettac(path);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(Facts::isRel("calls"));
  EXPECT_EQ(Globals::DBSize(), 6);
  // w holds the same texts in the same order, now under the image's numbers or new ones.
  std::vector<std::string> elements;
  for (int32_t c = sets::firstLoc(sets::findSetValue("w")); c != 0; c = sets::nextLoc(c))
    elements.emplace_back(nameTab::numName(sets::element(c)));
  EXPECT_EQ(elements, (std::vector<std::string>{"zeta", "alpha"}));
}

TEST(ImageCommands, PuttacFailuresLeaveTheTargetAlone) {
  smallFactBase();
  const std::string target = scratchDir() + "/kept.tac";
  const std::string old = writeFile("kept.tac", "older contents");
  testing::internal::CaptureStderr();
  KalcModule::puttac(scratchDir() + "/no/such/folder/x.tac");
  KalcModule::puttac(scratchDir());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "***Error: Can't open file '" + scratchDir() +
                "/no/such/folder/x.tac' in 'puttac'\n    Reason: No such file or directory\n"
                "***Error: Can't open file '" +
                scratchDir() + "' in 'puttac'\n    Reason: Is a directory\n");
  // Writes beyond a small file-size limit fail: the image is not complete, the target stays. (The
  // limit holds for the file that captures standard error too: it starts empty and stays small.)
  rlimit saved;
  ::getrlimit(RLIMIT_FSIZE, &saved);
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 200;
  testing::internal::CaptureStderr();
  ::setrlimit(RLIMIT_FSIZE, &small);
  KalcModule::puttac(target);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "***Error: Write fails for file '" + target + "' in 'puttac'\n");
  EXPECT_EQ(readFile(target), "older contents");
  for (const auto& e : std::filesystem::directory_iterator(scratchDir()))
    EXPECT_EQ(e.path().filename().string().find(".kept.tac.tac-"), std::string::npos);
  // Without the limit the same command replaces the target by the whole image.
  KalcModule::puttac(target);
  EXPECT_EQ(readFile(target), imageOfCurrent());
  // A device is written to, not replaced by a file.
  EXPECT_EQ(Image::writeTAC("/dev/null"), Image::TACWrite::written);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}
}  // namespace
