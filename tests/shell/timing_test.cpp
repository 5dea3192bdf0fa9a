#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/headless/Headless.h"
#include "shell/Input.h"
#include "shell/Timing.h"

namespace {

class Timing : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
};

TEST_F(Timing, GeneratorGivesTheRunTimeLibrarySequence) {
  // The sequence the C run-time library's rand() gives after srand(1).
  SeedRandom(1);
  const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int32_t e : expected) EXPECT_EQ(RandomDraw(), e);
}

TEST_F(Timing, RandomBelowAndChanceFollowTheDraws) {
  EXPECT_EQ(RandomBelow(0), 0u);
  EXPECT_EQ(RandomBelow(1), 0u);
  // Seeded with 1 the draws are 41, 18467, 6334, 26500: modulo 100, 41 67 34 0.
  SeedRandom(1);
  EXPECT_EQ(RandomBelow(100), 41u);
  EXPECT_EQ(RandomBelow(100), 67u);
  SeedRandom(1);
  EXPECT_FALSE(RandomChance(41));  // 41 is not below 41
  EXPECT_FALSE(RandomChance(30));  // 67
  EXPECT_TRUE(RandomChance(35));   // 34
  EXPECT_TRUE(RandomChance(1));    // 0
  SeedRandom(7);
  for (int i = 0; i < 200; ++i) {
    EXPECT_FALSE(RandomChance(0));
    EXPECT_TRUE(RandomChance(100));
  }
}

TEST_F(Timing, TweenValuesAndTheLateDone) {
  headless::SetClockStep(0);
  StartTween(800);
  EXPECT_EQ(TweenValue(100), 0);
  headless::AdvanceClock(400);
  EXPECT_EQ(TweenValue(100), 50);
  EXPECT_FALSE(TweenDone());
  headless::AdvanceClock(400);
  // The end is seen by the first TweenDone, which still answers false.
  EXPECT_FALSE(TweenDone());
  EXPECT_TRUE(TweenDone());
  EXPECT_EQ(TweenValue(100), 100);
  headless::AdvanceClock(5000);
  EXPECT_EQ(TweenValue(100), 100);

  StartTween(800);
  headless::AdvanceClock(800);
  EXPECT_EQ(TweenValue(100), 100);  // TweenValue sees the end ...
  EXPECT_TRUE(TweenDone());         // ... so the next TweenDone answers at once

  StartTween(0);
  EXPECT_EQ(TweenValue(100), 100);
}

TEST_F(Timing, DeadlinesCompareUnsigned) {
  headless::SetClockStep(0);
  headless::SetClock(1000);
  Deadline d;
  SetDeadline(d, 100);
  EXPECT_EQ(d, 1100u);
  EXPECT_FALSE(DeadlinePassed(d));
  headless::AdvanceClock(100);
  EXPECT_TRUE(DeadlinePassed(d));
  SetDeadlineNow(d);
  EXPECT_TRUE(DeadlinePassed(d));
}

TEST_F(Timing, WaitsEndOnTime) {
  uint32_t t0 = headless::PeekClock();
  WaitMs(250);
  uint32_t waited = headless::PeekClock() - t0;
  EXPECT_GE(waited, 250u);
  EXPECT_LT(waited, 260u);

  // A touch made before WaitForTouch does not end it.
  headless::Touch(10, 10);
  t0 = headless::PeekClock();
  WaitForTouch(500);
  EXPECT_GE(headless::PeekClock() - t0, 500u);
  EXPECT_LT(headless::PeekClock() - t0, 510u);
  EXPECT_EQ(LastTouch.x, -1);

  // One made during the wait ends it early and stays for the caller.
  t0 = headless::PeekClock();
  headless::ScheduleTouch(t0 + 100, 33, 44);
  WaitForTouch(500);
  EXPECT_LT(headless::PeekClock() - t0, 200u);
  EXPECT_EQ(LastTouch.x, 33);
  EXPECT_EQ(LastTouch.y, 44);
}

TEST_F(Timing, IgnoreInputTakesItsArgumentModulo65536AndDropsTouches) {
  uint32_t t0 = headless::PeekClock();
  headless::ScheduleTouch(t0 + 30, 100, 100);
  IgnoreInputFor(65536 + 100);
  uint32_t waited = headless::PeekClock() - t0;
  EXPECT_GE(waited, 100u);
  EXPECT_LT(waited, 200u);
  PumpMessages();
  EXPECT_EQ(LastTouch.x, -1);
}

}  // namespace
