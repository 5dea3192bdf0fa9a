// Payout regulation: the level from the balance, and the help plan.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "meters/Meters.h"
#include "meters/Payout.h"
#include "platform/headless/Headless.h"
#include "shell/Timing.h"

namespace {

class Payout : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    PayoutBalance[0] = PayoutBalance[1] = 0.0f;
    EndGamePlan();
  }
  void TearDown() override { EndGamePlan(); }
};

TEST_F(Payout, LevelAtItsBoundaries) {
  struct Case {
    float balance;
    int level;
  } cases[] = {
      {1e9f, 0},      {2000.0f, 0},  {1999.5f, 1},  {800.0f, 1},     {799.5f, 2},       {400.0f, 2},
      {399.5f, 3},    {0.0f, 3},     {-15.0f, 3},   {-400.0f, 3},    {-400.5f, 4},      {-800.0f, 4},
      {-800.5f, 5},   {-2000.0f, 5}, {-2000.5f, 6}, {-9999999.0f, 6}, {-1e9f, 6},
      {std::numeric_limits<float>::quiet_NaN(), 6},
  };
  for (const Case& c : cases) {
    PayoutBalance[0] = c.balance;
    EXPECT_EQ(GetPayoutLevel(), c.level) << "balance " << c.balance;
    EXPECT_EQ(PayoutLevelFor(c.balance), c.level);
  }
}

TEST_F(Payout, TheLevelFollowsEveryMovementOfTheBalance) {
  EXPECT_EQ(GetPayoutLevel(), 3);  // a new cabinet
  AddToBalance(-15.0f);
  EXPECT_EQ(GetBalance(), -15.0f);
  EXPECT_EQ(GetPayoutLevel(), 3);
  AddToBalance(2015.0f);
  EXPECT_EQ(GetBalance(), 2000.0f);
  EXPECT_EQ(GetPayoutLevel(), 0);
  AddToBalance(-0.5f);
  EXPECT_EQ(GetPayoutLevel(), 1);
  EXPECT_EQ(PayoutBalance[1], 0.0f);  // the second slot takes no part
}

// Replays the plan's draws from `seed`: the lowering chance (only when it is
// made), then the starting position.
struct Expected {
  int level;
  uint8_t tryAgain, pass, remove;
};
Expected ReplayPlan(uint32_t seed, int level, bool chanceDrawn) {
  SeedRandom(seed);
  if (chanceDrawn && RandomChance(33)) --level;
  uint32_t r = RandomBelow(4);
  const uint8_t* row = PlanRows[level];
  return {level, row[r], row[(r + 1) % 4], row[(r + 2) % 4]};
}

TEST_F(Payout, PlanReadsTheRowOfTheLevelFromARandomPosition) {
  struct Case {
    float balance;
    int32_t gamesStarted;
    bool chanceDrawn;
  } cases[] = {
      {2000.0f, 1, false},    // level 0: no lowering draw
      {0.0f, 1, true},        // level 3
      {0.0f, 0, false},       // games started 0: no lowering draw
      {-5000.0f, 7, true},    // level 6
  };
  for (const Case& c : cases) {
    int lowered = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
      PayoutBalance[0] = c.balance;
      Expected e = ReplayPlan(seed, GetPayoutLevel(), c.chanceDrawn);
      int32_t afterPlan = RandomDraw();
      SeedRandom(seed);
      ASSERT_TRUE(PlanGame(c.gamesStarted));
      EXPECT_EQ(PlanTryAgain, e.tryAgain) << "seed " << seed;
      EXPECT_EQ(PlanPass, e.pass) << "seed " << seed;
      EXPECT_EQ(PlanRemove, e.remove) << "seed " << seed;
      EXPECT_EQ(RandomDraw(), afterPlan) << "the plan made a draw too many or too few, seed " << seed;
      EXPECT_TRUE(EndGamePlan());
      lowered += e.level != GetPayoutLevel();
    }
    if (c.chanceDrawn) {
      EXPECT_GT(lowered, 70);  // about a third of 300
      EXPECT_LT(lowered, 130);
    } else {
      EXPECT_EQ(lowered, 0);
    }
  }
}

TEST_F(Payout, HelpsAtTheExtremeLevels) {
  for (uint32_t seed = 0; seed < 64; ++seed) {
    SeedRandom(seed);
    PayoutBalance[0] = -9999999.0f;  // level 6, and level 5 when lowered
    ASSERT_TRUE(PlanGame(0));         // the first game: never lowered
    EXPECT_EQ(TryAgainAllowance[PlanTryAgain], 2);
    EXPECT_EQ(PassAllowance[PlanPass], 2);
    EXPECT_EQ(RemoveAllowance[PlanRemove], 0);
    EndGamePlan();

    PayoutBalance[0] = 2000.0f;  // level 0
    ASSERT_TRUE(PlanGame(5));
    EXPECT_EQ(TryAgainAllowance[PlanTryAgain], 0);
    EXPECT_EQ(PassAllowance[PlanPass], 0);
    EndGamePlan();
  }
  // Remove answer never gets an allowance, whatever the plan value.
  for (int v = 0; v < PlanValues; ++v) EXPECT_EQ(RemoveAllowance[v], 0);
}

TEST_F(Payout, OnePlanAGame) {
  EXPECT_FALSE(EndGamePlan());  // nothing open
  SeedRandom(99);
  const int32_t firstOf99 = RandomDraw();

  SeedRandom(11);
  PayoutBalance[0] = 0.0f;
  ASSERT_TRUE(PlanGame(3));
  EXPECT_TRUE(GamePlanned);
  const uint8_t t = PlanTryAgain, p = PlanPass, r = PlanRemove;
  // A second call in the same game changes nothing and draws nothing, even
  // after the level has moved.
  SeedRandom(99);
  PayoutBalance[0] = -9999999.0f;
  EXPECT_FALSE(PlanGame(3));
  EXPECT_EQ(PlanTryAgain, t);
  EXPECT_EQ(PlanPass, p);
  EXPECT_EQ(PlanRemove, r);
  EXPECT_EQ(RandomDraw(), firstOf99);

  EXPECT_TRUE(EndGamePlan());
  EXPECT_FALSE(GamePlanned);
  EXPECT_FALSE(EndGamePlan());
  EXPECT_TRUE(PlanGame(3));  // the next game is planned afresh
}

}  // namespace
