// Writes a meter records file with a given payout balance and every meter 0,
// through the game's own encoder, so that the cabinet test can start the game
// at the payout level it needs.
//   e2e-write-meter-file BALANCE FILE
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "meters/Meters.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: e2e-write-meter-file BALANCE FILE\n");
    return 2;
  }
  char* end = nullptr;
  const float balance = std::strtof(argv[1], &end);
  if (!end || *end) {
    std::fprintf(stderr, "e2e-write-meter-file: not a number: %s\n", argv[1]);
    return 2;
  }
  MeterRecords records{};
  records.balance[0] = balance;
  const std::vector<uint8_t> bytes = EncodeMeterFile(records, "01/01/24");
  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
