// Money: the credit and bank reads, the stake, the payment of a win and its
// booking, against a peer that records every line, and the on-screen text.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "credit/CreditLink.h"
#include "credit/Money.h"
#include "meters/Meters.h"
#include "meters/Payout.h"
#include "platform/Socket.h"
#include "platform/headless/Headless.h"
#include "shell/Log.h"
#include "shell/Timing.h"
#include "support/ScriptedPeer.h"
#include "support/TempDir.h"

using testing_support::ScriptedPeer;

namespace {

using Lines = std::vector<std::string>;

class Money : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    peer = std::make_unique<ScriptedPeer>();
    CreditSocket = plat::SocketCreate();
    ResetCreditLink();
    std::memset(Meters, 0, sizeof Meters);
    PayoutBalance[0] = PayoutBalance[1] = 0.0f;
    GameStake = 50;
    GameWin = 0;
    EndGamePlan();
  }
  void TearDown() override {
    CreditSocket = plat::InvalidSocket;
    peer.reset();
  }
  // Every meter but the ones named is still 0.
  void ExpectOnlyMeters(std::initializer_list<std::pair<int, int32_t>> expected) {
    int32_t want[MeterCount] = {};
    for (auto [i, v] : expected) want[i] = v;
    for (int i = 0; i < MeterCount; ++i) EXPECT_EQ(Meters[i], want[i]) << "meter " << i;
  }
  std::unique_ptr<ScriptedPeer> peer;
};

TEST_F(Money, CreditAndBankOutsideTheCabinetsRangeReadAsZero) {
  struct Case {
    std::string reply;
    uint16_t credit;
  } cases[] = {
      {"CTEL,0\r\n", 0},     {"CTEL,5\r\n", 5},       {"CTEL,9999\r\n", 9999},
      {"CTEL,10000\r\n", 0}, {"CTEL,65534\r\n", 0},   {"FAIL\r\n", 0},  // the failure marker
      {"<error>", 0},
  };
  for (const Case& c : cases) {
    peer->sent.clear();
    peer->script = {c.reply};
    EXPECT_EQ(GetCredit(), c.credit) << c.reply;
    EXPECT_EQ(peer->sent, Lines{"CGET\r\n"}) << "one exchange, no second try";

    std::string bank = c.reply.rfind("CTEL", 0) == 0 ? "BTEL" + c.reply.substr(4) : c.reply;
    peer->sent.clear();
    peer->script = {bank};
    EXPECT_EQ(GetBank(), c.credit) << bank;
    EXPECT_EQ(peer->sent, Lines{"BGET\r\n"});
  }
}

TEST_F(Money, AcceptedStakeIsBookedInOrder) {
  struct Case {
    std::string bankReply;
    int bandMeter;
  } cases[] = {
      {"BTEL,0\r\n", 34},     {"BTEL,499\r\n", 34},   {"BTEL,500\r\n", 35},   {"BTEL,999\r\n", 35},
      {"BTEL,1000\r\n", 36},  {"BTEL,10000\r\n", 36},  // the raw amount, without GetBank's range rule
      {"FAIL\r\n", 36},       {"<error>", 36},         // an unreadable bank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bankReply);
    std::memset(Meters, 0, sizeof Meters);
    PayoutBalance[0] = 0.0f;
    GameWin = 300;
    peer->sent.clear();
    peer->script = {"CTEL,150\r\n", c.bankReply};
    EXPECT_TRUE(TakeStake());
    EXPECT_EQ(peer->sent, (Lines{"CUSE,50\r\n", "BGET\r\n"}));
    EXPECT_EQ(GameWin, 0);
    EXPECT_EQ(GetBalance(), -15.0f);
    ExpectOnlyMeters({{0, 1}, {c.bandMeter, 1}});
  }
}

TEST_F(Money, RefusedStakeBooksNothing) {
  for (std::string reply : {"FAIL\r\n", "BTEL,300\r\n", "ctel,100\r\n", "<error>", "CTEL\r\n"}) {
    SCOPED_TRACE(reply);
    GameWin = 700;
    PayoutBalance[0] = 123.0f;
    peer->sent.clear();
    peer->script = {reply};
    EXPECT_FALSE(TakeStake());
    EXPECT_EQ(peer->sent, Lines{"CUSE,50\r\n"});
    EXPECT_EQ(GameWin, 0);  // cleared before the stake is asked for
    EXPECT_EQ(GetBalance(), 123.0f);
    ExpectOnlyMeters({});
  }
}

