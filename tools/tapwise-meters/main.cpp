// tapwise-meters: the operator's reader of the cabinet's meter records file.
// It reads the file exactly as the game's start-up does (the same code, from
// src/meters) and never changes or deletes it. Exit codes: 0 shown, 1 the file
// is missing or unreadable, 2 bad command line.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "meters/Meters.h"
#include "meters/Payout.h"
#include "platform/Files.h"

namespace {

// Printed alone on standard error after a bad command line, and on standard output ahead of Help
// for --help.
const char* const Usage = "usage: tapwise-meters [--json] [FILE]\n";

const char* const Help =
    "\n"
    "Shows the cabinet's meter records file (default: data/corvane.rec in the\n"
    "working folder, found as the game finds it): every meter with its meaning,\n"
    "both payout balance slots, the payout level the balance gives, the date in\n"
    "the trailer, the file's size, and the audit figures: games played, money\n"
    "staked and won, the payout percentage against the target of 30 per cent,\n"
    "and games and money won per payout level.\n"
    "\n"
    "A file the game would read only in part (shorter than 168 bytes) or discard\n"
    "(10 bytes or less) is shown as the game would read it, with a note.\n"
    "--json prints one JSON object on standard output; notes go to standard error.\n"
    "Amounts in --json are whole pence.\n";

// The meters count games and hold no stake total, so both printers derive the money staked from
// this price: 7 games give 350 pence.
constexpr int32_t StakePence = 50;     // the price of every game
// Only printed beside the results for comparison; no figure here is calculated from it.
constexpr double TargetPercent = 30.0; // the share of the stakes the regulation steers towards

// The index is the meter number, and PrintText prints entry i beside meter i, so the order has to
// match the record. The printers also rely on fixed positions: 0 for games, 1 to 7 for games per
// level, 25 for money won and 26 to 32 for money won per level.
const char* const MeterMeanings[MeterCount] = {
    "games started (stakes taken)",
    "games started at payout level 0",
    "games started at payout level 1",
    "games started at payout level 2",
    "games started at payout level 3",
    "games started at payout level 4",
    "games started at payout level 5",
    "games started at payout level 6",
    "questions that timed out",
    "questions answered correctly",
    "questions answered wrongly",
    "wins of 100 pence",
    "wins of 200 pence",
    "wins of 300 pence",
    "wins of 400 pence",
    "wins of 500 pence",
    "wins of 600 pence",
    "wins of 700 pence",
    "wins of 800 pence",
    "wins of 900 pence",
    "wins of 1000 pence",
    "wins of 1200 pence",
    "wins of 1600 pence",
    "wins of 2000 pence",
    "bonus games that ended without a win",
    "money won, pence",
    "money won at payout level 0, pence",
    "money won at payout level 1, pence",
    "money won at payout level 2, pence",
    "money won at payout level 3, pence",
    "money won at payout level 4, pence",
    "money won at payout level 5, pence",
    "money won at payout level 6, pence",
    "games that ended with a win",
    "games started with a bank below 500 pence",
    "games started with a bank of 500 to 999 pence",
    "games started with a bank of 1000 pence or more (or unreadable)",
    "seconds spent in games",
    "unused",
    "unused",
};

// Everything the output needs from one read of the file. main fills it once, and Notes, PrintText
// and PrintJson only read it, so both output forms describe the same bytes.
struct Shown {
  std::string path;
  std::size_t size = 0;
  MeterFileKind kind = MeterFileKind::Whole;
  std::size_t items = 0;
  MeterRecords records{};
  bool hasDate = false;
  // One byte longer than the date, leaving room for a terminating zero because it is printed as a
  // C string. It is printed only when hasDate is set.
  char date[TrailerDateBytes + 1] = {};
  std::string trailer;  // whatever follows the record block
};

// Appends the whole file to bytes in chunks. On false, error holds the system's message, and after
// a read error bytes may already hold the part read so far.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  uint8_t chunk[4096];
  for (;;) {
    std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
    bytes.insert(bytes.end(), chunk, chunk + n);
    // A short count means either end of file or an error, which ferror tells apart below. A file
    // of exactly 4096 bytes takes a second pass that reads 0 bytes and ends the loop.
    if (n < sizeof chunk) break;
  }
  bool failed = std::ferror(f);
  // Kept before fclose, which may overwrite errno.
  int savedErrno = errno;
  std::fclose(f);
  if (failed) {
    error = std::strerror(savedErrno);
    return false;
  }
  return true;
}

// Pence as pounds and pence, "-12.34".
std::string Pounds(int64_t pence) {
  char text[32];
  // The sign is split off first because division truncates towards zero: -50 / 100 is 0, which
  // would lose the minus, and -1234 % 100 is -34. With the sign apart, -1234 becomes "-12.34".
  int64_t a = pence < 0 ? -pence : pence;
  std::snprintf(text, sizeof text, "%s%lld.%02lld", pence < 0 ? "-" : "", (long long)(a / 100), (long long)(a % 100));
  return text;
}

