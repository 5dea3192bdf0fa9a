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
#include "support/MiniResources.h"
#include "support/TempDir.h"

using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

struct ProgramRun {
  int status = -1;   // the exit status as the parent sees it (0 to 255)
  std::string wire;  // every byte the program sent to the service
};

// Runs TapwiseMain in a child; `prepare` sets up the headless faults there.
ProgramRun RunProgram(const std::function<void()>& prepare, bool withPeer = true) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    headless::Reset();
    // A fresh process would start with these; other tests of this binary may have moved them.
    FrameDeadline = 0;
    CloseRequested = false;
    if (withPeer) {
      headless::Peer peer;
      int out = fds[1];
      static std::string last;  // lives as long as the child
      peer.onSend = [out](const std::string& s) {
        last = s;
        (void)!::write(out, s.data(), s.size());
      };
      peer.onReceive = [](int, bool&) -> std::string {
        if (last.rfind("CGET", 0) == 0) return "CTEL,0\r\n";
        if (last.rfind("BGET", 0) == 0) return "BTEL,0\r\n";
        return "FAIL\r\n";
      };
      headless::SetPeer(peer);
    }
    prepare();
    int code = TapwiseMain();
    ::_exit(code & 0xFF);
  }
  ::close(fds[1]);
  ProgramRun run;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) run.wire.append(buf, std::size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  return run;
}

size_t Count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

class Startup : public ::testing::Test {
 protected:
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
    ProgramRun run = RunProgram(c.fault);
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.wire, "") << c.what;
    EXPECT_FALSE(std::filesystem::exists("~system")) << c.what;
  }
}

TEST_F(Startup, NoServiceListeningEndsWithTwo) {
  // A real socket to a port where nothing listens.
  ProgramRun run = RunProgram([] { headless::SetPortOverride(1); }, false);
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(std::filesystem::exists("~system"));
}

TEST_F(Startup, AFolderThatCannotBeMadeEndsAtOnceWithoutTerm) {
  testing_support::WriteFile("~system", {'x'});
  ProgramRun run = RunProgram([] {});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.wire, "");
}

TEST_F(Startup, ADisplayFailureSendsOneTermAndEndsWithMinusSix) {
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
      for (int32_t y = 0; y < s->height && black; y += 7)
        for (int32_t x = 0; x < s->width * (s->depth / 8); ++x)
          if (s->pixels[std::size_t(y) * s->pitch + x] != 0) {
            black = false;
            break;
          }
      testing_support::WriteFile("last-frame", {uint8_t(black ? 'B' : 'C')});
      testing_support::WriteFile("clock", {});
      std::string t = std::to_string(headless::PeekClock());
      testing_support::WriteFile("clock", std::vector<uint8_t>(t.begin(), t.end()));
    });
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Count(run.wire, "TERM\r\n"), 1u);
  ASSERT_GE(run.wire.size(), 6u);
  EXPECT_EQ(run.wire.substr(run.wire.size() - 6), "TERM\r\n");  // the last thing on the wire
  EXPECT_GT(Count(run.wire, "CGET\r\n"), 100u);
  EXPECT_EQ(ReadFile("last-frame"), "B");
  EXPECT_GE(std::stoul(ReadFile("clock")), 1000000u + 30000u);
  std::string log = ReadFile("~system/logs/Tapwise.txt");
  EXPECT_NE(log.find(" - Tapwise Version 1.0.0.1 - Start of Log\n\n"), std::string::npos);
  EXPECT_NE(log.find(" - Closing log\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory("~system/upload"));
}

TEST_F(Startup, APictureThatCannotBeLoadedEndsTheProgramAtTheMenu) {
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
  ProgramRun run = RunProgram([] { headless::ScheduleTouch(1000000 + 2000, 10, 500); });  // the main-menu button
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile("~system/keep"), "k");
  EXPECT_EQ(Count(run.wire, "TERM\r\n"), 1u);
}

}  // namespace
