// tapwise-sim: cabinets played by a model player, on the game's own code under
// the headless backend, with a stand-in credit service that keeps a ledger.
//
// The layers, from the top:
//   main.cpp     options, the run, the report, the exit status
//   Run.cpp      J cabinets as J forked processes; their figures added up in
//                cabinet order, so the same seed gives the same report
//   Cabinet.cpp  one cabinet: a folder of its own, then one "day" after the
//                other, each a fresh process running TapwiseMain
//   Session.cpp  one day: the stand-in service, the player, TapwiseMain
//   Folders.cpp  the cabinet's files: bitmap resources, sounds, question
//                bank, meter file
//   Report.cpp   the figures as text or JSON
//
// Nothing here knows a rule of the game: the player looks at the game's state
// (which screen is up, where the right answer is, what helps it holds) and
// touches the screen; the service answers the protocol; every figure comes
// from the game's meters, the service's ledger or what the player saw.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// --- Options ---------------------------------------------------------------
struct Options {
  int64_t games = 10000;
  uint64_t seed = 1;
  // Chance that a touch on a question of difficulty 0 to 4 is the right answer.
  double skill[5] = {0.85, 0.75, 0.60, 0.45, 0.30};
  // Time to answer, drawn evenly from [thinkMinMs, thinkMaxMs] (half a fresh
  // draw after a try again); from 15 s on the player does not touch at all and
  // the question times out, and so does a choice after a try again that would
  // come after the question's 15 s are up.
  int32_t thinkMinMs = 2000, thinkMaxMs = 8000;
  double passRate = 0.8;  // chance of passing a question it gets wrong, when it holds a pass
  bool haveBalance = false;
  double balance = 0;     // pence, a new meter file with this payout balance
  std::string metersFile; // or a copy of this meter file
  std::string questionsDir;  // bank sources (*.txt) or a built bank (holding Questions/)
  int jobs = 1;
  bool json = false;
  bool progress = false;
  // Testing the check itself: the service of cabinet 1 refuses its n-th BADD.
  int64_t refuseBadd = 0;
  // Keep every cabinet's log and report its lines other than the countdown's.
  bool keepLog = false;
};

// Parses argv; false with `error` set on a usage error.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
extern const char* const Usage;

// --- Figures -----------------------------------------------------------------
constexpr int Levels = 7;
constexpr int Rounds = 7;
constexpr int PrizeSlots = 21;  // wins by whole pounds 0 to 20; slot 0 holds the games without a win

struct LevelFigures {
  int64_t games = 0, wins = 0, won = 0;
};

// The service's own books.
struct Ledger {
  int64_t coins = 0;           // pence inserted by the players
  int64_t stakes = 0;          // CUSE taken
  int64_t stakesRefused = 0;   // CUSE answered FAIL (count)
  int64_t bankPaid = 0;        // BADD taken
  int64_t creditPaid = 0;      // CADD taken
  int64_t paymentsRefused = 0; // BADD or CADD answered FAIL (count)
  int64_t refusedPence = 0;    // and their amounts
  int64_t collected = 0;       // bank paid out to the players
};

// Everything a run adds up. Plain integers (and balances) only: a cabinet
// sends its figures to the parent as raw bytes.
struct Tally {
  int64_t games = 0;
  int64_t staked = 0;       // pence, the stakes of the games played
  int64_t won = 0;          // pence, the sum of the games' wins (GameWin after each game)
  double wonSquares = 0;    // sum of the squared wins, for the interval
  LevelFigures levels[Levels];
  int64_t lostInRound[Rounds] = {};
  int64_t completed = 0;
  int64_t wins = 0;
  int64_t topRungWins = 0;  // games won with the top rung of their ladder
  int64_t prizes[PrizeSlots] = {};
  int64_t otherPrizes = 0;  // wins that are not whole pounds up to 20
  int64_t passes = 0;       // passes the game took
  int64_t triesAgain = 0;   // wrong answers struck out, counted off the player's helps
  int64_t freeTriesAgain = 0;  // ... and on the first question of a game, free
  int64_t right = 0, wrong = 0, timedOut = 0;  // meters 9, 10, 8 over the run
  int64_t playSeconds = 0;  // meter 37 over the run
  int64_t meterGames = 0;   // meter 0 over the run
  int64_t meterWon = 0;     // meter 25 over the run
  Ledger ledger;
  // The payout balance, pence: as the run found it, after the last game, and
  // the lowest and highest seen at the menu before and after every game.
  double balanceStart = 0, balanceEnd = 0, balanceLowest = 0, balanceHighest = 0;
  int64_t virtualMs = 0;    // cabinet time, start-ups and menus included
  int64_t days = 0;         // TapwiseMain runs
};

struct CabinetResult {
  int index = 0;
  uint64_t seed = 0;
  Tally tally;
  std::vector<std::string> logLines;  // with --log: the log lines that are not the countdown's
  std::string error;                  // set when the cabinet could not be run to the end
};

// Adds `b` into `a`: counts add, the balance's start is a's, its end is
// averaged by games (see Report), lowest and highest widen.
void AddTally(Tally& a, const Tally& b, bool firstOfRun);

// --- Running -----------------------------------------------------------------
// Games a cabinet plays between two switch-ons: each "day" is one run of
// TapwiseMain, started with the clock of a freshly booted machine.
constexpr int64_t GamesPerDay = 250;

// Everything the cabinets share, made once by the parent.
struct SharedFolders {
  std::string root;       // temporary folder for the whole run
  std::string resources;  // holds Graphic_resource/ and sounds/
  std::string bank;       // holds Questions/
};
bool PrepareSharedFolders(const Options& options, SharedFolders& shared, std::string& error);
void RemoveSharedFolders(const SharedFolders& shared);

// Cabinet i's seed, from the run's seed.
uint64_t CabinetSeed(uint64_t runSeed, int index);
int64_t CabinetGames(const Options& options, int index);  // the games of cabinet i (of options.jobs)

// Runs one cabinet to the end, in the calling process (which it changes:
// working folder, headless backend). `progress` is called after each day.
CabinetResult RunCabinet(const Options& options, const SharedFolders& shared, int index,
                         void (*progress)(int64_t gamesDone, void* context), void* context);

// Runs options.jobs cabinets, each in a forked process, and gives their
// results in cabinet order.
std::vector<CabinetResult> RunCabinets(const Options& options, const SharedFolders& shared);

// --- Report --------------------------------------------------------------------
struct Summary {
  Tally total;
  std::vector<CabinetResult> cabinets;
  // The money check, pence; each must be 0.
  int64_t stakesDifference = 0;      // service's stakes - meter 0 x 50
  int64_t winsMeterDifference = 0;   // service's payments - meter 25
  int64_t winsGamesDifference = 0;   // service's payments - the games' wins
  bool moneyOk = false;
  bool cabinetsOk = false;
};
Summary Summarise(std::vector<CabinetResult> cabinets);
std::string TextReport(const Options& options, const Summary& summary);
std::string JsonReport(const Options& options, const Summary& summary);

// Payout percentage and its 95 % interval (normal approximation over games).
struct Percentage {
  double value = 0, low = 0, high = 0;
};
Percentage PayoutPercentage(const Tally& t);

}  // namespace sim
