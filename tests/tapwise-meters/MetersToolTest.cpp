// tapwise-meters run as the operator runs it, on files the game wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "meters/Meters.h"
#include "platform/headless/Headless.h"
#include "support/TempDir.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Runs the built tapwise-meters program through the shell and checks its exit status, standard
// output and standard error against a meter file with known contents. The fixture fills the game's
// global meters and has the game's own SaveMeters write the file into a temporary working folder.
// Tests then call Reader, some of them after cutting, renaming or removing that file, and search
// the captured text for exact fragments.
struct Ran {
  int status;
  std::string out, err;
};

// Runs the reader in the working folder with `args` (already shell-safe).
Ran Reader(const std::string& args) {
  // Only the program path is quoted; the shell splits `args` into words, so "a.rec b.rec" arrives
  // as two arguments.
  std::string command = std::string("'") + TAPWISE_METERS_BIN + "' " + args + " >out.txt 2>err.txt";
  int rc = std::system(command.c_str());
  // Both files are read here, before they are removed below; a status of -1 means the program did
  // not exit normally.
  Ran r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile("out.txt"), ReadFile("err.txt")};
  std::filesystem::remove("out.txt");
  std::filesystem::remove("err.txt");
  return r;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class MetersTool : public ::testing::Test {
 protected:
  // `dir` is a member, so it is built before SetUp runs and SaveMeters already writes inside the
  // temporary folder.
  void SetUp() override {
    headless::Reset();
    // The fixed clock gives the "03/07/26" the tests expect, month first.
    headless::SetLocalTime(2026, 3, 7, 9, 5, 3);
    // The meters are globals that outlive a test, so they are cleared before the known values go
    // in.
    std::memset(Meters, 0, sizeof Meters);
    // 12 games, 9 of them at level 3; 300 pence won, 200 of it at level 3.
    Meters[0] = 12;
    // Games per level sit at index 2 + level - 1 and pence won at 26 + level: level 3 uses meters
    // 4 and 29. The level games 1 + 2 + 9 add up to meter 0, and 100 + 200 to meter 25.
    Meters[2] = 1;
    Meters[3] = 2;
    Meters[4] = 9;
    Meters[25] = 300;
    Meters[27] = 100;
    Meters[29] = 200;
    Meters[37] = 1234;
    // The last of the 40 meters; its negative value shows that signs survive, and it is the one a
    // 167-byte file cuts off.
    Meters[39] = -7;
    // Both balances are exact in binary floating point, so they can be matched as printed text.
    PayoutBalance[0] = -400.5f;
    PayoutBalance[1] = 0.25f;
    SaveMeters();  // data/corvane.rec, as the game writes it
  }
  TempDir dir;
};

TEST_F(MetersTool, JsonOfAFileTheGameWrote) {
  Ran r = Reader("--json");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.front(), '{');
  EXPECT_EQ(r.out.substr(r.out.size() - 2), "}\n");
  EXPECT_TRUE(Has(r.out,
                  "\"meters\": [12, 0, 1, 2, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 300, 0, "
                  "100, 0, 200, 0, 0, 0, 0, 0, 0, 0, 1234, 0, -7],\n"))
      << r.out;
  EXPECT_TRUE(Has(r.out, "\"balance\": [-400.5, 0.25],\n"));
  EXPECT_TRUE(Has(r.out, "\"payout_level\": 4,\n"));
  EXPECT_TRUE(Has(r.out, "\"written\": \"03/07/26\",\n"));
  EXPECT_TRUE(Has(r.out, "\"size\": 245,\n"));
  EXPECT_TRUE(Has(r.out, "\"read_as\": \"whole\",\n"));
  // 12 games at 50 pence make 600 staked; 300 won of that is 50 percent.
  EXPECT_TRUE(Has(r.out, "\"money_staked\": 600,\n"));
  EXPECT_TRUE(Has(r.out, "\"money_won\": 300,\n"));
  EXPECT_TRUE(Has(r.out, "\"payout_percent\": 50,\n"));
  EXPECT_TRUE(Has(r.out, "\"target_percent\": 30,\n"));
  // A level without games has no stake to divide by, so its percentage is null, not 0.
  EXPECT_TRUE(Has(r.out, "{\"level\": 0, \"games\": 0, \"staked\": 0, \"won\": 0, \"payout_percent\": null},"));
  EXPECT_TRUE(Has(r.out, "{\"level\": 1, \"games\": 1, \"staked\": 50, \"won\": 100, \"payout_percent\": 200},"));
  // 9 games stake 450 pence, and 200 / 450 is 44.4444444 percent.
  EXPECT_TRUE(Has(r.out, "{\"level\": 3, \"games\": 9, \"staked\": 450, \"won\": 200, \"payout_percent\": 44.4444444},"));
}