TEST_F(Money, EveryStakeLowersTheBalanceByFifteen) {
  peer->rule = [](const std::string& line) -> std::string {
    return line.rfind("CUSE", 0) == 0 ? "CTEL,0\r\n" : "BTEL,0\r\n";
  };
  for (int game = 1; game <= 200; ++game) ASSERT_TRUE(TakeStake());
  EXPECT_EQ(GetBalance(), -3000.0f);
  EXPECT_EQ(GetGamesPlayed(), 200);
  EXPECT_EQ(Meters[34], 200);
}

TEST_F(Money, TheStakeDecidesTheLevelTheGameIsPlannedAt) {
  peer->rule = [](const std::string& line) -> std::string {
    return line.rfind("CUSE", 0) == 0 ? "CTEL,0\r\n" : "BTEL,0\r\n";
  };
  struct Case {
    float before;
    float after;
    int level;
  } cases[] = {{0.0f, -15.0f, 3}, {2015.0f, 2000.0f, 0}, {2014.0f, 1999.0f, 1}};
  for (const Case& c : cases) {
    PayoutBalance[0] = c.before;
    ASSERT_TRUE(TakeStake());
    EXPECT_EQ(GetBalance(), c.after);
    EXPECT_EQ(GetPayoutLevel(), c.level);
  }
  // At 2000.0 the plan makes no lowering draw and gives no helps.
  PayoutBalance[0] = 2015.0f;
  ASSERT_TRUE(TakeStake());
  SeedRandom(5);
  uint32_t r = RandomBelow(4);
  SeedRandom(5);
  ASSERT_TRUE(PlanGame(GetGamesPlayed()));
  EXPECT_EQ(PlanTryAgain, PlanRows[0][r]);
  EXPECT_EQ(TryAgainAllowance[PlanTryAgain] + PassAllowance[PlanPass], 0);
  EndGamePlan();
}

TEST_F(Money, WinsArePaidInPoundsToTheBankAndPenceToTheCredit) {
  peer->rule = [](const std::string& line) -> std::string {
    return line.rfind("BADD", 0) == 0 ? "BTEL,0\r\n" : "CTEL,0\r\n";
  };
  struct Case {
    int16_t amount;
    Lines lines;
  } cases[] = {
      {0, {}},
      {1, {"CADD,1\r\n"}},
      {50, {"CADD,50\r\n"}},
      {99, {"CADD,99\r\n"}},
      {100, {"BADD,100\r\n"}},
      {300, {"BADD,300\r\n"}},
      {2000, {"BADD,2000\r\n"}},
      {250, {"BADD,200\r\n", "CADD,50\r\n"}},
      {101, {"BADD,100\r\n", "CADD,1\r\n"}},
      {32767, {"BADD,32700\r\n", "CADD,67\r\n"}},
  };
  for (const Case& c : cases) {
    peer->sent.clear();
    PayWinnings(c.amount);
    EXPECT_EQ(peer->sent, c.lines) << "amount " << c.amount;
  }
  ExpectOnlyMeters({});  // booking is RecordWin's, after the game
  EXPECT_EQ(GetBalance(), 0.0f);
}

TEST_F(Money, PaymentsTheServiceDidNotAcceptAreLogged) {
  testing_support::TempDir dir;
  headless::SetLocalTime(2026, 3, 7, 9, 5, 3);
  ASSERT_EQ(CreateRuntimeFolders(), 0);
  ASSERT_EQ(OpenLog(), 0);
  // The bank refuses; the credit takes its part; a receive error counts as not accepted.
  peer->script = {"FAIL\r\n", "CTEL,50\r\n", "BTEL,100\r\n", "<error>", "CTEL,0\r\n"};
  PayWinnings(250);
  PayWinnings(100);
  PayWinnings(5);
  PayWinnings(300);  // a CTEL answer to BADD is refused
  CloseLog();
  EXPECT_EQ(peer->sent, (Lines{"BADD,200\r\n", "CADD,50\r\n", "BADD,100\r\n", "CADD,5\r\n", "BADD,300\r\n"}));
  std::string log = testing_support::ReadFile("~system/logs/Tapwise.txt");
  const std::string prefix = "07/03/2026 09:05:03 - Payment not accepted by the credit service: ";
  std::size_t header = log.find("Start of Log\n\n");
  ASSERT_NE(header, std::string::npos);
  EXPECT_EQ(log.substr(header + 14), prefix + "BADD,200\n" + prefix + "CADD,5\n" + prefix + "BADD,300\n");
}

