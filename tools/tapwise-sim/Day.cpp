// One day of a cabinet in this process: the stand-in credit service, the
// model player and TapwiseMain.
//
// The service is reached through the headless backend's in-process peer: it
// answers the game's request lines as the real service does (CUSE takes from
// the credit first, then the bank; a balance never leaves 0 to 9999; anything
// else is FAIL) and books every change in its ledger.
//
// The player acts on what a player at the cabinet sees and hears:
// - at the menu (the game asks the service for the credit: the menu is up) it
//   collects the bank, inserts a 50p coin and touches start; after the day's
//   last game it touches the main-menu button and the program ends;
// - on a question screen (the countdown has started running) it draws a time
//   to answer and whether it answers right, looks where the right answer is,
//   and touches it, a wrong answer it has not tried, or the pass button;
// - a moment after a wrong touch it looks whether the screen goes on (the game
//   struck the answer out: a try again) and chooses again.
#include "Day.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

#include "CVQExtract.h"
#include "credit/CreditLink.h"
#include "credit/Money.h"
#include "display/Display.h"
#include "game/Game.h"
#include "meters/Meters.h"
#include "meters/Payout.h"
#include "platform/headless/Headless.h"
#include "questions/Questions.h"
#include "shell/Input.h"
#include "shell/Startup.h"

