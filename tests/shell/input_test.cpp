/*
 * Tests the button tables against a headless display and a scripted credit peer. A touch waits in
 * a queue until messages are pumped, then sits in LastTouch, where an x of -1 means none;
 * PollButtons looks it up in the table and returns a button index or -1. The menu table also gives
 * 0 on its idle limit, a close request or a released display, and its polls ask the peer for the
 * credit. The socket has to be connected and the display made before the menu is polled.
 */
#include <gtest/gtest.h>

#include <memory>

#include "credit/CreditLink.h"
#include "display/Display.h"
#include "platform/headless/Headless.h"
#include "questions/Questions.h"
#include "game/Game.h"
#include "shell/Input.h"
#include "shell/Timing.h"
#include "support/ScriptedPeer.h"

using testing_support::ScriptedPeer;

namespace {

class Buttons : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    FrameDeadline = 0;
    CloseRequested = false;
    ResetCreditLink();
    peerOwner = std::make_unique<ScriptedPeer>();
    CreditSocket = plat::SocketCreate();
    ASSERT_TRUE(plat::SocketConnect(CreditSocket, "127.0.0.1", 6667));
    // The menu ends at once without a display: give it one.
    ASSERT_TRUE(InitDisplay());
  }
  void TearDown() override { ReleaseDisplay(); }
  // Arms the table, puts a touch in the queue and polls once.
  int32_t PollWithTouch(const ButtonRecord* table, int16_t x, int16_t y) {
    ArmButtons(table);
    headless::Touch(x, y);
    return PollButtons(table);
  }
  std::unique_ptr<ScriptedPeer> peerOwner;
  ScriptedPeer& peer() { return *peerOwner; }
};

struct Hit {
  int16_t x, y;
  int32_t expected;
};

TEST_F(Buttons, MenuHitsAndEdges) {
  peer().credit = 100;
  // A credit of 100 covers the start, so a -1 here comes from the position alone. Right edges are
  // exclusive: x 174 hits button 0 and 175 misses.
  const Hit hits[] = {
      {630, 366, 4},   // the three start records overlap: the last one wins
      {798, 566, 4},   // last pixel inside the start area
      {799, 400, -1},  // right edge is outside
      {799, 567, -1},  // bottom edge is outside
      {0, 418, 0},     {174, 599, 0}, {175, 599, -1},
      {221, 38, 1},    {561, 456, 1}, {562, 456, -1},
      {600, 10, -1},
  };
  for (const Hit& h : hits) EXPECT_EQ(PollWithTouch(MenuButtons, h.x, h.y), h.expected) << h.x << "," << h.y;
}

TEST_F(Buttons, AnswerHitsAndTheGapsBetweenRows) {
  AnswerCount = 4;
  PassesLeft = 1;
  // Four answers and a pass are available, so only the position decides. Row 1 covers y 250 to
  // 295, with misses at 249 and 296 on either side.
  const Hit hits[] = {
      {241, 203, 0}, {241, 249, -1}, {241, 250, 1}, {560, 250, -1}, {559, 295, 1},
      {241, 296, -1}, {241, 297, 2}, {241, 343, -1}, {241, 344, -1}, {241, 345, 3},
      {598, 211, 4}, {774, 353, 4}, {775, 353, -1}, {0, 0, -1},  // the remove-answer entry has no area
  };
  for (const Hit& h : hits) EXPECT_EQ(PollWithTouch(AnswerButtons, h.x, h.y), h.expected) << h.x << "," << h.y;
}

TEST_F(Buttons, RefusedAnswersAreForgotten) {
  AnswerCount = 3;
  PassesLeft = 0;
  EXPECT_EQ(PollWithTouch(AnswerButtons, 300, 360), -1);  // D with three answers
  EXPECT_EQ(LastTouch.x, -1);
  EXPECT_EQ(PollWithTouch(AnswerButtons, 650, 250), -1);  // Pass with none left
  EXPECT_EQ(LastTouch.x, -1);
  AnswerCount = 4;
  PassesLeft = 2;
  EXPECT_EQ(PollWithTouch(AnswerButtons, 300, 360), 3);
  EXPECT_EQ(PollWithTouch(AnswerButtons, 650, 250), 4);
  EXPECT_EQ(LastTouch.x, -1);  // a chosen button's touch is consumed
}

