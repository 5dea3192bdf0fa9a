// The meter records file: its bytes, the start-up's reading of short and
// missing files, the kept trailer date, and saves that fail part way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "meters/Meters.h"
#include "platform/headless/Headless.h"
#include "support/TempDir.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

const std::string Trailer = "Tapwise Corvane V1.0.0.2  release date 29-01-2007 - Inf File Written ";
const char* const FilePath = "data/corvane.rec";

void PutLE(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
}

uint32_t FloatBits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

// The file built by hand, independently of the program's encoder.
std::string ExpectedFile(float slot0, float slot1, const int32_t (&meters)[MeterCount], const std::string& date) {
  std::string out;
  PutLE(out, FloatBits(slot0));
  PutLE(out, FloatBits(slot1));
  for (int32_t m : meters) PutLE(out, uint32_t(m));
  return out + Trailer + date;
}

bool OwnerWritable(const char* path) {
  auto perms = std::filesystem::status(path).permissions();
  return (perms & std::filesystem::perms::owner_write) != std::filesystem::perms::none;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class MeterFile : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    headless::SetLocalTime(2026, 3, 7, 9, 5, 3);
    Fill(0x5A5A);  // what a test leaves behind must never leak into the next
  }
  // Every meter a distinct value, some negative, and both slots odd.
  void Fill(int32_t base) {
    for (int i = 0; i < MeterCount; ++i) Meters[i] = base + i * 1001 - 20000;
    PayoutBalance[0] = -15.0f;
    PayoutBalance[1] = 1999.5f;
  }
  TempDir dir;
};

TEST_F(MeterFile, FirstSaveMakesTheFolderAndTheFileDatedToday) {
  Fill(7);
  ASSERT_FALSE(std::filesystem::exists("data"));
  SaveMeters();
  ASSERT_TRUE(std::filesystem::is_directory("data"));
  std::string bytes = ReadFile(FilePath);
  EXPECT_EQ(bytes.size(), 168 + Trailer.size() + 8);
  EXPECT_EQ(bytes, ExpectedFile(-15.0f, 1999.5f, Meters, "03/07/26"));
  EXPECT_FALSE(std::filesystem::exists("data/corvane.rec.new"));
  EXPECT_TRUE(OwnerWritable(FilePath));
}

TEST_F(MeterFile, SaveThenLoadGivesEveryRecordBack) {
  Fill(123);
  Meters[38] = INT32_MIN;
  Meters[39] = INT32_MAX;
  int32_t saved[MeterCount];
  std::memcpy(saved, Meters, sizeof saved);
  SaveMeters();
  Fill(999);
  PayoutBalance[0] = PayoutBalance[1] = 77.0f;
  LoadMeters();
  EXPECT_EQ(PayoutBalance[0], -15.0f);
  EXPECT_EQ(PayoutBalance[1], 1999.5f);
  for (int i = 0; i < MeterCount; ++i) EXPECT_EQ(Meters[i], saved[i]) << "meter " << i;
  EXPECT_EQ(GetGamesPlayed(), saved[0]);
}

TEST_F(MeterFile, TheTrailerKeepsTheDateOfTheFirstWriting) {
  SaveMeters();
  headless::SetLocalTime(2027, 12, 31, 23, 0, 0);
  Meters[5] = 42;
  SaveMeters();
  std::string bytes = ReadFile(FilePath);
  EXPECT_EQ(bytes.substr(bytes.size() - 8), "03/07/26");
  EXPECT_EQ(bytes.substr(168, Trailer.size()), Trailer);
  EXPECT_EQ(bytes.size(), 168 + Trailer.size() + 8);

  // Once the file is gone, the next save dates a new one today.
  std::filesystem::remove(FilePath);
  SaveMeters();
  bytes = ReadFile(FilePath);
  EXPECT_EQ(bytes.substr(bytes.size() - 8), "12/31/27");
}

TEST_F(MeterFile, DateReadBackFromTheLastEightBytes) {
  struct Case {
    std::string tail;  // what follows the record block
    std::string date;  // what the next save writes
  } cases[] = {
      {Trailer + "01/02/03", "01/02/03"},
      {"whatever an operator put here 11/12/13", "11/12/13"},
      {Trailer + "  1/2/03", "1/2/03"},     // one word, however short, is kept as the cabinet did
      {Trailer + "        ", "03/07/26"},   // no word: today
      {"", "03/07/26"},                     // the record block alone holds no date
      {"1/2/03", "03/07/26"},               // too short: the last 8 bytes reach into the counters
  };
  for (const Case& c : cases) {
    std::string file(168, '\x01');
    WriteFile(FilePath, Bytes(file + c.tail));
    SaveMeters();
    std::string bytes = ReadFile(FilePath);
    EXPECT_EQ(bytes.substr(168), Trailer + c.date) << "tail \"" << c.tail << "\"";
  }
}

