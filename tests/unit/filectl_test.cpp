// Unit tests of data-file opening and closing, the message channels' default writer and the
// default result callbacks.
#include "interp/filectl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "interp/kalcmod.h"
#include "runtime/evalreg.h"
#include "runtime/msg.h"

namespace {
namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FileControl, OpenCloseAndTheirWarnings) {
  // The process id in the folder name keeps concurrent runs apart.
  const fs::path dir = fs::temp_directory_path() / ("kalc-filectl-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string a = (dir / "a.rsf").string(), b = (dir / "b.rsf").string();
  const std::string missing = (dir / "missing").string();
  std::ofstream(a) << "old\n";

  testing::internal::CaptureStderr();
  // A failed open returns a number below 1 and prints the system's reason for the failure.
  EXPECT_LT(fileControl::openForGet(missing), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "*** Open 'get' fails for '" + missing + "'\n    Reason: No such file or directory\n");
  EXPECT_EQ(fileControl::lastFileName(), "$$$$") << "a failed open leaves no file open";

  testing::internal::CaptureStderr();
  const int app = fileControl::openForAppend(a);
  ASSERT_GE(app, 1);
  std::fputs("new\n", fileControl::file(app));
  // Opening b while a is still open succeeds, but prints one warning naming both files.
  const int put = fileControl::openForPut(b);
  ASSERT_GE(put, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "***Double open: " + a + " then " + b + "\n");

  testing::internal::CaptureStderr();
  // closeFile is given the name so it can warn when the file closed is not the last one opened.
  fileControl::closeFile(app, a);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "*** Warning: last opened " + b + " but closing " + a + "\n");
  EXPECT_EQ(contents(a), "old\nnew\n") << "appending keeps the file's contents";
  fileControl::closeFile(put, b);
  EXPECT_EQ(fileControl::lastFileName(), "$$$$");

  testing::internal::CaptureStderr();
  // Nothing else is open now, so no double-open warning is expected.
  const int created = fileControl::openForAppend((dir / "c.rsf").string());
  ASSERT_GE(created, 1);
  std::fputs("x\n", fileControl::file(created));
  fileControl::closeFile(created, (dir / "c.rsf").string());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(contents((dir / "c.rsf").string()), "x\n") << "a missing file is created";
  fs::remove_all(dir);
}

TEST(Msg, DefaultWriterPrefixesAndPieces) {
  // The default writer is registered again because an earlier test may have installed another.
  Msg::RegisterMsgWriter(Msg::msgWriter);
  testing::internal::CaptureStdout();
  // ErrBegin, ErrMid and ErrEnd build one error line from pieces, with a single prefix; OutBegin
  // and OutEnd likewise join "b" and "e" into "be".
  Msg::ErrBegin("***Syntax error in Kalc command: ");
  Msg::ErrMid("x ");
  Msg::ErrMid(":= ");
  Msg::ErrEnd("");
  Msg::Warn("w");
  Msg::Info("i");
  Msg::Out("o");
  Msg::OutBegin("b");
  Msg::OutEnd("e");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "@@@Error [Kalc]: ***Syntax error in Kalc command: x := \n"
            "@@@Warning [Kalc]: w\n@@@Info [Kalc]: i\no\nbe\n");
}

TEST(EvalRegistry, DefaultCallbacks) {
  // init comes before nameNum so that the two names can be interned.
  KalcModule::init();
  const NameNum a = nameTab::nameNum("cb a"), b = nameTab::nameNum("cb b");
  testing::internal::CaptureStdout();
  EvalRegistry::putNoValue();
  EvalRegistry::putStringValue("text");
  EvalRegistry::setComing();
  EvalRegistry::putSetElement(a);
  EvalRegistry::setDone();
  EvalRegistry::relComing();
  EvalRegistry::putRelPair(a, b);
  EvalRegistry::relDone();
  // Names are written by their text, and the two names of a pair are separated by a tab.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "$\ttext\n$cb a\n$\tcb a\tcb b\n");
}
}  // namespace
