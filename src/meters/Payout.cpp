// Stand-in until payout regulation lands.
#include "meters/Payout.h"

int32_t GetPayoutLevel() { return 0; }
