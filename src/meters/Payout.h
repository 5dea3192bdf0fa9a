// Payout regulation: the payout balance, the level it gives and the game plan.
#pragma once
#include <cstdint>

int32_t GetPayoutLevel();  // 0 (least generous) to 6