namespace sim {

// --- Random numbers -------------------------------------------------------------

uint64_t Mix(uint64_t a, uint64_t b) {
  uint64_t z = a + 0x9E3779B97F4A7C15ull * (b + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

Random::Random(uint64_t seed) {
  for (int i = 0; i < 4; ++i) s_[i] = Mix(seed, uint64_t(i));
}

uint64_t Random::Next() {
  auto rotl = [](uint64_t x, int k) { return (x << k) | (x >> (64 - k)); };
  const uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

double Random::Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }

int64_t Random::Between(int64_t lo, int64_t hi) {
  if (hi <= lo) return lo;
  return lo + int64_t(Next() % uint64_t(hi - lo + 1));
}

namespace {

// Where the player touches, in display pixels: inside the buttons' areas.
constexpr int16_t StartX = 714, StartY = 466;      // the start area, 630..798 x 366..566
constexpr int16_t MainMenuX = 87, MainMenuY = 509; // the main-menu area, 0..174 x 418..599
constexpr int16_t AnswerX = 400;                   // answer rows 241..559 wide
constexpr int16_t PassX = 686, PassY = 282;        // the pass area, 598..774 x 211..353
int16_t AnswerY(int32_t position) { return int16_t(203 + 47 * position + 23); }

// Milliseconds from the menu coming up to the player's touch on it.
constexpr uint32_t MenuReactionMs = 300;
// After a wrong touch, when the player looks whether the screen goes on. A
// wrong answer that ends the question leaves its mark for half a second
// before the game moves on; a struck-out one goes on at once.
constexpr uint32_t OutcomeLookMs = 300;
// A boot of the cabinet's PC: the clock starts at this many ms, plus up to a minute.
constexpr uint32_t BootMs = 20000;
constexpr int32_t MaxBalanceService = 9999;
// A question's countdown, as the player sees the bar run out.
constexpr uint32_t QuestionMs = 15000;
// The clock jumps while the game polls, but stops this far from the end of the
// countdown: the first poll comes a frame or so after the countdown started,
// and the last polls of a question that times out are played frame by frame.
constexpr uint32_t PollMarginMs = 200;

class Day {
 public:
  Day(const Options& options, const DayStart& start) : o_(options), in_(start), rng_(Mix(start.seed, 1)) {
    credit_ = start.credit;
    bank_ = start.bank;
    baddSeen_ = start.baddBefore;
  }

  DayEnd Run();

 private:
  // The service.
  void Received(const std::string& bytes);
  std::string Answer(const std::string& line);
  bool Amount(const std::string& line, int32_t& pence) const;
  // The cabinet's flow, as the service and the screen show it.
  void MenuUp();
  void StakeTaken(int32_t pence);
  void GameOver();
  // The player on the question screens.
  void Presented();
  void Pumped();
  void Choose(bool again = false);
  void Fail(const std::string& why) {
    if (out_.error.empty()) out_.error = why;
  }
  static int64_t LevelMeters() {
    int64_t sum = 0;
    for (int i = 0; i < Levels; ++i) sum += Meters[1 + i];
    return sum;
  }
  void SeeBalance() {
    const double b = GetBalance();
    Tally& t = out_.tally;
    t.balanceEnd = b;
    t.balanceLowest = std::min(t.balanceLowest, b);
    t.balanceHighest = std::max(t.balanceHighest, b);
  }

  const Options& o_;
  const DayStart in_;
  DayEnd out_;
  Random rng_;

  int32_t credit_ = 0, bank_ = 0;
  int64_t baddSeen_ = 0;
  std::string inbox_, replies_;

  bool inGame_ = false;
  bool menuActed_ = false;
  bool started_ = false;
  int64_t gamesStarted_ = 0;
  int32_t stake_ = 0;
  int64_t levelMetersAtStake_ = 0;
  int32_t meterBase_[MeterCount] = {};

  enum class Touched { Nothing, Right, Wrong, Pass };
  struct Pending {
    Touched kind = Touched::Nothing;
    uint32_t at = 0;
    uint8_t passesBefore = 0;
    bool resolved = true;
  } pending_;
  bool armed_ = false;  // the countdown was seen stopped: the next running one is a new screen
  // While the game only polls the answer buttons, waiting for the player's
  // touch or for the countdown to run out, the clock may jump to this time.
  bool polling_ = false;
  uint32_t pollingUntil_ = 0;
  uint32_t screenStart_ = 0;  // the first poll of the question screen
  bool tried_[4] = {};
};

// --- The service ---------------------------------------------------------------------

void Day::Received(const std::string& bytes) {
  inbox_ += bytes;
  for (std::size_t end; (end = inbox_.find('\n')) != std::string::npos;) {
    std::string line = inbox_.substr(0, end);
    inbox_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    replies_ += Answer(line);
  }
}

bool Day::Amount(const std::string& line, int32_t& pence) const {
  if (line.size() < 6 || line.size() > 14 || line[4] != ',') return false;
  int64_t v = 0;
  for (std::size_t i = 5; i < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
    v = v * 10 + (line[i] - '0');
  }
  if (v > MaxBalanceService) return false;
  pence = int32_t(v);
  return true;
}

std::string Day::Answer(const std::string& line) {
  Ledger& l = out_.tally.ledger;
  const std::string op = line.substr(0, 4);
  int32_t n = 0;
  if (line == "CGET") {
    MenuUp();
    return "CTEL," + std::to_string(credit_) + "\r\n";
  }
  if (line == "BGET") return "BTEL," + std::to_string(bank_) + "\r\n";
  if (line == "TERM") return "";
  if (op == "CUSE") {
    if (Amount(line, n) && n <= credit_ + bank_) {
      const int32_t fromCredit = std::min(n, credit_);
      credit_ -= fromCredit;
      bank_ -= n - fromCredit;
      l.stakes += n;
      StakeTaken(n);
      return "CTEL," + std::to_string(credit_) + "\r\n";
    }
    ++l.stakesRefused;
    return "FAIL\r\n";
  }
  if (op == "BADD" || op == "CADD") {
    const bool toBank = op == "BADD";
    const bool refuseThis = toBank && ++baddSeen_ == in_.refuseBadd;
    int32_t& balance = toBank ? bank_ : credit_;
    if (Amount(line, n) && !refuseThis && balance + n <= MaxBalanceService) {
      balance += n;
      (toBank ? l.bankPaid : l.creditPaid) += n;
      return (toBank ? "BTEL," : "CTEL,") + std::to_string(balance) + "\r\n";
    }
    ++l.paymentsRefused;
    l.refusedPence += n;
    return "FAIL\r\n";
  }
  return "FAIL\r\n";
}

// --- The cabinet's flow ----------------------------------------------------------------

void Day::MenuUp() {
  if (!started_) {
    // The first menu of the day: the meters and the balance as loaded.
    started_ = true;
    std::memcpy(meterBase_, Meters, sizeof meterBase_);
    const double b = GetBalance();
    Tally& t = out_.tally;
    t.balanceStart = t.balanceEnd = t.balanceLowest = t.balanceHighest = b;
  }
  if (inGame_) {
    // The menu shows the reduced credit right after the stake; only once the
    // main loop has counted the game (meters 1 to 7) and played it is the
    // menu back, with the game over and booked (win, meters, meter file).
    if (LevelMeters() == levelMetersAtStake_) return;
    GameOver();
    inGame_ = false;
    menuActed_ = false;
  }
  if (menuActed_) return;
  menuActed_ = true;
  const uint32_t at = headless::PeekClock() + MenuReactionMs;
  if (gamesStarted_ < in_.games) {
    Ledger& l = out_.tally.ledger;
    l.collected += bank_;  // the player takes the winnings
    bank_ = 0;
    credit_ += GameStake;  // and puts in a coin
    l.coins += GameStake;
    headless::ScheduleTouch(at, StartX, StartY);
  } else {
    headless::ScheduleTouch(at, MainMenuX, MainMenuY);
  }
}

void Day::StakeTaken(int32_t pence) {
  inGame_ = true;
  ++gamesStarted_;
  stake_ = pence;
  levelMetersAtStake_ = LevelMeters();
  // The countdown of the last game's last question may still read as running:
  // only one seen stopped, then running, is a question of this game.
  armed_ = false;
  pending_ = Pending{};
  polling_ = false;
}

void Day::GameOver() {
  Tally& t = out_.tally;
  int32_t d[MeterCount];
  for (int i = 0; i < MeterCount; ++i) d[i] = Meters[i] - meterBase_[i];
  std::memcpy(meterBase_, Meters, sizeof meterBase_);

  // The level the game was counted at, before it began (meters 1 to 7).
  int level = -1, counted = 0;
  for (int i = 0; i < Levels; ++i)
    if (d[1 + i] != 0) {
      level = i;
      counted += d[1 + i];
    }
  if (level < 0 || counted != 1) {
    Fail("a game was counted at " + std::to_string(counted) + " payout levels");
    level = std::max(level, 0);
  }

  const int32_t win = GameWin;
  ++t.games;
  t.staked += stake_;
  t.won += win;
  t.wonSquares += double(win) * double(win);
  LevelFigures& lv = t.levels[level];
  ++lv.games;
  if (win > 0) {
    ++t.wins;
    ++lv.wins;
    lv.won += win;
    if (win == PrizeLadder[6]) ++t.topRungWins;
    if (win % 100 == 0 && win / 100 < PrizeSlots)
      ++t.prizes[win / 100];
    else
      ++t.otherPrizes;
  } else {
    ++t.prizes[0];
  }
  // The round the game ended in; 8 once round 7 is completed.
  const int32_t round = CurrentRound;
  if (round >= 8)
    ++t.completed;
  else
    ++t.lostInRound[std::clamp(round, 1, 7) - 1];

  t.right += d[9];
  t.wrong += d[10];
  t.timedOut += d[8];
  t.playSeconds += d[37];
  t.meterGames += d[0];
  t.meterWon += d[25];
  SeeBalance();
}

// --- The player -------------------------------------------------------------------

void Day::Presented() {
  if (!inGame_) return;
  const bool running = CountdownRunning();
  if (!running) {
    // The time ran out before the player's touch came (Choose reckons the 15 s
    // from the first frame it sees, a poll or so after the game started them):
    // the player takes the touch back. Left scheduled, it would reach whatever
    // screen is up by then, such as the rules area of the next menu.
    if (pending_.kind != Touched::Nothing && int32_t(pending_.at - headless::PeekClock()) > 0) {
      headless::ClearScheduledInput();
      pending_ = Pending{};
    }
    // A pass the game took has counted the pass box down before the
    // replacement's countdown was set up.
    if (pending_.kind == Touched::Pass && !pending_.resolved) {
      pending_.resolved = true;
      if (PassesLeft < pending_.passesBefore) ++out_.tally.passes;
    }
    armed_ = true;
    return;
  }
  if (armed_) {
    armed_ = false;
    screenStart_ = headless::PeekClock();
    std::fill(std::begin(tried_), std::end(tried_), false);
    Choose();
    return;
  }
  if (pending_.kind == Touched::Wrong && !pending_.resolved &&
      int32_t(headless::PeekClock() - (pending_.at + OutcomeLookMs)) >= 0) {
    pending_.resolved = true;
    const uint8_t state = GetGameState();
    if (state == GameInProgress || state == GameBonusNext || state == QuestionRight) {
      // Still playing this question: the wrong answer was struck out.
      ++(FirstQuestion ? out_.tally.freeTriesAgain : out_.tally.triesAgain);
      Choose(true);
    }
  }
}

// `again`: after a wrong answer was struck out. The player has read the
// question and the countdown runs on, so it chooses in half the time.
void Day::Choose(bool again) {
  // "Questions//<difficulty>//<category>.cvq"
  const char digit = QuestionPath[11];
  const int difficulty = digit >= '0' && digit <= '4' ? digit - '0' : 4;
  int64_t think = rng_.Between(o_.thinkMinMs, o_.thinkMaxMs);
  if (again) think /= 2;
  const bool right = rng_.Unit() < o_.skill[difficulty];
  const bool pass = rng_.Unit() < o_.passRate;
  // Until the touch (or, without one, until shortly before the 15 seconds
  // are up) the game does nothing but poll.
  polling_ = true;
  const uint32_t questionEnd = screenStart_ + QuestionMs;
  pollingUntil_ = questionEnd - PollMarginMs;
  const uint32_t at = headless::PeekClock() + uint32_t(std::min<int64_t>(think, QuestionMs));
  if (think >= QuestionMs || int32_t(at - questionEnd) >= 0) {
    // Too slow: the question times out before the player would touch, and the
    // player does not touch at all. This holds for a choice after a try again
    // too, which comes late in the question's 15 s; a touch scheduled past
    // them would land on the game-over screens or the next menu.
    pending_ = Pending{};
    return;
  }
  if (int32_t(at - pollingUntil_) < 0) pollingUntil_ = at;
  if (!right && pass && PassesLeft > 0) {
    pending_ = Pending{Touched::Pass, at, PassesLeft, false};
    headless::ScheduleTouch(at, PassX, PassY);
    return;
  }
  int32_t position = CorrectSlot;
  if (!right) {
    int32_t wrong[4], count = 0;
    for (int32_t p = 0; p < AnswerCount && p < 4; ++p)
      if (p != CorrectSlot && !tried_[p]) wrong[count++] = p;
    if (count > 0) position = wrong[rng_.Between(0, count - 1)];
  }
  if (position < 0 || position > 3) position = 0;
  tried_[position] = true;
  pending_ = Pending{position == CorrectSlot ? Touched::Right : Touched::Wrong, at, 0, false};
  headless::ScheduleTouch(at, AnswerX, AnswerY(position));
}

// The headless clock moves 1 ms at every read; a frame's pacing and the
// polls of a question the player has not answered yet would read it some
// hundred times a second of play. Where the game can only be waiting, the
// pump moves the clock on instead: to the frame's deadline, and while the
// answer buttons are polled, to the player's touch (or close to the end of
// the countdown). Nothing is skipped that the game could act on: a touch is
// never overtaken, and the game's own deadlines still end its waits. Only the
// frames in between are not drawn (nor their countdown widths logged).
void Day::Pumped() {
  const uint32_t now = headless::PeekClock();
  uint32_t to = now;
  if (int32_t(FrameDeadline - to) > 0) to = FrameDeadline;
  if (polling_ && inGame_ && CountdownRunning()) {
    if (pending_.kind == Touched::Nothing || int32_t(now - pending_.at) < 0) {
      if (int32_t(pollingUntil_ - to) > 0) to = pollingUntil_;
    } else {
      polling_ = false;  // the touch is due: the game acts on it
    }
  }
  if (to != now) headless::AdvanceClock(to - now);
}

// --- The day ----------------------------------------------------------------------------

std::vector<std::string> ReadLogLines() {
  std::vector<std::string> lines;
  std::ifstream in("~system/logs/Tapwise.txt", std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // "DD/MM/YYYY HH:MM:SS - " before every message.
    const std::size_t dash = line.find(" - ");
    std::string message = dash != std::string::npos && dash <= 19 ? line.substr(dash + 3) : line;
    if (message.empty() || message.rfind("iCurrentPixel", 0) == 0 || message.find("Start of Log") != std::string::npos ||
        message == "Closing log")
      continue;
    lines.push_back(message);
  }
  return lines;
}

DayEnd Day::Run() {
  headless::Reset();
  headless::SetDrawingDisabled(true);
  // A fixed date: the meter file's trailer and the log are the same on every run.
  headless::SetLocalTime(2024, 1, 1, 8, 0, 0);
  const uint32_t boot = BootMs + uint32_t(rng_.Between(0, 60000));
  headless::SetClock(boot);
  FrameDeadline = 0;
  CloseRequested = false;
  ResetCreditLink();
  CVQSetSeed(uint32_t(Mix(in_.seed, 2)));

  headless::Peer peer;
  peer.onSend = [this](const std::string& bytes) { Received(bytes); };
  peer.onReceive = [this](int capacity, bool&) {
    const std::size_t n = std::min<std::size_t>(replies_.size(), std::size_t(std::max(capacity, 0)));
    std::string piece = replies_.substr(0, n);
    replies_.erase(0, n);
    return piece;
  };
  headless::SetPeer(peer);
  headless::SetPresentHook([this] { Presented(); });
  headless::SetPumpHook([this] { Pumped(); });

  out_.exitCode = TapwiseMain();

  headless::SetPresentHook(nullptr);
  headless::ClearPeer();
  if (out_.exitCode != 0) Fail("the game ended with exit code " + std::to_string(out_.exitCode));
  if (inGame_ || gamesStarted_ < in_.games)
    Fail("the game left the menu after " + std::to_string(gamesStarted_) + " of the day's " +
         std::to_string(in_.games) + " games");
  out_.tally.virtualMs = int64_t(uint32_t(headless::PeekClock() - boot));
  out_.tally.days = 1;
  out_.credit = credit_;
  out_.bank = bank_;
  out_.baddSeen = baddSeen_;
  if (o_.keepLog) out_.logLines = ReadLogLines();
  return out_;
}

}  // namespace

DayEnd RunDay(const Options& options, const DayStart& start) {
  Day day(options, start);
  return day.Run();
}

}  // namespace sim
