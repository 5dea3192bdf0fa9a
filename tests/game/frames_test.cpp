// A game played from the menu with drawing on, its screens dumped as PNG into
// <build>/game-frames for looking at, and the main loop of the whole program
// playing a bought game against the credit peer.
#include <sys/wait.h>
#include <cstdlib>
#include <unistd.h>

#include "GameFixture.h"
#include "shell/Startup.h"

namespace game_test {
namespace {

class Frames : public GameTest {};

// With TAPWISE_ASSET_PACK naming a folder made by `tapwise-assets make`, the
// screens are drawn from that pack instead of the fixture's plain pictures,
// and every 200 ms of the first round's end is dumped as well.
TEST_F(Frames, AGameFromTheMenuToATimeOut) {
  WriteMeterFileWithBalance(-5000.0f);  // level 6: two passes and two try agains
  if (const char* p = std::getenv("TAPWISE_ASSET_PACK")) pack = p;
  Start(true, true);
  peer->credit = 100;
  BlitToBackBuffer(MenuBackground, 0, 0, 0, nullptr, false);

  std::set<std::string> dumped;
  auto dumpOnce = [&](const std::string& name) {
    if (dumped.insert(name).second) Dump(name);
  };
  int tipFrames = 0;
  player.plan = [](int screen) {
    switch (screen) {
      case 0: return std::vector<Move>{Move::Wrong, Move::Right};  // the free try again
      case 1: return std::vector<Move>{Move::Pass};
      case 4: return std::vector<Move>{Move::Wait};  // round 2's first question times out
      default: return std::vector<Move>{Move::Right};
    }
  };
  player.onFrame = [&] {
    const uint32_t now = headless::PeekClock();
    const auto& t = player.touchTimes;
    if (GetGameState() != GameInProgress && t.empty()) dumpOnce("menu");
    if (t.size() == 1 && now + 100 >= t[0][0]) dumpOnce("question");
    if (t.size() == 1 && now >= t[0][0] + 300) dumpOnce("try-again");
    if (t.size() == 2 && now >= t[1][0] + 200) dumpOnce("pass");
    const Rgb centre = ScreenAt(200, 150);
    if (pack.empty() && centre.r == colour::Tip.r && centre.g == colour::Tip.g && ++tipFrames == 40)
      dumpOnce("pint-tip");
    if (!pack.empty() && t.size() == 4 && now >= t[3][0] + 600 && now < t[3][0] + 9000) {
      const uint32_t step = (now - t[3][0] - 600) / 200;
      char name[32];
      std::snprintf(name, sizeof name, "round-end-%02u", unsigned(step));
      dumpOnce(name);
      if (step == 12) dumpOnce("pint-tip");
    }
    if (t.size() == 5 && now + 100 >= t[4][0]) dumpOnce("win-plan-round-2");
    if (t.size() == 5 && now >= t[4][0] + 15000 + 1200) dumpOnce("time-out");
  };
  headless::ScheduleTouch(headless::PeekClock() + 1500, 700, 450);
  ASSERT_TRUE(RunMenu());
  PlayGame();
  EXPECT_EQ(GetGameState(), GameNone);
  EXPECT_EQ(CurrentRound, 2);
  EXPECT_EQ(Meters[8], 1);
  EXPECT_EQ(Meters[9], 3);
  if (pack.empty()) EXPECT_EQ(dumped.size(), 7u);
  else EXPECT_GE(dumped.size(), 7u);
  if (pack.empty()) EXPECT_EQ(BackAt(400, 300), colour::Menu);  // the game leaves the menu background behind
}

// The real program in a child process: a coin's worth of credit, the play
// button, a wrong first answer after the free try again is gone... then the
// menu again until its idle limit.
TEST_F(Frames, TheMainLoopBooksABoughtGame) {
  WriteBitmapResources();
  WriteMeterFileWithBalance(0.0f);  // level 3
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    headless::Reset();
    headless::SetDrawingDisabled(true);
    // As at program start (the child inherits what earlier tests left): no
    // frame pacing pending, no connection closed, no game planned.
    FrameDeadline = 0;
    ResetCreditLink();
    EndGamePlan();
    static int credit = 100;
    static std::string last;
    headless::Peer p;
    const int out = fds[1];
    p.onSend = [out](const std::string& s) {
      last = s;
      (void)!::write(out, s.data(), s.size());
    };
    p.onReceive = [](int, bool&) -> std::string {
      if (last.rfind("CGET", 0) == 0) return "CTEL," + std::to_string(credit) + "\r\n";
      if (last.rfind("BGET", 0) == 0) return "BTEL,0\r\n";
      if (last.rfind("CUSE,", 0) == 0) {
        credit -= std::stoi(last.substr(5));
        return "CTEL," + std::to_string(credit) + "\r\n";
      }
      return "FAIL\r\n";
    };
    headless::SetPeer(p);
    static Player child;
    // First question right, the second wrong (level 3 plans may give a try
    // again: wrong twice).
    child.plan = [](int screen) {
      return screen == 0 ? std::vector<Move>{Move::Right} : std::vector<Move>{Move::Wrong, Move::Wrong};
    };
    headless::SetPresentHook([] { child.Frame(); });
    headless::ScheduleTouch(1000000 + 10000, 700, 450);
    ::_exit(TapwiseMain() & 0xFF);
  }
  ::close(fds[1]);
  std::string wire;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) wire.append(buf, std::size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(wire.find("CUSE,50\r\n"), std::string::npos);
  EXPECT_EQ(wire.substr(wire.size() - 6), "TERM\r\n");

  const std::string file = testing_support::ReadFile(LocalName(MeterFileName));
  MeterRecords records{};
  ReadMeterRecords(reinterpret_cast<const uint8_t*>(file.data()), file.size(), records);
  EXPECT_EQ(records.meters[0], 1);      // one game bought
  EXPECT_EQ(records.meters[1 + 3], 1);  // at level 3
  EXPECT_EQ(records.meters[9], 1);
  EXPECT_EQ(records.meters[10], 1);
  EXPECT_GT(records.meters[37], 5);     // seconds in the game
  EXPECT_FLOAT_EQ(records.balance[0], -15.0f);
}

}  // namespace
}  // namespace game_test
