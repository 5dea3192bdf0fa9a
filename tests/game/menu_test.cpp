// The menu and the rules screen under the virtual clock, with scripted touches
// and a credit peer.
#include "GameFixture.h"

namespace game_test {
namespace {

class Menu : public GameTest {
 protected:
  void SetUp() override { Start(true, true); }
  // Runs the menu with the start picture's colour and the Button sound noted at every frame.
  bool RunMenuWatched() {
    player.onFrame = [this] {
      Frame f{headless::PeekClock(), ScreenAt(700, 450), ScreenAt(400, 100), IsSoundPlaying(Effect::Button)};
      frames.push_back(f);
      if (onFrame) onFrame();
    };
    const bool result = RunMenu();
    player.onFrame = nullptr;
    return result;
  }
  struct Frame {
    uint32_t at;
    Rgb start;  // the start button's area
    Rgb upper;  // the middle of the screen, above the buttons
    bool button;
  };
  std::vector<Frame> frames;
  std::function<void()> onFrame;
};

TEST_F(Menu, CreditAndBankTogetherStartAGameWithTheStake) {
  peer->credit = 30;
  peer->bank = 20;
  BlitToBackBuffer(MenuBackground, 0, 0, 0, nullptr, false);
  const uint32_t t0 = headless::PeekClock();
  headless::ScheduleTouch(t0 + 2000, 700, 400);
  EXPECT_TRUE(RunMenuWatched());
  EXPECT_EQ(peer->Count("CUSE,50\r\n"), 1);
  EXPECT_EQ(peer->credit, 0);
  EXPECT_EQ(peer->bank, 0);
  EXPECT_EQ(Meters[0], 1);  // the game was booked
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front().start, colour::PlayButton);
  EXPECT_LT(headless::PeekClock() - t0, 3000u);
}

TEST_F(Menu, TooLittleMoneyRefusesTheStartAndTheIdleLimitStillRuns) {
  peer->credit = 49;
  BlitToBackBuffer(MenuBackground, 0, 0, 0, nullptr, false);
  const uint32_t t0 = headless::PeekClock();
  headless::ScheduleTouch(t0 + 2000, 700, 400);    // start, refused
  headless::ScheduleTouch(t0 + 9000, 600, 10);     // on no button
  headless::ScheduleTouch(t0 + 20000, 700, 400);   // start, refused again
  EXPECT_FALSE(RunMenuWatched());
  EXPECT_EQ(peer->Count("CUSE,50\r\n"), 0);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front().start, FrameColour(colour::InsertCoins, 1));
  // The 30 seconds ran from the first wait; nothing restarted them.
  uint32_t lastQuiet = 0;
  for (const Frame& f : frames)
    if (!f.button) lastQuiet = f.at;
    else break;
  EXPECT_GE(lastQuiet - t0, 30000u);
  EXPECT_LT(lastQuiet - t0, 30100u);
  EXPECT_TRUE(frames.back().button);  // the main-menu end plays it
}

TEST_F(Menu, ACoinDuringTheWaitShowsWithinOnePollAndAllowsTheStart) {
  const uint32_t t0 = headless::PeekClock();
  std::size_t coinFrame = 0;
  onFrame = [&] {
    if (coinFrame == 0 && headless::PeekClock() >= t0 + 3000) {
      peer->credit = 100;  // credit-service coin 100
      coinFrame = frames.size();
    }
  };
  headless::ScheduleTouch(t0 + 5000, 700, 400);
  EXPECT_TRUE(RunMenuWatched());
  ASSERT_GT(coinFrame, 1u);
  EXPECT_EQ(frames[coinFrame - 1].start, FrameColour(colour::InsertCoins, 1));  // the frame the coin arrived in
  EXPECT_EQ(frames[coinFrame].start, colour::PlayButton);       // the next poll
  EXPECT_EQ(peer->Count("CUSE,50\r\n"), 1);
  EXPECT_EQ(peer->credit, 50);
}

TEST_F(Menu, TheRulesScreenClosesOnATouchInsideItsMargin) {
  const uint32_t t0 = headless::PeekClock();
  headless::ScheduleTouch(t0 + 1000, 300, 200);   // rules
  headless::ScheduleTouch(t0 + 4000, 0, 300);     // x = 0: outside the margin
  headless::ScheduleTouch(t0 + 7000, 1, 1);       // inside
  headless::ScheduleTouch(t0 + 9000, 10, 500);    // main menu
  EXPECT_FALSE(RunMenuWatched());
  uint32_t rulesFrom = 0, rulesTo = 0;
  for (const Frame& f : frames)
    if (f.upper == colour::Rules) {
      if (!rulesFrom) rulesFrom = f.at;
      rulesTo = f.at;
    }
  ASSERT_NE(rulesFrom, 0u);
  EXPECT_GE(rulesFrom - t0, 1000u);
  EXPECT_LT(rulesFrom - t0, 1600u);  // after the rules button's flash
  EXPECT_GE(rulesTo - t0, 7000u);    // the touch at x = 0 left it open
  EXPECT_LT(rulesTo - t0, 7600u);    // the touch at (1, 1) closed it, after its flash
  EXPECT_EQ(frames.back().upper, colour::Menu);
}

TEST_F(Menu, TheRulesScreenClosesByItselfAfterTwentySeconds) {
  headless::SetDrawingDisabled(false);
  const uint32_t t0 = headless::PeekClock();
  headless::ScheduleTouch(t0 + 1000, 300, 200);
  uint32_t rulesFrom = 0, backAt = 0;
  onFrame = [&] {
    const Frame& f = frames.back();
    if (f.upper == colour::Rules && !rulesFrom) rulesFrom = f.at;
    if (rulesFrom && !backAt && f.upper == colour::Menu) {
      backAt = f.at;
      headless::Touch(10, 500);  // then leave by the main-menu button
    }
  };
  EXPECT_FALSE(RunMenuWatched());
  ASSERT_NE(rulesFrom, 0u);
  ASSERT_NE(backAt, 0u);
  EXPECT_GE(backAt - rulesFrom, 20000u);
  EXPECT_LT(backAt - rulesFrom, 20600u);  // the limit, then the close flash of 400 ms
}

}  // namespace
}  // namespace game_test