// Gives false and leaves out untouched when nothing was staked, which avoids dividing by zero;
// callers then show a dash or null. 150 pence won on 500 staked gives 30.
bool Percent(int64_t won, int64_t staked, double& out) {
  if (staked <= 0) return false;
  out = 100.0 * double(won) / double(staked);
  return true;
}

// JSON has no form for NaN or infinity, so those become null. Nine significant digits are enough
// to identify any 32-bit float, which keeps the balance slots exact.
std::string JsonNumber(double v) {
  if (!std::isfinite(v)) return "null";
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  // Unsigned matters: with a signed char, bytes from 0x80 up would be negative and would be
  // printed as long sign-extended values.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);  // bytes above ASCII as Latin-1
      out += esc;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// Notes for a file the game would read only in part, or not at all.
std::vector<std::string> Notes(const Shown& s) {
  std::vector<std::string> notes;
  char text[256];
  if (s.kind == MeterFileKind::Discarded) {
    std::snprintf(text, sizeof text,
                  "the file has %zu bytes (10 or less): the game discards it at start-up, deletes it and starts "
                  "every record from 0",
                  s.size);
    notes.push_back(text);
  } else if (s.kind == MeterFileKind::Partial) {
    std::snprintf(text, sizeof text,
                  "the file has %zu bytes, less than the %zu-byte record block: the game reads the %zu items wholly "
                  "present and takes the rest as 0",
                  s.size, MeterBlockBytes, s.items);
    notes.push_back(text);
  }
  // Limited to whole files, since a shorter one ends before any trailer and already has its size
  // note.
  if (s.kind == MeterFileKind::Whole && !s.hasDate)
    notes.push_back("the trailer holds no date: the game's next save dates the file that day");
  for (float b : s.records.balance)
    if (!std::isfinite(b)) {
      notes.push_back("a balance slot is not a finite number");
      // One note covers both slots.
      break;
    }
  return notes;
}

// Notes go into the text itself here, whereas PrintJson sends them to standard error to keep its
// output parseable.
void PrintText(const Shown& s) {
  const int32_t* m = s.records.meters;
  const float balance = s.records.balance[0];
  std::printf("Meter records file %s\n", s.path.c_str());
  std::printf("  size            %zu bytes\n", s.size);
  std::printf("  written         %s\n", s.hasDate ? s.date : "(no date)");
  for (const std::string& note : Notes(s)) std::printf("  note: %s\n", note.c_str());
  std::printf("\n");
  std::printf("Payout balance    %.2f pence (slot 1: %.2f)\n", double(balance), double(s.records.balance[1]));
  // The level comes from slot 0 alone; slot 1 is only displayed.
  std::printf("Payout level      %d (0 least generous, 6 most)\n", int(PayoutLevelFor(balance)));
  std::printf("\n");

  // Widened before multiplying, because 50 million games at 50 pence is 2,500,000,000, more than
  // 32 bits signed can hold.
  int64_t games = m[0], staked = int64_t(m[0]) * StakePence, won = m[25];
  // Set only when Percent returns true, so each use stays behind that result.
  double pct;
  std::printf("Audit\n");
  std::printf("  games played    %lld\n", (long long)games);
  std::printf("  money staked    \xC2\xA3%s (%lld x 50p)\n", Pounds(staked).c_str(), (long long)games);
  std::printf("  money won       \xC2\xA3%s\n", Pounds(won).c_str());
  if (Percent(won, staked, pct))
    std::printf("  payout          %.1f%% (target %.1f%%)\n", pct, TargetPercent);
  else
    std::printf("  payout          - (no stakes; target %.1f%%)\n", TargetPercent);
  std::printf("\n");
  std::printf("  level     games  staked (\xC2\xA3)   won (\xC2\xA3)   payout  (target %.1f%%)\n", TargetPercent);
  for (int level = 0; level < PayoutLevels; ++level) {
    // Level 2, for example, takes its games from meter 3 and its winnings from meter 28.
    int64_t g = m[1 + level], st = g * StakePence, w = m[26 + level];
    char p[16] = "-";
    if (Percent(w, st, pct)) std::snprintf(p, sizeof p, "%.1f%%", pct);
    std::printf("  %5d %9lld %11s %11s %8s\n", level, (long long)g, Pounds(st).c_str(), Pounds(w).c_str(), p);
  }
  std::printf("\n");
  std::printf("Meters\n");
  for (int i = 0; i < MeterCount; ++i) std::printf("  %2d %12d  %s\n", i, int(m[i]), MeterMeanings[i]);
}

// Shows the same figures as PrintText, but with money left in whole pence and null where a value
// does not exist. The object is written by hand, so a new field needs its own comma.
void PrintJson(const Shown& s) {
  const int32_t* m = s.records.meters;
  const float balance = s.records.balance[0];
  const char* kind = s.kind == MeterFileKind::Discarded ? "discarded" : s.kind == MeterFileKind::Partial ? "partial" : "whole";
  int64_t staked = int64_t(m[0]) * StakePence, won = m[25];
  double pct;

  std::printf("{\n");
  std::printf("  \"file\": %s,\n", JsonString(s.path).c_str());
  std::printf("  \"size\": %zu,\n", s.size);
  std::printf("  \"read_as\": \"%s\",\n", kind);
  std::printf("  \"items_read\": %zu,\n", s.items);
  std::printf("  \"meters\": [");
  for (int i = 0; i < MeterCount; ++i) std::printf("%s%d", i ? ", " : "", int(m[i]));
  std::printf("],\n");
  std::printf("  \"balance\": [%s, %s],\n", JsonNumber(balance).c_str(), JsonNumber(s.records.balance[1]).c_str());
  std::printf("  \"payout_level\": %d,\n", int(PayoutLevelFor(balance)));
  std::printf("  \"written\": %s,\n", s.hasDate ? JsonString(s.date).c_str() : "null");
  // Null means the file was too short for a trailer; a whole file that stops right after the
  // record block gives an empty string instead.
  std::printf("  \"trailer\": %s,\n", s.kind == MeterFileKind::Whole ? JsonString(s.trailer).c_str() : "null");
  std::printf("  \"games_played\": %d,\n", int(m[0]));
  std::printf("  \"money_staked\": %lld,\n", (long long)staked);
  std::printf("  \"money_won\": %lld,\n", (long long)won);
  std::printf("  \"payout_percent\": %s,\n", Percent(won, staked, pct) ? JsonNumber(pct).c_str() : "null");
  std::printf("  \"target_percent\": %s,\n", JsonNumber(TargetPercent).c_str());
  std::printf("  \"levels\": [\n");
  for (int level = 0; level < PayoutLevels; ++level) {
    int64_t g = m[1 + level], st = g * StakePence, w = m[26 + level];
    std::printf("    {\"level\": %d, \"games\": %lld, \"staked\": %lld, \"won\": %lld, \"payout_percent\": %s}%s\n", level,
                (long long)g, (long long)st, (long long)w, Percent(w, st, pct) ? JsonNumber(pct).c_str() : "null",
                level + 1 < PayoutLevels ? "," : "");
  }
  std::printf("  ]\n");
  std::printf("}\n");
  for (const std::string& note : Notes(s)) std::fprintf(stderr, "tapwise-meters: note: %s\n", note.c_str());
}

}  // namespace

