// A whole game won from the first question to the prize with drawing on, and a
// game-over screen, their screens dumped as PNG into <build>/game-bonus-frames
// for looking at: the bonus intro's cross-fade half way, a bonus question, the
// congratulations screen with its prize, the game-over screen.
//
// With TAPWISE_ASSET_PACK naming a folder made by `tapwise-assets make`, the
// screens are drawn from that pack instead of the fixture's plain pictures.
#include <cstdlib>

#include "BonusFixture.h"
#include "credit/CreditLink.h"

namespace bonus_test {
namespace {

class BonusFrames : public BonusTest {
 protected:
  void SetUp() override {
    const char* pack = std::getenv("TAPWISE_ASSET_PACK");
    if (!pack || !*pack) {
      Start(true, true);
      WriteClips(10, 800, 600);
      return;
    }
    // Start's steps, on the pack's files.
    std::filesystem::copy(pack, ".", std::filesystem::copy_options::recursive |
                                         std::filesystem::copy_options::overwrite_existing);
    realPack = true;
    headless::Reset();
    FrameDeadline = 0;
    CloseRequested = false;
    ResetCreditLink();
    peer = std::make_unique<testing_support::ScriptedPeer>();
    TakesStakes(*peer);
    CreditSocket = plat::SocketCreate();
    ASSERT_TRUE(plat::SocketConnect(CreditSocket, "127.0.0.1", 6667));
    CreateRuntimeFolders();
    OpenLog();
    LoadMeters();
    EndGamePlan();
    PreviousQuestion[0] = '\0';
    ASSERT_TRUE(InitDisplay());
    ASSERT_TRUE(CreateSoundManager());
    SeedRandom(seed);
    LoadGamePictures();
    ASSERT_TRUE(DisplayReady());
    headless::SetPresentHook([this] { player.Frame(); });
  }
  void DumpTo(const std::string& name) {
    const std::string dir = std::string(TAPWISE_BINARY_DIR) + "/game-bonus-frames";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(headless::CaptureFrame(dir + "/" + name + ".png"));
  }
  bool realPack = false;
};

TEST_F(BonusFrames, AGameWonToThePrizeThenAGameOver) {
  std::set<std::string> dumped;
  auto dumpOnce = [&](const std::string& name) {
    if (dumped.insert(name).second) DumpTo(name);
  };
  uint32_t fadeStart = 0;
  Rgb fadeMiddle{};
  int fadeFrames = 0;
  player.onFrame = [&] {
    const uint32_t now = headless::PeekClock();
    if (GetGameState() == GameBonusNext) {
      if (fadeStart == 0) fadeStart = now;
      ++fadeFrames;
      if (now >= fadeStart + 400 && dumped.count("bonus-intro-middle") == 0) {
        fadeMiddle = ScreenAt(400, 300);
        dumpOnce("bonus-intro-middle");
      }
    }
    // Level 3 asks ten main-game questions; the third bonus question, answers shown.
    const auto& t = player.touchTimes;
    if (t.size() == 13 && now + 100 >= t[12][0]) {
      EXPECT_EQ(CurrentRound, 4);
      dumpOnce("bonus-question");
    }
  };
  PlayGame();
  EXPECT_EQ(GetGameState(), GameWon);
  EXPECT_EQ(GameWin, 400);
  DumpTo("congratulations-400");
  EXPECT_EQ(dumped.size(), 2u);
  EXPECT_GT(fadeFrames, 20);  // 800 ms at 15 ms or more a frame
  if (!realPack) {
    // Half way from the main-game background to the bonus one, in the emptied question area.
    EXPECT_GT(fadeMiddle.r, colour::Game.r + 20);
    EXPECT_LT(fadeMiddle.r, colour::Bonus.r - 20);
    EXPECT_GT(fadeMiddle.b, colour::Bonus.b + 20);
    EXPECT_LT(fadeMiddle.b, colour::Game.b - 20);
  }

  player.onFrame = nullptr;
  ShowGameOver();
  DumpTo("game-over");
}

}  // namespace
}  // namespace bonus_test
