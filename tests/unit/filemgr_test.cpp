// Unit tests of the in-memory command files: reading once, caching, the end of a file, read
// positions and the fixed number of file records.
#include "interp/filemgr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "interp/kalcmod.h"

namespace {
namespace fs = std::filesystem;

// A fresh folder per test; files written into it are removed with it.
class FileMgrTest : public testing::Test {
 public:
  void SetUp() override {
    KalcModule::init();
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = fs::temp_directory_path() / ("kalc-filemgr-" + test + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Every line of an open file up to its end, then the file is closed.
  static std::vector<std::string> readAll(int32_t f) {
    std::vector<std::string> lines;
    while (!fileMgr::EndOfFile(f)) lines.push_back(fileMgr::Get(f));
    fileMgr::Close(f);
    return lines;
  }

  fs::path dir;
};

using Lines = std::vector<std::string>;

TEST_F(FileMgrTest, LinesAsStoredOnDisk) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines want;
  };
  const Case cases[] = {
      {"zero lines", "", {}},
      {"last line without a line end", "one\ntwo", {"one", "two"}},
      {"empty lines are lines", "\n\nx\n", {"", "", "x"}},
      {"carriage returns of CR LF ends dropped", "a\r\nb\r\n", {"a", "b"}},
      {"lines longer than 200 characters kept whole",
       std::string(300, 'w') + "\n",
       {std::string(300, 'w')}},
  };
  int k = 0;
  for (const Case& c : cases) {
    const int32_t f = fileMgr::Open(write("case" + std::to_string(++k), c.bytes));
    ASSERT_GE(f, 1) << c.what;
    EXPECT_EQ(readAll(f), c.want) << c.what;
  }
}

TEST_F(FileMgrTest, EndOfFileRepeatsTheEofLine) {
  const int32_t f = fileMgr::Open(write("s.kalc", "only\n"));
  ASSERT_GE(f, 1);
  EXPECT_FALSE(fileMgr::EndOfFile(f));
  EXPECT_EQ(fileMgr::Get(f), "only");
  EXPECT_TRUE(fileMgr::EndOfFile(f));
  const int32_t at = fileMgr::Tell(f);
  EXPECT_EQ(fileMgr::Get(f), "### EOF ###");
  EXPECT_EQ(fileMgr::Get(f), "### EOF ###");
  EXPECT_EQ(fileMgr::Tell(f), at) << "reading past the end does not advance";
  fileMgr::Close(f);
}

TEST_F(FileMgrTest, TellAndSeekRepeatLines) {
  const int32_t f = fileMgr::Open(write("loop.kalc", "head\nbody\ntail\n"));
  ASSERT_GE(f, 1);
  EXPECT_EQ(fileMgr::Get(f), "head");
  const int32_t body = fileMgr::Tell(f);
  EXPECT_EQ(fileMgr::Get(f), "body");
  EXPECT_EQ(fileMgr::Get(f), "tail");
  fileMgr::Seek(f, body);
  EXPECT_EQ(fileMgr::Get(f), "body");
  fileMgr::Close(f);
}

TEST_F(FileMgrTest, ReadFromDiskOncePerName) {
  const std::string path = write("c.kalc", "first\n");
  const int32_t f = fileMgr::Open(path);
  ASSERT_GE(f, 1);
  EXPECT_EQ(readAll(f), Lines{"first"});
  write("c.kalc", "second\nversion\n");
  EXPECT_EQ(fileMgr::Open(path), f) << "a closed file is found again under its name";
  EXPECT_EQ(readAll(f), Lines{"first"}) << "the disk is not read again";
  const std::string otherSpelling = (dir / "." / "c.kalc").string();
  const int32_t g = fileMgr::Open(otherSpelling);
  ASSERT_GE(g, 1);
  EXPECT_NE(g, f);
  EXPECT_EQ(readAll(g), (Lines{"second", "version"})) << "another name string reads the disk";
}

TEST_F(FileMgrTest, AnOpenFileIsLoadedAgain) {
  const std::string path = write("self.kalc", "exec self.kalc\n");
  const int32_t outer = fileMgr::Open(path);
  const int32_t inner = fileMgr::Open(path);
  ASSERT_GE(outer, 1);
  ASSERT_GE(inner, 1);
  EXPECT_NE(inner, outer) << "a running copy is not shared";
  EXPECT_EQ(readAll(inner), Lines{"exec self.kalc"});
  EXPECT_EQ(readAll(outer), Lines{"exec self.kalc"});
}

TEST_F(FileMgrTest, MissingFilesAndFoldersDoNotOpen) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(fileMgr::Open((dir / "missing.kalc").string()), -1);
  EXPECT_EQ(fileMgr::Open(dir.string()), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the caller reports it";
}

TEST_F(FileMgrTest, CachedStringsReuseTheirRecord) {
  const std::string name = (dir / "$ virtual").string();
  fileMgr::CacheStringAsFile(name, "put one");
  const int32_t f = fileMgr::Open(name);
  ASSERT_GE(f, 1);
  EXPECT_EQ(readAll(f), Lines{"put one"});
  fileMgr::CacheStringAsFile(name, "put two");
  EXPECT_EQ(fileMgr::Open(name), f) << "the closed record of that name is overwritten";
  // While it runs, a second string of the same name gets a record of its own.
  fileMgr::CacheStringAsFile(name, "put nested");
  const int32_t nested = fileMgr::Open(name);
  ASSERT_GE(nested, 1);
  EXPECT_NE(nested, f);
  EXPECT_EQ(readAll(nested), Lines{"put nested"});
  EXPECT_EQ(readAll(f), Lines{"put two"});
}

TEST_F(FileMgrTest, CachedLinesReuseTheirRecordWhateverTheirNumber) {
  const std::string name = (dir / "$ statement").string();
  // More statements than there are records, of changing lengths, under one name: each reads
  // back as exactly its own lines, never a line of a longer one before it.
  const std::vector<Lines> statements = {{"if x then", "put a", "end if"},
                                         {"put b"},
                                         {},
                                         {"loop", "exit", "end loop", "put c"},
                                         {"put d", "put e"}};
  int32_t record = 0;
  for (int32_t round = 0; round < 3 * fileMgr::maxFiles; ++round) {
    const Lines& lines = statements[static_cast<size_t>(round) % statements.size()];
    fileMgr::CacheLinesAsFile(name, lines);
    const int32_t f = fileMgr::Open(name);
    ASSERT_GE(f, 1) << "round " << round;
    if (record == 0) record = f;
    EXPECT_EQ(f, record) << "round " << round << ": the closed record of that name is reused";
    EXPECT_EQ(readAll(f), lines) << "round " << round;
  }
}

// Opens new files until a record is refused, then checks what still works. Run in a child.
bool fillEveryRecord(FileMgrTest& t) {
  int32_t last = 0;
  for (int32_t k = 1; k <= fileMgr::maxFiles + 1; ++k) {
    const int32_t f = fileMgr::Open(t.write("f" + std::to_string(k), "put f\n"));
    if (f < 0) break;
    fileMgr::Close(f);
    last = f;
  }
  // Every record taken: a file opened before is still served from memory; a new file and a
  // new string are refused.
  const bool cachedStillOpens = fileMgr::Open(t.write("f1", "changed\n")) > 0;
  fileMgr::CacheStringAsFile((t.dir / "never").string(), "put never");
  const bool stringRefused = fileMgr::Open((t.dir / "never").string()) < 0;
  return last == fileMgr::maxFiles && cachedStillOpens && stringRefused;
}

TEST_F(FileMgrTest, HundredRecordsAtMost) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // Records are never freed, so the table is filled in a child process.
  EXPECT_EXIT(std::_Exit(fillEveryRecord(*this) ? 0 : 1), testing::ExitedWithCode(0),
              "^\\*\\*\\*Sorry, no room for command file: [^\n]*/f[0-9]+\n"
              "\\*\\*\\*Sorry, no room for command: put never\n$");
}
}  // namespace