// Parses the arguments, reads the whole file, fills a Shown and hands it to one printer. Nothing
// reaches standard output before the read has succeeded, so a failed read leaves no partial
// report.
int main(int argc, char** argv) {
  bool json = false;
  std::string path;
  // Separate from path being empty, so an empty argument still counts as the one FILE and does not
  // fall back to the default name.
  bool havePath = false;
  // Cleared by "--", after which an argument that starts with a dash is taken as the file name.
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (options && a == "--") {
      options = false;
    } else if (options && a == "--json") {
      json = true;
    } else if (options && (a == "--help" || a == "-h")) {
      // Acts as soon as it is met, so a bad option earlier on the line still ends with code 2.
      std::printf("%s%s", Usage, Help);
      return 0;
    } else if (options && a.size() > 1 && a[0] == '-') {
      // A lone "-" does not come here, as the test asks for more than one character; it is taken
      // as a file name.
      std::fprintf(stderr, "tapwise-meters: unknown option %s\n%s", a.c_str(), Usage);
      return 2;
    } else if (havePath) {
      std::fprintf(stderr, "tapwise-meters: only one FILE\n%s", Usage);
      return 2;
    } else {
      path = a;
      havePath = true;
    }
  }
  // The game's own name, found as the game finds it (folder by folder, case-blind).
  if (!havePath) path = plat::ResolveName(MeterFileName);

  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadFileBytes(path, bytes, error)) {
    std::fprintf(stderr, "tapwise-meters: cannot read %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }

  Shown s;
  s.path = path;
  s.size = bytes.size();
  s.kind = ClassifyMeterFile(bytes.size());
  s.items = ReadMeterRecords(bytes.data(), bytes.size(), s.records);
  s.hasDate = ReadTrailerDate(bytes.data(), bytes.size(), s.date);
  // The size test keeps the start iterator within the buffer for short files. With the 168-byte
  // block named in Help, a 200-byte file leaves a 32-byte trailer.
  if (bytes.size() > MeterBlockBytes) s.trailer.assign(bytes.begin() + MeterBlockBytes, bytes.end());

  if (json)
    PrintJson(s);
  else
    PrintText(s);
  // Output may still be waiting in the buffer, so a failed write, such as on a full disk, can
  // first show up here and is reported through the exit code.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
