// The cvq program itself: what it writes, what it refuses, its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "TestFiles.h"

namespace {

using cvqtest::ReadText;
using cvqtest::TempDir;
using cvqtest::WriteText;

// The status is the program's exit code, or -1 if it did not exit normally, for example when a
// signal ended it.
struct ToolRun {
  int status;
  std::string out, err;
};

// Runs the tool through the shell and collects its output from two files in dir, which each run
// overwrites. The arguments are pasted in as they stand, so callers put their own single quotes
// round paths, and a path must not contain one.
ToolRun Cvq(const TempDir& dir, const std::string& args) {
  const std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
  const std::string command = std::string("'") + CVQ_TOOL + "' " + args + " >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(command.c_str());
  // std::system returns a wait status, not an exit code, so it has to be unpacked first.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out), ReadText(err)};
}

// Three questions for two files, with the sport line between the two general knowledge lines so
// that grouping and order both show.
const std::string kSource =
    "# bank\n"
    "0\tgeneralKnowledge\tHow many legs has a spider?\tEight\tSix\tTen\n"
    "4\tsport\tHow many players in a rugby union side?\tFifteen\tEleven\tThirteen\tTwelve\n"
    "0\tgeneralKnowledge\tWhat does a \xC2\xA3 sign stand for?\tPounds\tDollars\tEuros\n";

TEST(CvqTool, BuildWritesOneFilePerDifficultyAndCategoryThatDumpsBack) {
  TempDir dir;
  WriteText(dir / "bank.txt", kSource);
  const ToolRun build = Cvq(dir, "build '" + (dir / "bank.txt") + "' '" + (dir / "run") + "'");
  ASSERT_EQ(build.status, 0) << build.err;

  // The dump leaves out difficulty and category, which are in the path, and turns the pound sign
  // back into UTF-8.
  const ToolRun gk = Cvq(dir, "dump '" + (dir / "run/Questions/0/generalKnowledge.cvq") + "'");
  ASSERT_EQ(gk.status, 0) << gk.err;
  EXPECT_EQ(gk.out,
            "How many legs has a spider?\tEight\tSix\tTen\n"
            "What does a \xC2\xA3 sign stand for?\tPounds\tDollars\tEuros\n");
  const ToolRun sport = Cvq(dir, "dump '" + (dir / "run/Questions/4/sport.cvq") + "'");
  EXPECT_EQ(sport.out, "How many players in a rugby union side?\tFifteen\tEleven\tThirteen\tTwelve\n");

  // Counts regular files only, since the folders are listed too. The captured stdout.txt and
  // stderr.txt lie beside "run", not in it, and do not count.
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "run"))
    files += e.is_regular_file();
  EXPECT_EQ(files, 2);  // nothing for the pairs the source does not hold, no temporaries left
}

TEST(CvqTool, AnyBadLineMeansNothingIsWritten) {
  TempDir dir;
  WriteText(dir / "good.txt", kSource);
  WriteText(dir / "bad.txt", "0\tsport\tFine?\tA\tB\tC\n\n0\tsport\tBroken?\tA\tB\n");
  // The good source comes first, so a tool that wrote files while still reading would leave a
  // "run" folder behind.
  const ToolRun build = Cvq(dir, "build '" + (dir / "good.txt") + "' '" + (dir / "bad.txt") + "' '" + (dir / "run") + "'");
  EXPECT_EQ(build.status, 1);
  EXPECT_NE(build.err.find(dir / "bad.txt" + ":3: wrong number of answers"), std::string::npos) << build.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "run"));

  const ToolRun check = Cvq(dir, "check '" + (dir / "bad.txt") + "'");
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.err.find(":3: "), std::string::npos);

  // A source that cannot be read has the same result as a bad line: status 1 and no output folder.
  const ToolRun missing = Cvq(dir, "build '" + (dir / "nope.txt") + "' '" + (dir / "run") + "'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("nope.txt: cannot read"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "run"));
}

TEST(CvqTool, CheckWritesNothingAndDumpRefusesADamagedFile) {
  TempDir dir;
  WriteText(dir / "bank.txt", kSource);
  const ToolRun check = Cvq(dir, "check '" + (dir / "bank.txt") + "'");
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.out.find("3 questions in 2 files"), std::string::npos) << check.out;

  // The magic is right but the file is only 15 bytes, less than the 20 that come before the
  // offsets.
  WriteText(dir / "junk.cvq", "CVQ\x1A not really");
  const ToolRun dump = Cvq(dir, "dump '" + (dir / "junk.cvq") + "'");
  EXPECT_EQ(dump.status, 1);
  EXPECT_NE(dump.err.find("damaged"), std::string::npos);
  EXPECT_EQ(dump.out, "");

  // Status 2 marks a wrong command line (no command, a missing argument, an unknown command), as
  // distinct from 1 for bad input.
  EXPECT_EQ(Cvq(dir, "").status, 2);
  EXPECT_EQ(Cvq(dir, "build '" + (dir / "bank.txt") + "'").status, 2);  // no OUTDIR
  EXPECT_EQ(Cvq(dir, "frobnicate x").status, 2);
}

}  // namespace