TEST_F(MeterFile, StartUpReadsWhatIsWhollyThere) {
  // 42 items of 4 bytes: item i holds i + 1 (the slots as float bit patterns of 1.0 and 2.0).
  std::string full;
  PutLE(full, FloatBits(1.0f));
  PutLE(full, FloatBits(2.0f));
  for (int i = 0; i < MeterCount; ++i) PutLE(full, uint32_t(i + 3));
  full += Trailer + "01/01/20";

  struct Case {
    std::size_t size;
    int itemsRead;  // of the 42
    bool deleted;
  } cases[] = {
      {0, 0, true}, {1, 0, true}, {10, 0, true}, {11, 2, false}, {12, 3, false},
      {13, 3, false}, {167, 41, false}, {168, 42, false}, {full.size(), 42, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    WriteFile(FilePath, Bytes(full.substr(0, c.size)));
    Fill(555);
    LoadMeters();
    EXPECT_EQ(PayoutBalance[0], c.itemsRead > 0 ? 1.0f : 0.0f);
    EXPECT_EQ(PayoutBalance[1], c.itemsRead > 1 ? 2.0f : 0.0f);
    for (int i = 0; i < MeterCount; ++i) EXPECT_EQ(Meters[i], i + 2 < c.itemsRead ? i + 3 : 0) << "meter " << i;
    EXPECT_EQ(std::filesystem::exists(FilePath), !c.deleted);
  }
}

TEST_F(MeterFile, MissingFileStartsFromZeroAndCreatesNothing) {
  LoadMeters();
  EXPECT_EQ(PayoutBalance[0], 0.0f);
  EXPECT_EQ(PayoutBalance[1], 0.0f);
  for (int i = 0; i < MeterCount; ++i) EXPECT_EQ(Meters[i], 0);
  EXPECT_FALSE(std::filesystem::exists("data"));
}

TEST_F(MeterFile, ReadOnlyFilesAreDeletedOrRewritten) {
  WriteFile(FilePath, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  ::chmod(FilePath, 0444);
  LoadMeters();
  EXPECT_FALSE(std::filesystem::exists(FilePath));

  Fill(1);
  SaveMeters();
  ::chmod(FilePath, 0444);
  LoadMeters();
  IncrementMeter(3);
  int32_t meter3 = Meters[3];
  SaveMeters();
  LoadMeters();
  EXPECT_EQ(Meters[3], meter3);
  EXPECT_TRUE(OwnerWritable(FilePath));
}

TEST_F(MeterFile, MeterIndexesOutsideTheFortyAreIgnored) {
  Fill(0);
  int32_t before[MeterCount];
  std::memcpy(before, Meters, sizeof before);
  IncrementMeter(40);
  AddToMeter(40, 5);
  IncrementMeter(-1);
  AddToMeter(-1, 5);
  IncrementMeter(INT16_MAX);
  EXPECT_EQ(std::memcmp(before, Meters, sizeof before), 0);

  IncrementMeter(0);
  AddToMeter(39, -3);
  EXPECT_EQ(Meters[0], before[0] + 1);
  EXPECT_EQ(Meters[39], before[39] - 3);
  // A counter at the top of its range wraps, as the cabinet's did.
  Meters[10] = INT32_MAX;
  IncrementMeter(10);
  EXPECT_EQ(Meters[10], INT32_MIN);
  Meters[11] = INT32_MAX;
  AddToMeter(11, 2);
  EXPECT_EQ(Meters[11], INT32_MIN + 1);
}

// A save that fails at any step before the rename leaves the old file exactly
// as it was, and no half-written copy beside it.
TEST_F(MeterFile, InterruptedSaveLeavesTheOldFileWhole) {
  using headless::FileFault;
  struct Case {
    const char* name;
    FileFault fault;
    const char* file;  // the rename is counted on the name it replaces
  } cases[] = {
      {"short write", FileFault::ShortWrite, "corvane.rec.new"},
      {"disk full", FileFault::NoSpace, "corvane.rec.new"},
      {"sync fails", FileFault::SyncFails, "corvane.rec.new"},
      {"rename fails", FileFault::RenameFails, "corvane.rec"},
      {"new copy cannot be made", FileFault::OpenFails, "corvane.rec.new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("data");
    Fill(1);
    SaveMeters();
    const std::string old = ReadFile(FilePath);

    Fill(2);
    headless::InjectFileFault(c.fault, c.file, 0, 1);
    SaveMeters();
    headless::ClearFileFaults();
    EXPECT_EQ(ReadFile(FilePath), old);
    EXPECT_FALSE(std::filesystem::exists("data/corvane.rec.new"));

    // The records in memory are still right, and the next save lands.
    SaveMeters();
    EXPECT_EQ(ReadFile(FilePath), ExpectedFile(-15.0f, 1999.5f, Meters, "03/07/26"));
  }
}

TEST_F(MeterFile, ACopyLeftByAnInterruptedSaveIsReplaced) {
  WriteFile("data/corvane.rec.new", Bytes("half a file"));
  ::chmod("data/corvane.rec.new", 0444);
  LoadMeters();  // start-up never looks at it
  EXPECT_EQ(Meters[0], 0);
  Fill(3);
  SaveMeters();
  EXPECT_EQ(ReadFile(FilePath), ExpectedFile(-15.0f, 1999.5f, Meters, "03/07/26"));
  EXPECT_FALSE(std::filesystem::exists("data/corvane.rec.new"));
}

TEST_F(MeterFile, FoundCaseBlindAndRewrittenUnderItsOwnName) {
  Fill(4);
  SaveMeters();
  std::filesystem::rename("data/corvane.rec", "data/CORVANE.REC");
  std::filesystem::rename("data", "Data");
  Fill(5);
  int32_t meter0 = Meters[0];
  SaveMeters();
  EXPECT_FALSE(std::filesystem::exists("data"));
  EXPECT_TRUE(std::filesystem::exists("Data/CORVANE.REC"));
  EXPECT_FALSE(std::filesystem::exists("Data/corvane.rec"));
  Meters[0] = 0;
  LoadMeters();
  EXPECT_EQ(Meters[0], meter0);
}

}  // namespace