TEST_F(Buttons, AMissedTouchStaysAndIsTestedAgain) {
  ArmButtons(MenuButtons);
  headless::Touch(600, 10);
  EXPECT_EQ(PollButtons(MenuButtons), -1);
  // A touch outside every area is kept, unlike a chosen or refused one, so the next poll tests it
  // again.
  EXPECT_EQ(LastTouch.x, 600);
  EXPECT_EQ(PollButtons(MenuButtons), -1);
  EXPECT_EQ(LastTouch.x, 600);
}

TEST_F(Buttons, StartNeedsTheStakeInCreditAndBank) {
  struct Case {
    int credit, bank;
    int32_t expected;
  } cases[] = {{20, 29, -1}, {20, 30, 4}, {49, 0, -1}, {50, 0, 4}, {0, 50, 4}, {30, 20, 4}};
  // Credit and bank are added and compared with 50: 20 + 29 = 49 is refused, 20 + 30 = 50 starts,
  // and either one may supply the whole sum. A refused start also drops its touch.
  for (const Case& c : cases) {
    peer().credit = c.credit;
    peer().bank = c.bank;
    EXPECT_EQ(PollWithTouch(MenuButtons, 700, 400), c.expected) << c.credit << "+" << c.bank;
    if (c.expected == -1) EXPECT_EQ(LastTouch.x, -1);
  }
}

TEST_F(Buttons, MenuIdleLimitWinsOverATouch) {
  ArmButtons(MenuButtons);
  headless::AdvanceClock(29900);
  EXPECT_EQ(PollButtons(MenuButtons), -1);
  headless::AdvanceClock(100);
  headless::Touch(300, 100);  // on the rules button, as the limit runs out
  // The touched button would have given 1. The limit's 0 is also the index of the lower left
  // button, so a caller cannot tell the two apart.
  EXPECT_EQ(PollButtons(MenuButtons), 0);
}

TEST_F(Buttons, TheAnswerTableHasNoIdleLimit) {
  AnswerCount = 4;
  ArmButtons(AnswerButtons);
  headless::AdvanceClock(60000);
  EXPECT_EQ(PollButtons(AnswerButtons), -1);
}

TEST_F(Buttons, WaitForMenuButtonEndsAfterThirtySecondsWithoutATouch) {
  uint32_t t0 = headless::PeekClock();
  EXPECT_EQ(WaitForMenuButton(), 0);
  uint32_t waited = headless::PeekClock() - t0;
  EXPECT_GE(waited, 30000u);
  EXPECT_LT(waited, 30100u);
  // Every menu poll asks for the credit.
  EXPECT_GT(peer().Count("CGET\r\n"), 1000);
}

TEST_F(Buttons, TouchesQueuedWhileBusyArriveAtTheNextPumpUnlessFlushed) {
  headless::Touch(5, 6);
  EXPECT_EQ(LastTouch.x, -1);
  PumpMessages();
  EXPECT_EQ(LastTouch.x, 5);
  headless::Touch(7, 8);
  // Flushing has to clear both places: the queued touch at 7, 8 and the one at 5, 6 that the pump
  // has already put in LastTouch.
  FlushInput();
  PumpMessages();
  EXPECT_EQ(LastTouch.x, -1);
}

TEST_F(Buttons, AReleasedDisplayEndsTheMenu) {
  ReleaseDisplay();
  ArmButtons(MenuButtons);
  EXPECT_EQ(PollButtons(MenuButtons), 0);
}

TEST_F(Buttons, ACloseRequestEndsTheMenuLikeItsIdleLimit) {
  ArmButtons(MenuButtons);
  headless::ScheduleCloseRequest(headless::PeekClock() + 100);
  CloseRequested = false;
  int32_t r;
  do r = PollButtons(MenuButtons);
  while (r == -1);
  // The idle limit returns 0 as well, so the clock is what shows that the close request ended the
  // loop.
  EXPECT_EQ(r, 0);
  EXPECT_LT(headless::PeekClock(), 1000000u + 30000u);
}

}  // namespace