TEST_F(Money, RecordWinBooksTheWinAtTheLevelBeforeIt) {
  // 1990 is level 1; the win of 100 lifts the balance to level 0, but the
  // money is counted at level 1.
  PayoutBalance[0] = 1990.0f;
  GameWin = 100;
  RecordWin();
  EXPECT_EQ(GetBalance(), 2090.0f);
  ExpectOnlyMeters({{27, 100}, {25, 100}, {33, 1}, {11, 1}});
  EXPECT_TRUE(peer->sent.empty());
  EXPECT_EQ(GameWin, 100);  // left for the next TakeStake to clear

  // No win: nothing at all.
  std::memset(Meters, 0, sizeof Meters);
  GameWin = 0;
  RecordWin();
  ExpectOnlyMeters({});
  EXPECT_EQ(GetBalance(), 2090.0f);
}

TEST_F(Money, PrizeMetersOfTheLadderAmounts) {
  struct Case {
    int32_t win;
    int prizeMeter;  // -1: none
  } cases[] = {
      {100, 11},  {200, 12},  {300, 13},  {400, 14},  {500, 15},  {600, 16},   {700, 17},  {800, 18},
      {900, 19},  {1000, 20}, {1200, 21}, {1600, 22}, {2000, 23}, {1400, -1},  {1800, -1}, {50, -1},
      {2100, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.win);
    std::memset(Meters, 0, sizeof Meters);
    PayoutBalance[0] = -5000.0f;  // level 6
    GameWin = c.win;
    RecordWin();
    if (c.prizeMeter >= 0)
      ExpectOnlyMeters({{32, c.win}, {25, c.win}, {33, 1}, {c.prizeMeter, 1}});
    else
      ExpectOnlyMeters({{32, c.win}, {25, c.win}, {33, 1}});
    EXPECT_EQ(GetBalance(), -5000.0f + float(c.win));
  }
}

TEST_F(Money, TheMetersSeeTheWinAsSixteenBits) {
  PayoutBalance[0] = 0.0f;  // level 3
  GameWin = 70000;          // 70000 - 65536 = 4464 in 16 bits
  RecordWin();
  ExpectOnlyMeters({{29, 4464}, {25, 4464}, {33, 1}});
  EXPECT_EQ(GetBalance(), 70000.0f);  // the balance takes the full value
}

std::string Text(int32_t pence) {
  char text[MoneyTextSize];
  std::memset(text, 'X', sizeof text);
  FormatMoney(text, pence);
  return text;
}

TEST_F(Money, MoneyText) {
  struct Case {
    int32_t pence;
    std::string text;
  } cases[] = {
      {0, "\xA3" "0.00"},       {5, "\xA3" "0.05"},        {99, "\xA3" "0.99"},
      {9999, "\xA3" "99.99"},   {10000, "\xA3" "100.00"},  {65535, "\xA3" "655.35"},
      {-5, "\xA3" "-0.05"},     {9999999, "\xA3" "99999.99"},  // 9 bytes and the terminator: just fits
      {10000000, "\xA3" "100000.0"},                               // cut at 9 bytes, never past the buffer
      {INT32_MIN, "\xA3" "-2147483"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.pence), c.text) << c.pence;

  // Pence over 100.0 in floating point always print as the exact pounds and pence.
  for (int32_t p = 0; p <= 65535; ++p) {
    std::string want = "\xA3" + std::to_string(p / 100) + "." + char('0' + p % 100 / 10) + char('0' + p % 10);
    ASSERT_EQ(Text(p), want) << p;
  }
}

TEST_F(Money, TheBoxesFetchTheirAmountOnce) {
  // Nothing is drawn until the fonts land; the traffic is already the finished one.
  peer->credit = 10000;
  DrawCreditBox();
  DrawBankBox();
  EXPECT_EQ(peer->sent, (Lines{"CGET\r\n", "BGET\r\n"}));
  EXPECT_EQ(Text(GetCredit()), "\xA3" "0.00");  // a credit of 10000 reads and shows as 0
}

}  // namespace
