// meter-file: the meter records file as the start-up loads it, saved again
// and reloaded as after a game, and tapwise-meters' reading of the same
// bytes (its own main, in both of its output forms).
#include <cstring>

#include "FuzzTarget.h"
#include "meters/Meters.h"
#include "platform/Files.h"

int TapwiseMetersMain(int argc, char** argv);  // tools/tapwise-meters/main.cpp

namespace {

bool SameRecords(const MeterRecords& a) {
  return std::memcmp(a.balance, PayoutBalance, sizeof PayoutBalance) == 0 &&
         std::memcmp(a.meters, Meters, sizeof Meters) == 0;
}

int FuzzMeterFile(const uint8_t* data, std::size_t size) {
  static const bool ready = (fuzz::EnterWorkFolder(), true);
  (void)ready;
  fuzz::WriteInput(MeterFileName, data, size);
  const bool discarded = ClassifyMeterFile(size) == MeterFileKind::Discarded;

  // The records hold something else before the load: it must replace them all.
  std::memset(Meters, 0x5A, sizeof Meters);
  PayoutBalance[0] = PayoutBalance[1] = 123.0f;
  LoadMeters();
  MeterRecords loaded;
  std::memcpy(loaded.balance, PayoutBalance, sizeof PayoutBalance);
  std::memcpy(loaded.meters, Meters, sizeof Meters);
  FUZZ_CHECK(plat::FileExists(MeterFileName) == !discarded);  // only a discarded file is deleted
  if (discarded) FUZZ_CHECK(SameRecords(MeterRecords{}));

  // A save after the load keeps every record, and the next start reads them.
  SaveMeters();
  FUZZ_CHECK(plat::FileSize(MeterFileName) > long(MeterBlockBytes));
  std::memset(Meters, 0, sizeof Meters);
  LoadMeters();
  FUZZ_CHECK(SameRecords(loaded));

  // The operator's tool on the input's bytes (the save replaced the file).
  fuzz::WriteInput(MeterFileName, data, size);
  const std::string path = plat::NormaliseName(MeterFileName);
  char program[] = "tapwise-meters", json[] = "--json";
  char* file = const_cast<char*>(path.c_str());
  char* textArgs[] = {program, file, nullptr};
  char* jsonArgs[] = {program, json, file, nullptr};
  fuzz::QuietOutput quiet(1);
  FUZZ_CHECK(TapwiseMetersMain(2, textArgs) == 0);
  int jsonExit;
  {
    fuzz::QuietOutput notes(2);  // the JSON form's notes
    jsonExit = TapwiseMetersMain(3, jsonArgs);
  }
  FUZZ_CHECK(jsonExit == 0);
  return 0;
}

}  // namespace

TAPWISE_FUZZ_TARGET("meter-file", FuzzMeterFile)
