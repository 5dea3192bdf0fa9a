// tapwise-sim as the operator runs it: the built program with its options,
// its report and its exit status; and its option parser and payout interval.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Sim.h"
#include "meters/Meters.h"
#include "support/TempDir.h"

namespace {

struct SimRun {
  int status = -1;
  std::string out;
};

SimRun RunSim(std::vector<std::string> args) {
  args.insert(args.begin(), TAPWISE_SIM);
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  SimRun run;
  char buf[65536];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) run.out.append(buf, std::size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  return run;
}

// The number after `"key": ` (the first one, or the first after `after`).
double Number(const std::string& json, const std::string& key, const std::string& after = "") {
  std::size_t from = after.empty() ? 0 : json.find(after);
  EXPECT_NE(from, std::string::npos) << after;
  const std::string k = "\"" + key + "\": ";
  const std::size_t at = json.find(k, from == std::string::npos ? 0 : from);
  EXPECT_NE(at, std::string::npos) << key;
  if (at == std::string::npos) return NAN;
  return std::strtod(json.c_str() + at + k.size(), nullptr);
}

std::vector<double> Numbers(const std::string& json, const std::string& key) {
  const std::string k = "\"" + key + "\": [";
  const std::size_t at = json.find(k);
  EXPECT_NE(at, std::string::npos) << key;
  std::vector<double> v;
  if (at == std::string::npos) return v;
  const char* p = json.c_str() + at + k.size();
  while (*p && *p != ']') {
    char* end = nullptr;
    v.push_back(std::strtod(p, &end));
    p = end;
    while (*p == ',' || *p == ' ') ++p;
  }
  return v;
}

// The level rows: `"level": L, "games": ...`.
double LevelGames(const std::string& json, int level) {
  return Number(json, "games", "\"level\": " + std::to_string(level) + ",");
}

TEST(TapwiseSim, SameSeedGivesTheSameReportByteForByte) {
  const std::vector<std::string> args = {"--games", "40", "--seed", "77", "--jobs", "2"};
  const SimRun a = RunSim(args), b = RunSim(args);
  ASSERT_EQ(a.status, 0) << a.out;
  EXPECT_EQ(a.out, b.out);
  std::vector<std::string> json = args;
  json.push_back("--json");
  const SimRun c = RunSim(json), d = RunSim(json);
  EXPECT_EQ(c.out, d.out);
  // The seed does drive the games: another one plays them differently.
  std::vector<std::string> other = json;
  other[3] = "78";
  EXPECT_NE(RunSim(other).out, c.out);
}

TEST(TapwiseSim, PlayerWhoAlwaysAnswersRightWinsTheTopRungOfEveryGame) {
  // Every ladder's top rung carries money, so every game pays it.
  const SimRun r = RunSim({"--games", "30", "--skill", "1,1,1,1,1", "--think", "2-5", "--json"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Number(r.out, "games"), 30);
  EXPECT_EQ(Number(r.out, "completed"), 30);
  EXPECT_EQ(Number(r.out, "wins", "\"completed\""), 30);
  EXPECT_EQ(Number(r.out, "top_rung_wins"), 30);
  for (double lost : Numbers(r.out, "lost_in_round")) EXPECT_EQ(lost, 0);
  EXPECT_EQ(Number(r.out, "wrong"), 0);
  EXPECT_EQ(Number(r.out, "timed_out"), 0);
  EXPECT_EQ(Number(r.out, "passes"), 0);
  EXPECT_GT(Number(r.out, "won"), 30 * 100 - 1);
  EXPECT_EQ(Number(r.out, "difference"), 0);
}

TEST(TapwiseSim, PlayerWhoNeverAnswersLosesEveryGameByTimeOutInRoundOne) {
  const SimRun r = RunSim({"--games", "12", "--think", "20-30", "--json"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<double> lost = Numbers(r.out, "lost_in_round");
  ASSERT_EQ(lost.size(), 7u);
  EXPECT_EQ(lost[0], 12);
  for (int i = 1; i < 7; ++i) EXPECT_EQ(lost[std::size_t(i)], 0);
  // Meter 8, questions timed out: one a game.
  EXPECT_EQ(Number(r.out, "timed_out", "\"meters\""), 12);
  EXPECT_EQ(Number(r.out, "right", "\"meters\""), 0);
  EXPECT_EQ(Number(r.out, "wrong", "\"meters\""), 0);
  EXPECT_EQ(Number(r.out, "won"), 0);
  EXPECT_EQ(Number(r.out, "staked"), 12 * 50);
}

TEST(TapwiseSim, SlowPlayersPlayEveryGameToTheEndAndPassTheMoneyCheck) {
  // Players whose touches come late in the 15 s, so that many questions time
  // out; above all the choice after a try again (half a fresh draw, from the
  // moment the player sees the answer struck out), which falls past the 15 s
  // even when every first look ends in time (10-14). A touch left scheduled
  // past the time-out reached the next menu's rules area, and the cabinet
  // stopped long before its day's games were played (after 90 and 12 games
  // with these seeds). 300 games make two switch-ons.
  for (const char* think : {"10-20", "10-14"}) {
    SCOPED_TRACE(think);
    const SimRun r = RunSim({"--games", "300", "--seed", "9", "--think", think, "--pass-rate", "0.3", "--json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\"errors\": []"), std::string::npos) << r.out;
    EXPECT_EQ(Number(r.out, "games"), 300);
    EXPECT_EQ(Number(r.out, "games", "\"meters\""), 300);
    EXPECT_EQ(Number(r.out, "staked"), 300 * 50);
    EXPECT_GT(Number(r.out, "timed_out", "\"meters\""), 100);
    double ended = Number(r.out, "completed");
    for (double lost : Numbers(r.out, "lost_in_round")) ended += lost;
    EXPECT_EQ(ended, 300);
    EXPECT_NE(r.out.find("\"ok\": true"), std::string::npos) << r.out;
    EXPECT_EQ(Number(r.out, "difference"), 0);
    EXPECT_EQ(Number(r.out, "bank_paid") + Number(r.out, "credit_paid"), Number(r.out, "won", "\"meters\""));
  }
}

TEST(TapwiseSim, TenThousandGamesOnTwoCabinetsPassTheMoneyCheck) {
  const SimRun r = RunSim({"--games", "10000", "--jobs", "2", "--seed", "11", "--json"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Number(r.out, "games"), 10000);
  EXPECT_EQ(Number(r.out, "cabinets"), 2);
  EXPECT_NE(r.out.find("\"ok\": true"), std::string::npos);
  EXPECT_EQ(Number(r.out, "difference"), 0);
  EXPECT_EQ(Number(r.out, "staked"), 10000 * 50);
  EXPECT_EQ(Number(r.out, "games", "\"meters\""), 10000);
  // The service paid what the meters booked.
  EXPECT_EQ(Number(r.out, "bank_paid") + Number(r.out, "credit_paid"), Number(r.out, "won", "\"meters\""));
  double levelGames = 0;
  for (int l = 0; l < 7; ++l) levelGames += LevelGames(r.out, l);
  EXPECT_EQ(levelGames, 10000);
  const std::vector<double> interval = Numbers(r.out, "payout_interval");
  ASSERT_EQ(interval.size(), 2u);
  EXPECT_LT(interval[0], Number(r.out, "payout_percent"));
  EXPECT_GT(interval[1], Number(r.out, "payout_percent"));
}

TEST(TapwiseSim, BalanceOf2015PlaysTheFirstGameAtLevelZero) {
  // The stake takes the balance to 2000.0, exactly level 0.
  const SimRun r = RunSim({"--games", "1", "--balance", "2015", "--json"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(LevelGames(r.out, 0), 1);
  EXPECT_EQ(Number(r.out, "start", "\"balance\""), 2015);
  const SimRun below = RunSim({"--games", "1", "--balance", "2014", "--json"});
  EXPECT_EQ(LevelGames(below.out, 1), 1);
}

TEST(TapwiseSim, StartsFromACopyOfAMeterFile) {
  testing_support::TempDir dir;
  MeterRecords records{};
  records.balance[0] = -350.0f;
  records.meters[0] = 1234;
  records.meters[25] = 5678;
  records.meters[37] = 99999;
  testing_support::WriteFile("corvane.rec", EncodeMeterFile(records, "05/06/07"));
  const SimRun r = RunSim({"--games", "20", "--meters", dir.path() + "/corvane.rec", "--json"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Number(r.out, "start", "\"balance\""), -350);
  // The check counts what the meters gained in the run, not what they held.
  EXPECT_EQ(Number(r.out, "games", "\"meters\""), 20);
  EXPECT_EQ(Number(r.out, "difference"), 0);
  EXPECT_LT(Number(r.out, "seconds_per_game"), 1000);
}

TEST(TapwiseSim, RefusedPaymentFailsTheMoneyCheckAndTheGameLogsIt) {
  // Every game of this player wins, so each sends one BADD; the service refuses the second.
  const SimRun r = RunSim({"--games", "3", "--skill", "1,1,1,1,1", "--think", "2-5", "--refuse-badd", "2", "--log",
                        "--json"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("\"ok\": false"), std::string::npos);
  EXPECT_EQ(Number(r.out, "payments_refused"), 1);
  const double refused = Number(r.out, "refused_pence");
  EXPECT_GT(refused, 0);
  EXPECT_EQ(Number(r.out, "wins_meter_difference"), -refused);
  EXPECT_EQ(Number(r.out, "wins_games_difference"), -refused);
  EXPECT_EQ(Number(r.out, "difference"), -refused);
  EXPECT_NE(r.out.find("Payment not accepted by the credit service: BADD," + std::to_string(int(refused))),
            std::string::npos)
      << r.out;

  const SimRun text = RunSim({"--games", "3", "--skill", "1,1,1,1,1", "--think", "2-5", "--refuse-badd", "2"});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("FAILED"), std::string::npos) << text.out;
}

TEST(TapwiseSim, UsageErrorsEndWithStatusTwo) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--games", "0"},
           {"--skill", "0.5,0.5,0.5,0.5"},
           {"--skill", "0.5,0.5,0.5,0.5,1.5"},
           {"--think", "8-2"},
           {"--think", "5"},
           {"--pass-rate", "2"},
           {"--jobs", "0"},
           {"--balance", "10", "--meters", "x"},
           {"--frobnicate"},
       }) {
    EXPECT_EQ(RunSim(args).status, 2) << args[0];
  }
}

TEST(TapwiseSimOptions, ParsesEveryOption) {
  std::vector<std::string> args = {"tapwise-sim", "--games", "500",      "--seed",      "18446744073709551615",
                                   "--skill",     "0.9,0.8,0.7,0.6,0.5",   "--think",     "1.5-12",
                                   "--pass-rate", "0.25",     "--balance",   "-250.5",
                                   "--jobs",      "4",        "--json",      "--progress"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  sim::Options o;
  std::string error;
  ASSERT_TRUE(sim::ParseOptions(int(argv.size()), argv.data(), o, error)) << error;
  EXPECT_EQ(o.games, 500);
  EXPECT_EQ(o.seed, 18446744073709551615ull);
  EXPECT_DOUBLE_EQ(o.skill[0], 0.9);
  EXPECT_DOUBLE_EQ(o.skill[4], 0.5);
  EXPECT_EQ(o.thinkMinMs, 1500);
  EXPECT_EQ(o.thinkMaxMs, 12000);
  EXPECT_DOUBLE_EQ(o.passRate, 0.25);
  EXPECT_TRUE(o.haveBalance);
  EXPECT_DOUBLE_EQ(o.balance, -250.5);
  EXPECT_EQ(o.jobs, 4);
  EXPECT_TRUE(o.json && o.progress);
}

TEST(TapwiseSimOptions, MoreCabinetsThanGamesAreCutToOneAGame) {
  std::vector<std::string> args = {"tapwise-sim", "--games", "3", "--jobs", "8"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  sim::Options o;
  std::string error;
  ASSERT_TRUE(sim::ParseOptions(int(argv.size()), argv.data(), o, error));
  EXPECT_EQ(o.jobs, 3);
  int64_t total = 0;
  for (int i = 0; i < o.jobs; ++i) {
    EXPECT_EQ(sim::CabinetGames(o, i), 1);
    total += sim::CabinetGames(o, i);
  }
  EXPECT_EQ(total, 3);
}

TEST(TapwiseSimReport, PayoutIntervalIsTheNormalApproximationOverGames) {
  // Four games of 50p: wins 0, 0, 100, 100 pence. Mean 50, sample variance
  // 3333.3, standard error 28.87 pence, 57.7 points of the 50p stake.
  sim::Tally t;
  t.games = 4;
  t.staked = 200;
  t.won = 200;
  t.wonSquares = 2 * 100.0 * 100.0;
  const sim::Percentage p = sim::PayoutPercentage(t);
  EXPECT_DOUBLE_EQ(p.value, 100.0);
  EXPECT_NEAR(p.high - p.value, 1.96 * 57.735, 0.05);
  EXPECT_NEAR(p.value - p.low, p.high - p.value, 1e-9);
  // Every game alike: no spread, no width.
  t.won = 400;
  t.wonSquares = 4 * 100.0 * 100.0;
  const sim::Percentage same = sim::PayoutPercentage(t);
  EXPECT_DOUBLE_EQ(same.low, 200.0);
  EXPECT_DOUBLE_EQ(same.high, 200.0);
  EXPECT_EQ(sim::PayoutPercentage(sim::Tally{}).value, 0.0);
}

}  // namespace
