// Payout regulation.
#include "meters/Payout.h"

#include "meters/Meters.h"
#include "shell/Timing.h"

const int32_t LevelThresholds[PayoutLevels] = {
    2000,      // 0
    800,       // 1
    400,       // 2
    -400,      // 3
    -800,      // 4
    -2000,     // 5
    -9999999,  // 6: every balance that reaches no higher level
};

const uint8_t PlanRows[PayoutLevels][4] = {
    {0, 0, 0, 0},  // 0
    {0, 0, 0, 1},  // 1
    {0, 0, 1, 2},  // 2
    {0, 1, 2, 3},  // 3
    {1, 2, 3, 4},  // 4
    {2, 3, 4, 4},  // 5
    {4, 4, 4, 4},  // 6
};

// plan value:                                 0  1  2  3  4
const uint8_t TryAgainAllowance[PlanValues] = {0, 1, 1, 1, 2};
const uint8_t PassAllowance[PlanValues]     = {0, 1, 1, 2, 2};
const uint8_t RemoveAllowance[PlanValues]   = {0, 0, 0, 0, 0};

bool GamePlanned = false;
uint8_t PlanTryAgain = 0;
uint8_t PlanPass = 0;
uint8_t PlanRemove = 0;

float GetBalance() { return PayoutBalance[0]; }

void AddToBalance(float amount) { PayoutBalance[0] += amount; }

int8_t PayoutLevelFor(float balance) {
  for (int8_t i = 0; i < PayoutLevels; ++i)
    if (float(LevelThresholds[i]) <= balance) return i;
  return 6;  // below -9999999, or not a number
}

int8_t GetPayoutLevel() { return PayoutLevelFor(GetBalance()); }

bool PlanGame(int32_t gamesStarted) {
  if (GamePlanned) return false;
  GamePlanned = true;
  int8_t level = GetPayoutLevel();
  // The stake has already counted this game in meter 0, so in play the draw is
  // made for every game above level 0.
  if (level > 0 && gamesStarted != 0 && RandomChance(33)) --level;
  uint32_t r = RandomBelow(4);
  const uint8_t* row = PlanRows[level];
  PlanTryAgain = row[r];
  PlanPass = row[(r + 1) % 4];
  PlanRemove = row[(r + 2) % 4];
  return true;
}

bool EndGamePlan() {
  if (!GamePlanned) return false;
  GamePlanned = false;
  return true;
}
