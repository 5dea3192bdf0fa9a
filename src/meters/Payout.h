// Payout regulation: the payout balance, the level it gives and the help plan
// of each game.
//
// The balance (PayoutBalance[0], Meters.h) is in pence: every stake lowers it
// by 30 per cent of the stake, every completed bonus round and every win
// raises it. Level 0 means the game has paid out well above its share (least
// generous), level 6 well below it (most generous). Every rule table of the
// game is indexed by the level, read afresh with GetPayoutLevel at each use.
#pragma once
#include <cstdint>

constexpr int PayoutLevels = 7;
constexpr int PlanValues = 5;  // a plan value is 0 to 4

// Level i holds while the balance is at least LevelThresholds[i] (pence),
// taken in the first match from level 0.
extern const int32_t LevelThresholds[PayoutLevels];
// One row a level; PlanGame reads three entries of it from a random position.
extern const uint8_t PlanRows[PayoutLevels][4];
// A plan value (0 to 4) to the uses of a help in the game; SetUpGame applies them.
extern const uint8_t TryAgainAllowance[PlanValues];
extern const uint8_t PassAllowance[PlanValues];
extern const uint8_t RemoveAllowance[PlanValues];  // all 0: never an allowance from the plan

// The plan of the game in progress: set by PlanGame, cleared by EndGamePlan.
extern bool GamePlanned;
extern uint8_t PlanTryAgain;  // plan values 0 to 4
extern uint8_t PlanPass;
extern uint8_t PlanRemove;

float GetBalance();
void AddToBalance(float amount);  // pence
int8_t GetPayoutLevel();          // 0 to 6, from the balance as it is now
// The level a balance gives; the operator's reader uses it too.
int8_t PayoutLevelFor(float balance);

// Called first thing in every game by PlayGame with GetGamesPlayed(): true when
// it made a plan, false when the game was already planned (nothing changes).
bool PlanGame(int32_t gamesStarted);
// Called last thing in every game by PlayGame: true when a plan was open.
bool EndGamePlan();
