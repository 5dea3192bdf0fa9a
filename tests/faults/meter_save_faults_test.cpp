// The meter file's save failing at each of its file operations: whatever
// fails, the file on disk is whole, holding either the records of the save
// before or the new ones, and the next start reads it. After the fault is
// gone the next save writes the new records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "meters/Meters.h"
#include "platform/Files.h"
#include "platform/headless/Headless.h"
#include "support/TempDir.h"

using headless::FileFault;
using testing_support::TempDir;

namespace {

// Records made recognisable by a seed: meter i holds seed * 100 + i.
void SetRecords(int32_t seed) {
  for (int i = 0; i < MeterCount; ++i) Meters[i] = seed * 100 + i;
  PayoutBalance[0] = float(seed) * 1.5f;
  PayoutBalance[1] = float(-seed);
}

// The seed the file on disk holds, read as the next start reads it; -1 when
// the records are not those of any seed.
int32_t RecordsOnDisk() {
  std::memset(Meters, 0, sizeof Meters);
  PayoutBalance[0] = PayoutBalance[1] = 0;
  LoadMeters();
  const int32_t seed = Meters[0] / 100;
  for (int i = 0; i < MeterCount; ++i)
    if (Meters[i] != seed * 100 + i) return -1;
  if (PayoutBalance[0] != float(seed) * 1.5f || PayoutBalance[1] != float(-seed)) return -1;
  return seed;
}

const long WholeFileBytes = long(MeterBlockBytes + std::strlen(MeterTrailerText) + TrailerDateBytes);

struct Step {
  const char* name;
  const char* file;  // part of the name of the file the fault waits for
  int skip;          // matching operations let through first
  bool saved;        // the new records reach the file all the same
};

class MeterSaveFaults : public ::testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }

  void RunTable(FileFault fault, std::initializer_list<Step> steps) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      TempDir dir;
      headless::SetLocalTime(2024, 3, 9, 12, 0, 0);
      SetRecords(1);
      SaveMeters();  // the save before, written on 03/09/24
      ASSERT_EQ(RecordsOnDisk(), 1);
      headless::SetLocalTime(2024, 4, 1, 12, 0, 0);

      SetRecords(2);
      headless::InjectFileFault(fault, step.file, step.skip, 1);
      SaveMeters();
      headless::ClearFileFaults();
      EXPECT_EQ(plat::FileSize(MeterFileName), WholeFileBytes);
      EXPECT_FALSE(plat::FileExists(MeterFileNewName));  // no half-written copy is left
      EXPECT_EQ(RecordsOnDisk(), step.saved ? 2 : 1);
      // The trailer keeps the first writing's date whenever the old file could be read.
      const std::string file = testing_support::ReadFile("data/corvane.rec");
      EXPECT_EQ(file.substr(file.size() - TrailerDateBytes), step.saved && fault == FileFault::OpenFails && step.skip == 0
                                                                 ? "04/01/24"
                                                                 : "03/09/24");

      // The next game's save, with the fault gone, writes what is in memory.
      SetRecords(3);
      SaveMeters();
      EXPECT_EQ(RecordsOnDisk(), 3);
    }
  }
};

TEST_F(MeterSaveFaults, OpenRefused) {
  RunTable(FileFault::OpenFails, {
                                     // Reading the old file for its date: dated today, saved all the same.
                                     {"the old file's read", "corvane.rec", 0, true},
                                     {"the new copy's open", "corvane.rec.new", 0, false},
                                 });
}

TEST_F(MeterSaveFaults, ShortWrite) {
  RunTable(FileFault::ShortWrite, {
                                      {"the record write", "corvane.rec.new", 0, false},
                                      {"no further write", "corvane.rec.new", 1, true},
                                  });
}

TEST_F(MeterSaveFaults, NoSpace) {
  RunTable(FileFault::NoSpace, {
                                   {"the record write", "corvane.rec.new", 0, false},
                                   {"no further write", "corvane.rec.new", 1, true},
                               });
}

TEST_F(MeterSaveFaults, SyncFails) {
  RunTable(FileFault::SyncFails, {{"the new copy's sync", "corvane.rec.new", 0, false}});
}

TEST_F(MeterSaveFaults, RenameRefused) {
  RunTable(FileFault::RenameFails, {{"the rename over the old file", "corvane.rec", 0, false}});
}

}  // namespace
