// The command line of tapwise-sim.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Sim.h"

namespace sim {

// Turns argv into an Options, checking each value as it is read, and holds the help text.
// ParseOptions walks the arguments once and hands most numbers to ParseInt or ParseReal; when an
// option is repeated, the later one wins. Checks that involve two options wait until the walk is
// over, so their order on the command line does not matter. The defaults quoted in the text are
// typed by hand and have to follow those of Options in Sim.h.
const char* const Usage =
    "usage: tapwise-sim [--games N] [--seed S] [--skill P0,P1,P2,P3,P4] [--think MIN-MAX]\n"
    "                   [--pass-rate R] [--balance PENCE] [--meters FILE] [--questions DIR]\n"
    "                   [--jobs J] [--json] [--progress] [--log] [--refuse-badd N]\n"
    "\n"
    "  --games N        games to play in all (default 10000)\n"
    "  --seed S         the same seed gives the same report (default 1)\n"
    "  --skill P0,..,P4 chance of a right answer at question difficulty 0 to 4\n"
    "                   (default 0.85,0.75,0.60,0.45,0.30)\n"
    "  --think MIN-MAX  seconds to answer, drawn evenly (default 2-8); from 15 s the\n"
    "                   question times out\n"
    "  --pass-rate R    chance of passing a question the player would get wrong, when\n"
    "                   it holds a pass (default 0.8)\n"
    "  --balance PENCE  start from a new meter file with this payout balance\n"
    "  --meters FILE    start from a copy of this meter file (data/corvane.rec)\n"
    "  --questions DIR  question bank sources (*.txt) or a built bank (DIR/Questions/);\n"
    "                   default: the project's data/questions\n"
    "  --jobs J         J cabinets side by side, one process each; the games are shared out\n"
    "  --json           the report as one JSON object\n"
    "  --progress       games played so far, on stderr\n"
    "  --log            keep each cabinet's log and report its lines (slower)\n"
    "  --refuse-badd N  the first cabinet's credit service refuses its N-th BADD (tests\n"
    "                   the money check)\n";

namespace {

// Succeeds only when the whole text is a decimal number from lo to hi: "12x" stops at the x and
// fails, and a number too big for long long sets errno. A null text, which is what a missing value
// gives, fails too, so callers need no check of their own. On failure `out` keeps its old value.
bool ParseInt(const char* text, int64_t lo, int64_t hi, int64_t& out) {
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 10);
  if (errno || *end || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool ParseReal(const char* text, double& out) {
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(text, &end);
  // strtod also reads "inf" and "nan". A NaN would slip through callers' tests such as r < 0 || r
  // > 1, because every comparison with it is false.
  if (errno || *end || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

// False with a message is a usage error; false with an empty one means help was asked for. Values
// read before a failure stay in `o`.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves i on to the next argument, so call it at most once per option. It takes that argument
    // whatever it looks like, which lets --balance -500 work.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) return nullptr;
      return argv[++i];
    };
    auto bad = [&](const char* what) {
      error = arg + ": " + what;
      return false;
    };
    int64_t n = 0;
    double r = 0;
    if (arg == "--games") {
      if (!ParseInt(value(), 1, int64_t(1) << 40, n)) return bad("a number of games, 1 or more");
      o.games = n;
    } else if (arg == "--seed") {
      const char* v = value();
      if (!v || !*v) return bad("a seed, 0 to 2^64 - 1");
      errno = 0;
      char* end = nullptr;
      // Seeds go beyond the int64_t range of ParseInt. strtoull also accepts "-1" and wraps it to
      // 2^64 - 1, hence the test for a minus sign.
      unsigned long long s = std::strtoull(v, &end, 10);
      if (errno || *end || *v == '-') return bad("a seed, 0 to 2^64 - 1");
      o.seed = s;
    } else if (arg == "--skill") {
      const char* v = value();
      if (!v) return bad("five chances 0 to 1, separated by commas");
      std::string list = v;
      int count = 0;
      std::size_t at = 0;
      while (count < 5) {
        std::size_t comma = list.find(',', at);
        std::string item = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (!ParseReal(item.c_str(), r) || r < 0 || r > 1) return bad("five chances 0 to 1, separated by commas");
        o.skill[count++] = r;
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
      if (count != 5 || list.find(',', at) != std::string::npos)
        return bad("five chances 0 to 1, separated by commas");
    } else if (arg == "--think") {
      const char* v = value();
      std::string t = v ? v : "";
      std::size_t dash = t.find('-');
      double lo = 0, hi = 0;
      // Split at the first dash: "2-8" gives 2 and 8, while "-1-5" leaves MIN empty and is
      // refused.
      if (dash == std::string::npos || !ParseReal(t.substr(0, dash).c_str(), lo) ||
          !ParseReal(t.substr(dash + 1).c_str(), hi) || lo < 0 || hi < lo || hi > 3600)
        return bad("MIN-MAX seconds, 0 <= MIN <= MAX <= 3600");
      // 2.5 s becomes 2500 ms. The limit of 3600 s is 3600000 ms, well inside int32_t.
      o.thinkMinMs = int32_t(std::lround(lo * 1000));
      o.thinkMaxMs = int32_t(std::lround(hi * 1000));
    } else if (arg == "--pass-rate") {
      if (!ParseReal(value(), r) || r < 0 || r > 1) return bad("a chance 0 to 1");
      o.passRate = r;
    } else if (arg == "--balance") {
      if (!ParseReal(value(), r) || std::fabs(r) > 1e7) return bad("pence, -10000000 to 10000000");
      // 0 is a balance one may ask for, so a flag tells it from no --balance at all.
      o.haveBalance = true;
      o.balance = r;
    } else if (arg == "--meters") {
      const char* v = value();
      if (!v || !*v) return bad("a meter file");
      o.metersFile = v;
    } else if (arg == "--questions") {
      const char* v = value();
      if (!v || !*v) return bad("a folder");
      o.questionsDir = v;
    } else if (arg == "--jobs") {
      if (!ParseInt(value(), 1, 256, n)) return bad("1 to 256 cabinets");
      o.jobs = int(n);
    } else if (arg == "--json") {
      o.json = true;
    } else if (arg == "--progress") {
      o.progress = true;
    } else if (arg == "--log") {
      o.keepLog = true;
    } else if (arg == "--refuse-badd") {
      if (!ParseInt(value(), 1, int64_t(1) << 40, n)) return bad("a count, 1 or more");
      o.refuseBadd = n;
    } else if (arg == "--help" || arg == "-h") {
      error.clear();
      return false;
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  if (o.haveBalance && !o.metersFile.empty()) {
    error = "--balance and --meters: one start at a time";
    return false;
  }
  // With --games 3 --jobs 8 only 3 cabinets run, as the others would have no game to play. The
  // cast fits, because games is the smaller number here.
  if (o.jobs > o.games) o.jobs = int(o.games);
  return true;
}

}  // namespace sim