TEST_F(MetersTool, TextForTheOperator) {
  Ran r = Reader("data/corvane.rec");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "  size            245 bytes\n"));
  EXPECT_TRUE(Has(r.out, "  written         03/07/26\n"));
  EXPECT_TRUE(Has(r.out, "Payout level      4 "));
  EXPECT_TRUE(Has(r.out, "  games played    12\n"));
  EXPECT_TRUE(Has(r.out, "  payout          50.0% (target 30.0%)\n"));
  EXPECT_TRUE(Has(r.out, "   0           12  games started (stakes taken)\n"));
  EXPECT_TRUE(Has(r.out, "  37         1234  seconds spent in games\n"));
  EXPECT_FALSE(Has(r.out, "note:"));
}

// Damaged files are shown as the game's start-up would read them, and are
// left exactly as they were.
TEST_F(MetersTool, ShortFilesAsTheGameReadsThem) {
  const std::string whole = ReadFile("data/corvane.rec");
  // The sizes straddle the layout: two 4-byte balances and the first 4-byte meter end at byte 12,
  // so 10 bytes are discarded whole, balances included. At 167 bytes, 8 + 39 * 4 = 164 are
  // complete, which leaves 3 bytes of the last meter.
  struct Case {
    std::size_t size;
    const char* readAs;
    const char* meters;  // the start of the array
    const char* balance;
  } cases[] = {
      {10, "discarded", "\"meters\": [0, 0, 0,", "\"balance\": [0, 0]"},
      {12, "partial", "\"meters\": [12, 0, 0,", "\"balance\": [-400.5, 0.25]"},
      {167, "partial", "\"meters\": [12, 0, 1, 2, 9,", "\"balance\": [-400.5, 0.25]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string bytes = whole.substr(0, c.size);
    WriteFile("short.rec", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ::chmod("short.rec", 0444);
    Ran r = Reader("--json short.rec");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, std::string("\"read_as\": \"") + c.readAs + "\""));
    EXPECT_TRUE(Has(r.out, c.meters)) << r.out;
    EXPECT_TRUE(Has(r.out, c.balance)) << r.out;
    // Even the longest cut ends before the date, so none of the cases has one.
    EXPECT_TRUE(Has(r.out, "\"written\": null"));
    EXPECT_TRUE(Has(r.err, "note:")) << "the note goes to standard error with --json";
    EXPECT_FALSE(Has(r.out, "note"));
    EXPECT_EQ(ReadFile("short.rec"), bytes);
    EXPECT_EQ(std::filesystem::status("short.rec").permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0444));

    // Without --json the note belongs to the report on standard output.
    r = Reader("short.rec");
    EXPECT_TRUE(Has(r.out, "  note: the file has ")) << r.out;
  }
  // At 167 bytes the last meter is not wholly there.
  Ran r = Reader("--json short.rec");
  // Uses the file of the loop's last case, so the 167-byte case must stay last in the table; the
  // -7 reads as 0.
  EXPECT_TRUE(Has(r.out, "1234, 0, 0],")) << r.out;
}

TEST_F(MetersTool, MissingOrUnreadableFileIsAnError) {
  // "data" is a folder, and "--" ends the options so that the next word is taken as a file name.
  for (const char* args : {"--json missing.rec", "data", "--json -- missing.rec"}) {
    SCOPED_TRACE(args);
    Ran r = Reader(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Has(r.err, "tapwise-meters: cannot read ")) << r.err;
  }
  // With no argument the reader falls back to data/corvane.rec, so the folder has to go first.
  std::filesystem::remove_all("data");
  Ran r = Reader("");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "cannot read data/corvane.rec: No such file or directory")) << r.err;
}

TEST_F(MetersTool, BadCommandLines) {
  for (const char* args : {"--bogus", "a.rec b.rec"}) {
    Ran r = Reader(args);
    // Status 2 marks a wrong command line, apart from the 1 for a file that cannot be read.
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_TRUE(Has(r.err, "usage: tapwise-meters [--json] [FILE]")) << args;
  }
  EXPECT_EQ(Reader("--help").status, 0);
}

TEST_F(MetersTool, FindsTheFileAsTheGameDoes) {
  // The file is renamed before its folder, because this path stops being valid once "data" becomes
  // "DATA".
  std::filesystem::rename("data/corvane.rec", "data/Corvane.REC");
  std::filesystem::rename("data", "DATA");
  Ran r = Reader("--json");
  ASSERT_EQ(r.status, 0) << r.err;
  // The report names the path as found on disk, not the default spelling it searched for.
  EXPECT_TRUE(Has(r.out, "\"file\": \"DATA/Corvane.REC\""));
  EXPECT_TRUE(Has(r.out, "\"games_played\": 12,"));
}

}  // namespace
