// The meter records file.
#include "meters/Meters.h"

#include <cstring>

#include "platform/Files.h"
#include "platform/Text.h"
#include "shell/Timing.h"

int32_t Meters[MeterCount] = {};
float PayoutBalance[2] = {};

const char MeterTrailerText[] = "Tapwise Corvane V1.0.0.2  release date 29-01-2007 - Inf File Written ";

namespace {

uint32_t GetLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

bool IsSpace(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void ResetRecords() {
  PayoutBalance[0] = PayoutBalance[1] = 0.0f;
  std::memset(Meters, 0, sizeof Meters);
}

void TodaysDate(char (&date)[TrailerDateBytes + 1]) {
  plat::LocalTime t = plat::GetLocalTime();
  plat::FormatText(date, sizeof date, "%02d/%02d/%02d", t.month % 100, t.day % 100, t.year % 100);
}

}  // namespace

MeterFileKind ClassifyMeterFile(std::size_t size) {
  if (size <= MeterDiscardBytes) return MeterFileKind::Discarded;
  return size < MeterBlockBytes ? MeterFileKind::Partial : MeterFileKind::Whole;
}

std::size_t ReadMeterRecords(const uint8_t* bytes, std::size_t size, MeterRecords& records) {
  records = MeterRecords{};
  if (ClassifyMeterFile(size) == MeterFileKind::Discarded) return 0;
  std::size_t items = size / 4 < MeterItems ? size / 4 : MeterItems;
  for (std::size_t i = 0; i < items; ++i) {
    uint32_t v = GetLE32(bytes + 4 * i);
    if (i < 2)
      std::memcpy(&records.balance[i], &v, 4);
    else
      records.meters[i - 2] = int32_t(v);
  }
  return items;
}

bool ReadTrailerDate(const uint8_t* bytes, std::size_t size, char (&date)[TrailerDateBytes + 1]) {
  date[0] = 0;
  // Within the record block the last 8 bytes are counters, not a date.
  if (size < MeterBlockBytes + TrailerDateBytes) return false;
  const uint8_t* p = bytes + size - TrailerDateBytes;
  const uint8_t* end = bytes + size;
  while (p < end && IsSpace(*p)) ++p;
  std::size_t n = 0;
  while (p < end && *p && !IsSpace(*p)) date[n++] = char(*p++);
  date[n] = 0;
  return n > 0;
}

std::vector<uint8_t> EncodeMeterFile(const MeterRecords& records, const char* date) {
  std::vector<uint8_t> out;
  out.reserve(MeterBlockBytes + sizeof MeterTrailerText + TrailerDateBytes);
  for (float f : records.balance) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutLE32(out, v);
  }
  for (int32_t m : records.meters) PutLE32(out, uint32_t(m));
  out.insert(out.end(), MeterTrailerText, MeterTrailerText + std::strlen(MeterTrailerText));
  out.insert(out.end(), date, date + std::strlen(date));
  return out;
}

void LoadMeters() {
  LoadingTick();
  plat::File* f = plat::FileOpen(MeterFileName, "rb");
  if (!f) {
    ResetRecords();
    return;
  }
  long size = plat::FileSize(MeterFileName);
  if (size < 0) {
    ResetRecords();
    plat::FileClose(f);
    return;
  }
  if (ClassifyMeterFile(std::size_t(size)) == MeterFileKind::Discarded) {
    ResetRecords();
    plat::FileClose(f);
    // No write bit is needed to delete a file here: the folder's is what counts.
    plat::FileRemove(MeterFileName);
    return;
  }
  uint8_t block[MeterBlockBytes];
  std::size_t n = plat::FileRead(f, block, sizeof block);
  plat::FileClose(f);
  MeterRecords records;
  ReadMeterRecords(block, n, records);
  std::memcpy(PayoutBalance, records.balance, sizeof PayoutBalance);
  std::memcpy(Meters, records.meters, sizeof Meters);
}

// The cabinet used to truncate the file and write it in place, so a power cut
// part way through lost every meter and the balance. The new file is now
// written beside the old one, put on disk, and renamed over it; the folder is
// synced so the rename itself survives. Any failure before the rename leaves
// the old file as it was. The new file is created writable, which is what the
// old clearing of a read-only attribute achieved.
void SaveMeters() {
  plat::MakeFolder(MeterFolderName);

  char date[TrailerDateBytes + 1];
  std::vector<uint8_t> old;
  if (!plat::ReadWholeFile(MeterFileName, old) || !ReadTrailerDate(old.data(), old.size(), date)) TodaysDate(date);

  MeterRecords records;
  std::memcpy(records.balance, PayoutBalance, sizeof PayoutBalance);
  std::memcpy(records.meters, Meters, sizeof Meters);
  std::vector<uint8_t> bytes = EncodeMeterFile(records, date);

  // A copy left by an interrupted save is replaced; one made read-only would
  // refuse the open below.
  plat::FileRemove(MeterFileNewName);
  plat::File* f = plat::FileOpen(MeterFileNewName, "wb");
  if (!f) return;
  bool ok = plat::FileWrite(f, bytes.data(), bytes.size()) == bytes.size();
  ok = plat::FileSync(f) && ok;
  ok = plat::FileClose(f) == 0 && ok;
  if (!ok || !plat::FileRename(MeterFileNewName, MeterFileName)) {
    plat::FileRemove(MeterFileNewName);
    return;
  }
  plat::FolderSync(MeterFolderName);
}

// A counter read from a damaged file may sit at the top of its range: it wraps
// as the cabinet's did, without the undefined signed overflow.
void IncrementMeter(int16_t index) {
  if (index < 0 || index >= MeterCount) return;
  Meters[index] = int32_t(uint32_t(Meters[index]) + 1u);
}

void AddToMeter(int16_t index, int16_t amount) {
  if (index < 0 || index >= MeterCount) return;
  Meters[index] = int32_t(uint32_t(Meters[index]) + uint32_t(int32_t(amount)));
}

int32_t GetGamesPlayed() { return Meters[0]; }
