// The meter records file, "data\corvane.rec": the payout balance and forty
// counters kept between runs.
//
// Start-up calls LoadMeters once, after the loading screen is up; the main loop
// calls SaveMeters after every game, right after RecordWin. Nothing writes the
// file at exit. Of the records the program itself reads only the payout
// balance (Payout.h) and meter 0; the rest are for the operator
// (tools/tapwise-meters).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int MeterCount = 40;

// The forty counters; each only ever goes up, through IncrementMeter and
// AddToMeter. Their meanings, by index:
//   0        games started (stakes taken)                       TakeStake
//   1..7     games started at payout level 0..6 (1 + level)     main loop, before each game
//   8        questions that timed out                           question screen
//   9        questions answered correctly                       question screen
//   10       questions answered wrongly                         question screen
//   11..23   wins of 100 200 300 400 500 600 700 800 900 1000
//            1200 1600 2000 pence, one meter each               RecordWin
//   24       bonus games that ended without a win               bonus game
//   25       money won, pence                                   RecordWin
//   26..32   money won at payout level 0..6, pence              RecordWin
//   33       games that ended with a win                        RecordWin
//   34       games started with a bank below 500 pence          TakeStake
//   35       games started with a bank of 500 to 999 pence      TakeStake
//   36       games started with a bank of 1000 or more, or an
//            unreadable bank                                    TakeStake
//   37       seconds spent in games (whole seconds, truncated)  main loop, after each game
//   38, 39   unused: they keep the values read from the file
extern int32_t Meters[MeterCount];

// Slot 0 is the payout balance in pence (read and moved through Payout.h);
// slot 1 is only carried in the file.
extern float PayoutBalance[2];

// Reads the file into Meters and PayoutBalance. A missing or unreadable file
// leaves every record at 0; a file of 10 bytes or less is deleted as well; a
// shorter file than the record block gives the items wholly present, the rest 0.
void LoadMeters();
// Writes Meters and PayoutBalance to the file, keeping the trailer's date from
// the first writing. The new file is written beside the old one, put on disk
// and renamed over it, so an interrupted save leaves the old file whole. A
// file that cannot be written is skipped silently; the next save tries again.
void SaveMeters();

// An index outside 0 to 39 is ignored. The amount is a signed 16-bit value
// widened to 32 bits.
void IncrementMeter(int16_t index);
void AddToMeter(int16_t index, int16_t amount);
int32_t GetGamesPlayed();  // meter 0

// --- The file's layout, shared with the operator's reader ------------------
// Little-endian: balance slot 0 and 1 (IEEE single precision), meters 0 to 39
// (signed 32-bit), then the trailer text and its date, no terminator, no line end.
constexpr const char* MeterFolderName = "data";
constexpr const char* MeterFileName = "data\\corvane.rec";
// The save's new copy, renamed over MeterFileName once it is whole on disk.
constexpr const char* MeterFileNewName = "data\\corvane.rec.new";
constexpr std::size_t MeterBlockBytes = 8 + 4 * MeterCount;  // 168
constexpr std::size_t MeterItems = 2 + MeterCount;           // 4 bytes each
// A file of this size or less is discarded at start-up.
constexpr std::size_t MeterDiscardBytes = 10;
// The trailer's date, MM/DD/YY, ends the file.
constexpr std::size_t TrailerDateBytes = 8;
// "Tapwise Corvane V1.0.0.2  release date 29-01-2007 - Inf File Written "
extern const char MeterTrailerText[];

struct MeterRecords {
  float balance[2];
  int32_t meters[MeterCount];
};

enum class MeterFileKind {
  Discarded,  // 10 bytes or less: start-up reads nothing and deletes the file
  Partial,    // shorter than the record block: the items wholly present
  Whole,      // the whole record block is there
};

// The records as start-up reads them from a file of `size` bytes: every item
// zero for a discarded file, else the 4-byte items wholly present (the rest 0).
// Gives the number of items read (0 to 42).
std::size_t ReadMeterRecords(const uint8_t* bytes, std::size_t size, MeterRecords& records);
MeterFileKind ClassifyMeterFile(std::size_t size);
// The date a save keeps: the one word, delimited by white space, found in the
// file's last 8 bytes; false (the save then dates the file today) when the file
// is too short to hold the record block and a date, or there is no word there.
bool ReadTrailerDate(const uint8_t* bytes, std::size_t size, char (&date)[TrailerDateBytes + 1]);
// The whole file as SaveMeters writes it.
std::vector<uint8_t> EncodeMeterFile(const MeterRecords& records, const char* date);
