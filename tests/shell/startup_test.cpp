// The whole program under the headless backend, in a child process, with an
// in-process credit peer whose every received byte goes back to the test.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include "display/Display.h"
#include "platform/headless/Headless.h"
#include "shell/Input.h"
#include "shell/Startup.h"
#include "support/ChildProgram.h"
#include "support/MiniResources.h"
#include "support/TempDir.h"

using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

using testing_support::ProgramRun;
using testing_support::RunProgram;
std::size_t Count(const std::string& hay, const std::string& needle) { return testing_support::CountOf(hay, needle); }

class Startup : public ::testing::Test {
 protected:
  // The temporary folder is a member, so it is made before SetUp runs and the resources are
  // written into it.
  void SetUp() override { testing_support::WriteMiniResources(); }
  TempDir dir;
};

TEST_F(Startup, EarlyFailuresEndWithTheirCodesAndLeaveNothing) {
  struct Case {
    const char* what;
    std::function<void()> fault;
    int status;
  } cases[] = {
      {"window", [] { headless::FailWindowCreation(true); }, 255},
      {"socket", [] { headless::FailSocketCreation(true); }, 1},
      {"connect", [] { headless::FailSocketConnect(true); }, 2},
  };
  for (const Case& c : cases) {
    // These failures come before the log folder is made and before anything is sent, so not even
    // TERM reaches the peer.
    ProgramRun run = RunProgram(c.fault);
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.wire, "") << c.what;
    EXPECT_FALSE(std::filesystem::exists("~system")) << c.what;
  }
}

TEST_F(Startup, NoServiceListeningEndsWithTwo) {
  // A real socket to a port where nothing listens.
  ProgramRun run = RunProgram([] { headless::SetPortOverride(1); }, nullptr);
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(std::filesystem::exists("~system"));
}

TEST_F(Startup, AFolderThatCannotBeMadeEndsAtOnceWithoutTerm) {
  // Unlike the failures above, this one ends with status 0. The empty wire is what tells it from a
  // normal run, which sends TERM.
  testing_support::WriteFile("~system", {'x'});
  ProgramRun run = RunProgram([] {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.wire, "");
}

TEST_F(Startup, ADisplayFailureSendsOneTermAndEndsWithMinusSix) {
  // With all three depths refused no display mode is left. A Unix exit status keeps only the low
  // eight bits, which turns -6 into 256 - 6 = 250.
  ProgramRun run = RunProgram([] { headless::RefuseDepths({32, 24, 16}); });
  EXPECT_EQ(run.status, 250);
  EXPECT_EQ(run.wire, "TERM\r\n");
  // The log was opened before the display and is left as it is.
  EXPECT_NE(ReadFile("~system/logs/Tapwise.txt").find("Start of Log"), std::string::npos);
}

TEST_F(Startup, AnIdleMenuEndsInOrderAfterThirtySeconds) {
  ProgramRun run = RunProgram([] {
    // The last frame shown must be black; remember whether it was.
    headless::SetPresentHook([] {
      plat::Surface* s = headless::PrimarySurfaceForTest();
      bool black = true;
      // Samples every seventh row, and in it only width * depth / 8 bytes, because the pitch may
      // be larger and the padding is not part of the picture.
      for (int32_t y = 0; y < s->height && black; y += 7)
        for (int32_t x = 0; x < s->width * (s->depth / 8); ++x)
          if (s->pixels[std::size_t(y) * s->pitch + x] != 0) {
            black = false;
            break;
          }
      // The hook runs in the child process, where it cannot change the test's variables, so it
      // reports through files. Each present overwrites them, and what remains at the end describes
      // the last frame.
      testing_support::WriteFile("last-frame", {uint8_t(black ? 'B' : 'C')});
      testing_support::WriteFile("clock", {});
      std::string t = std::to_string(headless::PeekClock());
      testing_support::WriteFile("clock", std::vector<uint8_t>(t.begin(), t.end()));
    });
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Count(run.wire, "TERM\r\n"), 1u);
  ASSERT_GE(run.wire.size(), 6u);
  // TERM with its line end is six bytes. Found once in all and at the very end, it shows that no
  // credit read follows it.
  EXPECT_EQ(run.wire.substr(run.wire.size() - 6), "TERM\r\n");  // the last thing on the wire
  EXPECT_GT(Count(run.wire, "CGET\r\n"), 100u);
  EXPECT_EQ(ReadFile("last-frame"), "B");
  // The headless clock counts milliseconds from 1000000, so the last frame may not come before the
  // menu's 30 seconds are over.
  EXPECT_GE(std::stoul(ReadFile("clock")), 1000000u + 30000u);
  std::string log = ReadFile("~system/logs/Tapwise.txt");
  EXPECT_NE(log.find(" - Tapwise Version 1.0.0.1 - Start of Log\n\n"), std::string::npos);
  EXPECT_NE(log.find(" - Closing log\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory("~system/upload"));
}

TEST_F(Startup, APictureThatCannotBeLoadedEndsTheProgramAtTheMenu) {
  // Removed after SetUp wrote it, so the program gets through its startup and fails when the menu
  // needs the picture. It still ends in order, with one TERM and the closing log line, and without
  // CUSE no stake was taken.
  std::filesystem::remove("Graphic_resource/Menu/OptionBackgroundBLank.BMP");
  ProgramRun run = RunProgram([] {
    headless::SetPresentHook([] {
      std::string t = std::to_string(headless::PeekClock());
      testing_support::WriteFile("clock", std::vector<uint8_t>(t.begin(), t.end()));
    });
  });
  EXPECT_EQ(run.status, 250);  // reported as a display failure
  EXPECT_EQ(Count(run.wire, "TERM\r\n"), 1u);
  EXPECT_EQ(Count(run.wire, "CUSE"), 0u);
  std::string log = ReadFile("~system/logs/Tapwise.txt");
  EXPECT_NE(log.find("OptionBackgroundBLank.BMP"), std::string::npos);  // names the file
  EXPECT_NE(log.find(" - Closing log\n"), std::string::npos);
}

TEST_F(Startup, AnExistingSystemFolderIsAcceptedUnchanged) {
  std::filesystem::create_directories("~system/logs");
  testing_support::WriteFile("~system/keep", {'k'});
  // The touch comes 2 seconds into the run, well before the idle limit, and lies in menu button 0,
  // which reaches from 0, 418 to 174, 599.
  ProgramRun run = RunProgram([] { headless::ScheduleTouch(1000000 + 2000, 10, 500); });  // the main-menu button
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile("~system/keep"), "k");
  EXPECT_EQ(Count(run.wire, "TERM\r\n"), 1u);
}

}  // namespace
