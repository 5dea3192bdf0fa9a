/*
 * Tests the log's folders, file and line format in a temporary working folder, with the local time
 * fixed so that whole lines can be compared. The folders have to exist before OpenLog, and
 * LogWrite returns 0 without writing while no log is open.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/headless/Headless.h"
#include "shell/Log.h"
#include "support/TempDir.h"

using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

class Log : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    headless::SetLocalTime(2026, 3, 7, 9, 5, 3);
  }
  TempDir dir;
};

TEST_F(Log, FoldersAreMadeOrAcceptedAsTheyAre) {
  // One folder exists and its two subfolders do not, so the first call meets both cases; the
  // second finds all three in place.
  std::filesystem::create_directory("~system");
  EXPECT_EQ(CreateRuntimeFolders(), 0);
  EXPECT_TRUE(std::filesystem::is_directory("~system/logs"));
  EXPECT_TRUE(std::filesystem::is_directory("~system/upload"));
  EXPECT_EQ(CreateRuntimeFolders(), 0);
}

TEST_F(Log, AFolderThatCannotBeMadeIsReported) {
  testing_support::WriteFile("~system", {'x'});  // a file where the folder should be
  EXPECT_EQ(CreateRuntimeFolders(), -1);
}

TEST_F(Log, HeaderPrefixCutAndEmptying) {
  ASSERT_EQ(CreateRuntimeFolders(), 0);
  EXPECT_EQ(LogWrite("before the log is open\n"), 0);
  ASSERT_EQ(OpenLog(), 0);
  std::string expected = "07/03/2026 09:05:03 - Tapwise Version 1.0.0.1 - Start of Log\n\n";
  EXPECT_EQ(ReadFile("~system/logs/Tapwise.txt"), expected);  // flushed at once

  // The message is cut to 999 characters, and the date prefix is not counted in that.
  std::string longMessage(1500, 'x');
  LogWrite("%s", longMessage.c_str());
  EXPECT_EQ(ReadFile("~system/logs/Tapwise.txt"), expected + "07/03/2026 09:05:03 - " + std::string(999, 'x'));
  EXPECT_EQ(CloseLog(), 0);
  // The second close finds no open log and reports it with -1.
  EXPECT_EQ(CloseLog(), -1);
  LogWrite("after the close\n");
  EXPECT_EQ(ReadFile("~system/logs/Tapwise.txt").find("after"), std::string::npos);

  // A second run starts the log afresh.
  ASSERT_EQ(OpenLog(), 0);
  EXPECT_EQ(ReadFile("~system/logs/Tapwise.txt"), expected);
  CloseLog();
}

TEST_F(Log, NoLogFileMeansSilence) {
  // No folders: the log cannot be opened, and writing does nothing.
  EXPECT_EQ(OpenLog(), -1);
  EXPECT_EQ(LogWrite("nothing\n"), 0);
  EXPECT_FALSE(std::filesystem::exists("~system"));
}

}  // namespace
