// The report of a run, as text for the operator or as one JSON object.
// Every number is printed with a fixed format, so the same figures give the
// same bytes.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "Sim.h"
#include "credit/Money.h"

namespace sim {
namespace {

// Adds up the cabinets' figures, checks the money and prints the result. Summarise comes first: it
// makes one total of the cabinets' tallies and works out the three money differences, and
// TextReport or JsonReport then reads that Summary without changing it. Both take the payout
// interval from PayoutPercentage and build one string piece by piece with the small formatting
// helpers. A cabinet's error does not stop the report: its figures still count, and the error is
// printed with them.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// vsnprintf cuts a result at 511 bytes, so a new line of the report has to fit in that. The
// declaration above carries the printf attribute, which lets the compiler check the arguments
// against the format.
std::string Format(const char* format, ...) {
  char buf[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

// The sign is taken off first because / and % would each carry it: -250 gives "-£2.50". The pound
// sign is two bytes of UTF-8, and a width such as %14s counts bytes.
std::string Pounds(int64_t pence) {
  const char* sign = pence < 0 ? "-" : "";
  const int64_t p = pence < 0 ? -pence : pence;
  return Format("%s\xC2\xA3%lld.%02lld", sign, (long long)(p / 100), (long long)(p % 100));
}

// In percent: 25 of 200 gives 12.5. A whole of 0, as when no game was won, gives 0 and avoids the
// division.
double Share(int64_t part, int64_t whole) { return whole > 0 ? 100.0 * double(part) / double(whole) : 0.0; }

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  // unsigned char matters here: as a signed char 0xA3 would be negative, pass for a control
  // character and print as ffffffa3.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      out += Format("\\u%04x", c);
    } else if (c >= 0x80) {
      // The game's single-byte text (the pound sign is 0xA3): as Latin-1.
      out += Format("\\u%04x", c);
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// Infinity and NaN, which JSON cannot hold, become null. A value that rounds to zero loses its
// minus sign: -0.004 at 2 decimals would print as "-0.00" and comes out as "0.00".
std::string Real(double v, int decimals) {
  if (!std::isfinite(v)) return "null";
  std::string s = Format("%.*f", decimals, v);
  if (s == "-0" || s.find_first_not_of("-0.") == std::string::npos) s = Format("%.*f", decimals, 0.0);
  return s;
}

std::string SkillText(const Options& o) {
  std::string s;
  for (int i = 0; i < 5; ++i) s += (i ? "," : "") + Real(o.skill[i], 2);
  return s;
}

// ParseOptions refuses a meter file together with a balance, so the order of these tests hides
// nothing.
std::string StartText(const Options& o) {
  if (!o.metersFile.empty()) return "a copy of " + o.metersFile;
  if (o.haveBalance) return "a new meter file with a payout balance of " + Real(o.balance, 2);
  return "a new meter file";
}

}  // namespace

// Without a game or a stake all three figures stay 0. Nothing clips the interval, so its low end
// can be negative.
Percentage PayoutPercentage(const Tally& t) {
  Percentage p;
  if (t.games == 0 || t.staked == 0) return p;
  const double n = double(t.games);
  const double stake = double(t.staked) / n;
  p.value = 100.0 * double(t.won) / double(t.staked);
  // One game has no spread to measure and n - 1 below would be 0, so the interval shrinks to the
  // value itself.
  if (t.games < 2) {
    p.low = p.high = p.value;
    return p;
  }
  const double mean = double(t.won) / n;
  // Sample variance from the running sums, so no list of wins is needed. Four games at 50 pence
  // that win 0, 0, 0 and 100 have a mean of 25 and squares of 10000: (10000 - 4 x 625) / 3 = 2500.
  double variance = (t.wonSquares - n * mean * mean) / (n - 1);
  // Rounding can leave a tiny negative when the wins are all alike, and sqrt would turn it into
  // NaN.
  if (variance < 0) variance = 0;
  // 1.96 standard errors of the mean win, as a percentage of the mean stake. In the same example
  // the error is sqrt(2500 / 4) = 25 pence, so the payout is 50 % plus or minus 98.
  const double halfWidth = 1.959963984540054 * std::sqrt(variance / n) / stake * 100.0;
  p.low = p.value - halfWidth;
  p.high = p.value + halfWidth;
  return p;
}

Summary Summarise(std::vector<CabinetResult> cabinets) {
  Summary s;
  // From here on the list is in s.cabinets; the parameter no longer holds it.
  s.cabinets = std::move(cabinets);
  s.cabinetsOk = true;
  double endSum = 0;
  for (std::size_t i = 0; i < s.cabinets.size(); ++i) {
    AddTally(s.total, s.cabinets[i].tally, i == 0);
    // Summed apart because the total's balanceEnd is replaced after the loop. Each cabinet weighs
    // the same however many games it played: ends of 100 and 300 give 200.
    endSum += s.cabinets[i].tally.balanceEnd;
    if (!s.cabinets[i].error.empty()) s.cabinetsOk = false;
  }
  // Side by side, each cabinet ends on its own balance: the run's end is their mean.
  if (!s.cabinets.empty()) s.total.balanceEnd = endSum / double(s.cabinets.size());
  const Tally& t = s.total;
  const int64_t paid = t.ledger.bankPaid + t.ledger.creditPaid;
  // With 100 games on the meter at 50 pence, 5000 is expected; stakes of 4950 would give -50.
  s.stakesDifference = t.ledger.stakes - t.meterGames * GameStake;
  s.winsMeterDifference = paid - t.meterWon;
  // The payments are held against the meter and against the wins added up game by game, so a
  // disagreement between those two shows as well.
  s.winsGamesDifference = paid - t.won;
  // Each difference has to be 0 by itself, since a sum could hide a -200 behind a +200.
  s.moneyOk = s.stakesDifference == 0 && s.winsMeterDifference == 0 && s.winsGamesDifference == 0;
  return s;
}

std::string TextReport(const Options& o, const Summary& s) {
  const Tally& t = s.total;
  const Percentage pct = PayoutPercentage(t);
  std::string r;
  r += Format("tapwise-sim: %lld games on %zu cabinet%s, seed %llu\n", (long long)t.games, s.cabinets.size(),
              s.cabinets.size() == 1 ? "" : "s", (unsigned long long)o.seed);
  r += "player: right at difficulty 0-4 " + SkillText(o) + "; answers in " + Real(o.thinkMinMs / 1000.0, 1) + "-" +
       Real(o.thinkMaxMs / 1000.0, 1) + " s; passes " + Real(o.passRate * 100, 0) + " % of the questions it would miss\n";
  // Joined with + and not through Format, so a long meter file path is not cut.
  r += "cabinet: starts from " + StartText(o) + "\n\n";

  r += "Money\n";
  r += Format("  staked              %14s\n", Pounds(t.staked).c_str());
  r += Format("  won                 %14s\n", Pounds(t.won).c_str());
  r += "  payout              " + Real(pct.value, 2) + " %  (95 % interval " + Real(pct.low, 2) + " to " +
       Real(pct.high, 2) + " %)\n\n";

  r += "Payout levels         games  share     wins  share            won  share\n";
  // The three shares have different wholes: all games, all wins and all the money won.
  for (int i = 0; i < Levels; ++i) {
    const LevelFigures& l = t.levels[i];
    r += Format("  level %d        %12lld %5.1f%% %8lld %5.1f%% %14s %5.1f%%\n", i, (long long)l.games,
                Share(l.games, t.games), (long long)l.wins, Share(l.wins, t.wins), Pounds(l.won).c_str(),
                Share(l.won, t.won));
  }
  r += "\nHow far games get     games  share\n";
  for (int i = 0; i < Rounds; ++i)
    r += Format("  lost in round %d %11lld %5.1f%%\n", i + 1, (long long)t.lostInRound[i],
                Share(t.lostInRound[i], t.games));
  r += Format("  completed round 7 %10lld %5.1f%%\n", (long long)t.completed, Share(t.completed, t.games));
  r += Format("  ended with a win %11lld %5.1f%%   (%lld at the top rung of their ladder)\n", (long long)t.wins,
              Share(t.wins, t.games), (long long)t.topRungWins);
  r += "\nPrizes               games\n";
  // Slot i counts wins of i pounds, so i * 100 is the prize in pence: slot 5 prints as £5.00.
  // Prizes nobody won are left out.
  for (int i = 1; i < PrizeSlots; ++i)
    if (t.prizes[i]) r += Format("  %-10s %14lld\n", Pounds(i * 100).c_str(), (long long)t.prizes[i]);
  if (t.otherPrizes) r += Format("  other      %14lld\n", (long long)t.otherPrizes);

  // Dividing by 1 when there are no games keeps the averages below at 0, not NaN.
  const double n = t.games ? double(t.games) : 1.0;
  r += "\nHelps used\n";
  r += Format("  passes              %10lld  (%.3f a game)\n", (long long)t.passes, double(t.passes) / n);
  r += Format("  tries again         %10lld  (%.3f a game)\n", (long long)t.triesAgain, double(t.triesAgain) / n);
  r += Format("  free tries again    %10lld  (on the first question)\n", (long long)t.freeTriesAgain);
  r += "\nQuestions (meters 9, 10, 8)\n";
  r += Format("  right %lld, wrong %lld, timed out %lld\n", (long long)t.right, (long long)t.wrong,
              (long long)t.timedOut);
  r += Format("\nMean game length      %.1f s of play (meter 37)\n", double(t.playSeconds) / n);
  r += "\nPayout balance        start " + Real(t.balanceStart, 2) + ", end " + Real(t.balanceEnd, 2) +
       (s.cabinets.size() > 1 ? " (mean of the cabinets)" : "") + ", lowest " + Real(t.balanceLowest, 2) +
       ", highest " + Real(t.balanceHighest, 2) + "\n";
  // The mean can hide one cabinet that drifted far from the rest, so each is listed. The index
  // counts from 0, the report from 1.
  if (s.cabinets.size() > 1)
    for (const CabinetResult& c : s.cabinets)
      r += Format("  cabinet %d: %lld games, end %s, lowest %s, highest %s\n", c.index + 1, (long long)c.tally.games,
                  Real(c.tally.balanceEnd, 2).c_str(), Real(c.tally.balanceLowest, 2).c_str(),
                  Real(c.tally.balanceHighest, 2).c_str());

  const Ledger& l = t.ledger;
  // The same sum as in Summarise, which worked out the differences printed below. Change both
  // together, or the columns no longer subtract to the difference shown.
  const int64_t paid = l.bankPaid + l.creditPaid;
  r += "\nMoney check (pence)\n";
  r += Format("  stakes taken by the service %12lld   meter 0 x %dp %12lld   difference %lld\n", (long long)l.stakes,
              int(GameStake), (long long)(t.meterGames * GameStake), (long long)s.stakesDifference);
  r += Format("  wins paid to credit and bank %11lld   meter 25 %15lld   difference %lld\n", (long long)paid,
              (long long)t.meterWon, (long long)s.winsMeterDifference);
  r += Format("  wins paid to credit and bank %11lld   the games' wins %8lld   difference %lld\n", (long long)paid,
              (long long)t.won, (long long)s.winsGamesDifference);
  r += Format("  service: coins in %lld, paid to bank %lld, to credit %lld, collected %lld, refused %lld stake%s and "
              "%lld payment%s (%lld)\n",
              (long long)l.coins, (long long)l.bankPaid, (long long)l.creditPaid, (long long)l.collected,
              (long long)l.stakesRefused, l.stakesRefused == 1 ? "" : "s", (long long)l.paymentsRefused,
              l.paymentsRefused == 1 ? "" : "s", (long long)l.refusedPence);
  // Speaks for the money only: a cabinet's error is printed further down even when this says OK.
  r += s.moneyOk ? "  OK: no penny lost or made up\n" : "  FAILED: the service's books and the game's do not agree\n";

  if (o.keepLog) {
    r += "\nCabinet logs (countdown lines left out)\n";
    // Lets an empty log be told from a report made without --log, which has no such section.
    bool any = false;
    for (const CabinetResult& c : s.cabinets)
      for (const std::string& line : c.logLines) {
        // The log line goes in as an argument, so a % in it is not read as part of the format.
        r += Format("  cabinet %d: %s\n", c.index + 1, line.c_str());
        any = true;
      }
    if (!any) r += "  nothing\n";
  }
  for (const CabinetResult& c : s.cabinets)
    if (!c.error.empty()) r += Format("\nERROR: cabinet %d: %s\n", c.index + 1, c.error.c_str());
  // An hour is 3.6e6 ms: 5400000 ms print as 1.5.
  r += Format("\n%.1f hours of cabinet time in %lld switch-ons\n", double(t.virtualMs) / 3.6e6, (long long)t.days);
  return r;
}

// The JSON is put together by hand, so each list has to see to its own commas and any free text
// has to go through JsonString. The "log" and "errors" lists are written even when empty, so a
// reader finds the same top-level keys on every run.
std::string JsonReport(const Options& o, const Summary& s) {
  const Tally& t = s.total;
  const Percentage pct = PayoutPercentage(t);
  const Ledger& l = t.ledger;
  std::string r = "{\n";
  r += Format("  \"games\": %lld,\n  \"cabinets\": %zu,\n  \"seed\": %llu,\n", (long long)t.games, s.cabinets.size(),
              (unsigned long long)o.seed);
  r += Format("  \"staked\": %lld,\n  \"won\": %lld,\n", (long long)t.staked, (long long)t.won);
  r += "  \"payout_percent\": " + Real(pct.value, 4) + ",\n";
  r += "  \"payout_interval\": [" + Real(pct.low, 4) + ", " + Real(pct.high, 4) + "],\n";
  r += "  \"levels\": [\n";
  for (int i = 0; i < Levels; ++i) {
    const LevelFigures& lv = t.levels[i];
    // The strings made by Real live until the end of the whole statement, which keeps their
    // c_str() valid during the call. The last level gets no comma.
    r += Format("    {\"level\": %d, \"games\": %lld, \"wins\": %lld, \"won\": %lld, \"share_games\": %s, "
                "\"share_wins\": %s, \"share_won\": %s}%s\n",
                i, (long long)lv.games, (long long)lv.wins, (long long)lv.won, Real(Share(lv.games, t.games), 4).c_str(),
                Real(Share(lv.wins, t.wins), 4).c_str(), Real(Share(lv.won, t.won), 4).c_str(), i + 1 < Levels ? "," : "");
  }
  r += "  ],\n  \"lost_in_round\": [";
  for (int i = 0; i < Rounds; ++i) r += Format("%s%lld", i ? ", " : "", (long long)t.lostInRound[i]);
  r += Format("],\n  \"completed\": %lld,\n  \"wins\": %lld,\n  \"top_rung_wins\": %lld,\n", (long long)t.completed,
              (long long)t.wins, (long long)t.topRungWins);
  r += "  \"prizes\": {";
  // Empty slots are skipped, so the index cannot tell whether a comma is due; this flag can, and
  // it serves "other" too.
  bool first = true;
  for (int i = 1; i < PrizeSlots; ++i)
    if (t.prizes[i]) {
      // Keyed by the prize in pence: slot 5 becomes "500".
      r += Format("%s\"%d\": %lld", first ? "" : ", ", i * 100, (long long)t.prizes[i]);
      first = false;
    }
  if (t.otherPrizes) r += Format("%s\"other\": %lld", first ? "" : ", ", (long long)t.otherPrizes);
  r += "},\n";
  r += Format("  \"helps\": {\"passes\": %lld, \"tries_again\": %lld, \"free_tries_again\": %lld},\n",
              (long long)t.passes, (long long)t.triesAgain, (long long)t.freeTriesAgain);
  r += Format("  \"questions\": {\"right\": %lld, \"wrong\": %lld, \"timed_out\": %lld},\n", (long long)t.right,
              (long long)t.wrong, (long long)t.timedOut);
  r += "  \"seconds_per_game\": " + Real(t.games ? double(t.playSeconds) / double(t.games) : 0.0, 3) + ",\n";
  r += "  \"balance\": {\"start\": " + Real(t.balanceStart, 2) + ", \"end\": " + Real(t.balanceEnd, 2) +
       ", \"lowest\": " + Real(t.balanceLowest, 2) + ", \"highest\": " + Real(t.balanceHighest, 2) + "},\n";
  r += Format("  \"ledger\": {\"coins\": %lld, \"stakes\": %lld, \"stakes_refused\": %lld, \"bank_paid\": %lld, "
              "\"credit_paid\": %lld, \"payments_refused\": %lld, \"refused_pence\": %lld, \"collected\": %lld},\n",
              (long long)l.coins, (long long)l.stakes, (long long)l.stakesRefused, (long long)l.bankPaid,
              (long long)l.creditPaid, (long long)l.paymentsRefused, (long long)l.refusedPence, (long long)l.collected);
  r += Format("  \"meters\": {\"games\": %lld, \"won\": %lld, \"right\": %lld, \"wrong\": %lld, \"timed_out\": %lld, "
              "\"play_seconds\": %lld},\n",
              (long long)t.meterGames, (long long)t.meterWon, (long long)t.right, (long long)t.wrong,
              (long long)t.timedOut, (long long)t.playSeconds);
  // The one to look at first: the largest, with its sign (negative: the service paid or took less).
  int64_t difference = 0;
  // Compared by size with the sign kept: 0, -200 and 150 give -200. On a tie the earlier one
  // stays, and the result is 0 only when all three are.
  for (int64_t d : {s.stakesDifference, s.winsMeterDifference, s.winsGamesDifference})
    if (std::llabs(d) > std::llabs(difference)) difference = d;
  r += Format("  \"money_check\": {\"stakes_difference\": %lld, \"wins_meter_difference\": %lld, "
              "\"wins_games_difference\": %lld, \"difference\": %lld, \"ok\": %s},\n",
              (long long)s.stakesDifference, (long long)s.winsMeterDifference, (long long)s.winsGamesDifference,
              (long long)difference, s.moneyOk ? "true" : "false");
  r += "  \"log\": [";
  first = true;
  for (const CabinetResult& c : s.cabinets)
    for (const std::string& line : c.logLines) {
      // The lines of all cabinets go into one list, in cabinet order and without the cabinet
      // number that the text report puts before each.
      r += (first ? "" : ", ") + JsonString(line);
      first = false;
    }
  r += "],\n  \"errors\": [";
  first = true;
  for (const CabinetResult& c : s.cabinets)
    if (!c.error.empty()) {
      // The cabinet's number is part of the message, counted from 1 as in the text report.
      r += (first ? "" : ", ") + JsonString("cabinet " + std::to_string(c.index + 1) + ": " + c.error);
      first = false;
    }
  r += Format("],\n  \"cabinet_hours\": %s,\n  \"switch_ons\": %lld\n}\n", Real(double(t.virtualMs) / 3.6e6, 1).c_str(),
              (long long)t.days);
  return r;
}

}  // namespace sim
