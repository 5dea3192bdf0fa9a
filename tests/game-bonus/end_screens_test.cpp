// The end of a game: the congratulations screen with its clip, win frame,
// prize picture and payment; the game-over screen; a missing clip; the menu
// music; and a whole game won through PlayGame.
#include "BonusFixture.h"

namespace bonus_test {
namespace {

constexpr Rgb WinFrame{100, 0, 100};        // the fixture's Winframe.bmp
constexpr Rgb PrizeAmounts{250, 215, 0};    // the fixture's prizeamounts.tga, frame 0
const PintCentre PrizeCentre{213 + 150, 195 + 75};

class EndScreens : public BonusTest {
 protected:
  void SetUp() override {
    Start(true, true);
    // The time of the first payment line, as the service receives it.
    auto answer = peer->rule;
    peer->rule = [this, answer](const std::string& line) {
      if ((line.rfind("BADD,", 0) == 0 || line.rfind("CADD,", 0) == 0) && paidAt == 0) paidAt = headless::PeekClock();
      return answer(line);
    };
    BlitToBackBuffer(MenuBackground, 0, 0, 0, nullptr, false);
    PresentFrame();
  }
  // Notes when the win frame first shows, and every clip frame seen at the top left.
  void Watch() {
    player.onFrame = [this] {
      if (winFrameAt == 0 && ScreenAt(400, 300) == WinFrame) {
        winFrameAt = headless::PeekClock();
        if (onWinFrame) onWinFrame();
      }
      clipFrames.insert(ClipFrameOnScreen(5, 10));
    };
  }
  bool SawClipFrame(int i) const { return clipFrames.count(i) == 1; }
  uint32_t paidAt = 0, winFrameAt = 0;
  std::function<void()> onWinFrame;
  std::set<int> clipFrames;
};

TEST(PrizePictures, FrameByWin) {
  const std::pair<int32_t, int32_t> cases[] = {{100, 0},  {500, 4},  {1000, 9}, {1200, 10}, {1400, 11},
                                               {1600, 12}, {1800, 13}, {2000, 14}, {1100, -1}, {0, -1},
                                               {250, -1}, {-3, -1}, {3000, -1}};
  for (auto [win, frame] : cases) EXPECT_EQ(PrizePictureFrame(win), frame) << win;
}

TEST_F(EndScreens, ThePrizeShownAndPaidIntoTheBankBeforeTheWait) {
  WriteClips();
  struct Case {
    int32_t win;
    int32_t frame;  // -1: no prize picture
  } cases[] = {{500, 4}, {1400, 11}, {1100, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.win);
    peer->sent.clear();
    paidAt = 0;
    ShowCongratulations(c.win);
    const uint32_t end = headless::PeekClock();
    // The last picture stays: the win frame, with the prize over it.
    EXPECT_EQ(ScreenAt(400, 500), WinFrame);
    EXPECT_EQ(ScreenAt(PrizeCentre.x, PrizeCentre.y), c.frame < 0 ? WinFrame : FrameColour(PrizeAmounts, c.frame));
    // Whole pounds to the bank, nothing to the credit, then the 5 seconds.
    EXPECT_EQ(peer->Count("BADD," + std::to_string(c.win) + "\r\n"), 1);
    EXPECT_EQ(peer->sent.size(), 1u);
    EXPECT_GE(end - paidAt, 5000u);
    EXPECT_EQ(ClipPlayer.GetClipState(), AviClipPlayer::Closed);
  }
}

TEST_F(EndScreens, ATouchDuringTheClipShortensNeitherItNorTheWait) {
  WriteClips(16);
  Watch();
  const uint32_t start = headless::PeekClock();
  headless::ScheduleTouch(start + 200, 400, 300);
  ShowCongratulations(500);
  const uint32_t end = headless::PeekClock();
  ASSERT_NE(winFrameAt, 0u);
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(SawClipFrame(i)) << "clip frame " << i;
  EXPECT_GE(winFrameAt - start, 16u * 30u);
  EXPECT_GE(end - winFrameAt, 5000u);
  EXPECT_LT(end - winFrameAt, 5200u);

  // A touch once the prize shows ends the wait.
  winFrameAt = 0;
  onWinFrame = [this] { headless::ScheduleTouch(winFrameAt + 1000, 400, 300); };
  ShowCongratulations(500);
  EXPECT_GE(headless::PeekClock() - winFrameAt, 1000u);
  EXPECT_LT(headless::PeekClock() - winFrameAt, 1200u);
}

TEST_F(EndScreens, TheGameOverClipPlaysToItsLastFrameAndStaysForASecond) {
  WriteClips(10);
  Watch();
  const uint32_t start = headless::PeekClock();
  ShowGameOver();
  const uint32_t elapsed = headless::PeekClock() - start;
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(SawClipFrame(i)) << "clip frame " << i;
  EXPECT_EQ(ClipFrameOnScreen(5, 10), 9);
  EXPECT_EQ(ScreenAt(400, 300), colour::Menu);  // the small clip covers only the top-left corner
  EXPECT_GE(elapsed, 10u * 30u + 1000u);
  EXPECT_LT(elapsed, 10u * 30u + 1000u + 300u);
  EXPECT_EQ(ClipPlayer.GetClipState(), AviClipPlayer::Closed);
  EXPECT_TRUE(peer->sent.empty());
}

TEST_F(EndScreens, AMissingClipEndsItsPlaybackAtOnce) {
  // No clip files: the congratulations screen goes straight to its win frame...
  Watch();
  uint32_t start = headless::PeekClock();
  ShowCongratulations(300);
  EXPECT_LT(winFrameAt - start, 100u);
  EXPECT_EQ(ScreenAt(PrizeCentre.x, PrizeCentre.y), FrameColour(PrizeAmounts, 2));
  EXPECT_EQ(peer->Count("BADD,300\r\n"), 1);
  EXPECT_GE(headless::PeekClock() - winFrameAt, 5000u);

  // ...and the game-over screen just waits its second over what was shown.
  BlitToBackBuffer(MenuBackground, 0, 0, 0, nullptr, false);
  PresentFrame();
  const uint32_t frames = headless::FramesPresented();
  start = headless::PeekClock();
  ShowGameOver();
  EXPECT_GE(headless::PeekClock() - start, 1000u);
  EXPECT_LT(headless::PeekClock() - start, 1100u);
  EXPECT_EQ(headless::FramesPresented(), frames);
  EXPECT_EQ(ScreenAt(5, 10), colour::Menu);
}

TEST_F(EndScreens, TheMenuMusicStopsOnBothScreensAndStartsAgainOnTheNextMenu) {
  ASSERT_TRUE(fixtures::MakeMp3("sounds/Background.mp3", 44100, 2, 44100 * 3));
  ASSERT_TRUE(BackgroundMusic.LoadMusic("sounds//Background.mp3"));
  auto status = [] {
    plat::Mp3Status s;
    BackgroundMusic.Player()->GetStatus(&s);
    return s;
  };
  peer->credit = 100;
  for (bool won : {false, true}) {
    SCOPED_TRACE(won ? "congratulations" : "game over");
    ASSERT_TRUE(BackgroundMusic.PlayMusicLoop(86, 80001));
    ASSERT_TRUE(status().playing);
    if (won)
      ShowCongratulations(100);
    else
      ShowGameOver();
    EXPECT_TRUE(status().stopped);
    EXPECT_FALSE(status().playing);
    // The next menu: the music is on while it waits; the start button ends it.
    bool playingOnMenu = false;
    player.onFrame = [&] { playingOnMenu = playingOnMenu || status().playing; };
    BlitToBackBuffer(MenuBackground, 0, 0, 0, nullptr, false);
    headless::ScheduleTouch(headless::PeekClock() + 1000, 700, 450);
    ASSERT_TRUE(RunMenu());
    EXPECT_TRUE(playingOnMenu);
    player.onFrame = nullptr;
  }
  BackgroundMusic.StopMusic();
}

// One whole game from the main game to the prize: level 3 at balance 0, the
// ladder of table B row 0, every answer right.
TEST_F(EndScreens, AGameWonThroughPlayGamePaysTheTopRung) {
  WriteClips();
  PlayGame();
  EXPECT_EQ(GetGameState(), GameWon);
  EXPECT_EQ(CurrentRound, 8);
  EXPECT_EQ(GameWin, 400);
  EXPECT_EQ(peer->Count("BADD,400\r\n"), 1);
  EXPECT_FLOAT_EQ(GetBalance(), 100.0f + 200.0f + 300.0f + 400.0f);
  EXPECT_EQ(Meters[9], 10 + 20);
  EXPECT_EQ(Meters[24], 0);
  EXPECT_EQ(BackAt(400, 300), colour::Menu);  // the menu background waits in the back buffer
  EXPECT_EQ(ScreenAt(400, 500), WinFrame);    // while the screen still shows the win
  EXPECT_FALSE(GamePlanned);
}

}  // namespace
}  // namespace bonus_test
