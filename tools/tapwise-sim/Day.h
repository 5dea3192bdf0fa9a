// One day of a cabinet: the machine is switched on, TapwiseMain runs in the
// cabinet's folder, the model player plays the day's games and at the end
// touches the menu's main-menu button, and the program ends in order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Sim.h"

namespace sim {

struct DayStart {
  uint64_t seed = 0;          // the day's seed: player, boot time, question decks
  int64_t games = 0;          // games to play today
  int32_t credit = 0, bank = 0;  // the service's balances, carried from the day before
  int64_t baddBefore = 0;     // BADD requests the service has seen on earlier days
  int64_t refuseBadd = 0;     // the service refuses its n-th BADD (0: never)
  bool firstDay = false;      // the balance's start is taken today
};

struct DayEnd {
  Tally tally;
  int32_t credit = 0, bank = 0;
  int64_t baddSeen = 0;
  int exitCode = 0;           // TapwiseMain's
  std::vector<std::string> logLines;
  std::string error;
};

// Runs the day in the calling process, whose working folder is the cabinet's.
DayEnd RunDay(const Options& options, const DayStart& start);

// A small, fast generator (xoshiro256**), seeded through splitmix64.
class Random {
 public:
  explicit Random(uint64_t seed);
  uint64_t Next();
  double Unit();                        // [0, 1)
  int64_t Between(int64_t lo, int64_t hi);  // lo to hi, both included
 private:
  uint64_t s_[4];
};
uint64_t Mix(uint64_t a, uint64_t b);  // splitmix64 of a combined with b

}  // namespace sim
