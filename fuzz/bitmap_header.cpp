// bitmap-header: ReadBitmapHeader, for every resource of the table (BMP and
// PCX paths) and any frame count.
//
// Input: byte 0 picks the resource id (1 to 18), bytes 1 and 2 the frame count
// (little-endian, 0 included); the rest is the file.
#include "FuzzTarget.h"
#include "display/Bitmaps.h"
#include "display/Display.h"

namespace {

int FuzzBitmapHeader(const uint8_t* data, std::size_t size) {
  static const bool ready = (fuzz::EnterWorkFolder(), true);
  (void)ready;
  if (size < 3) return 0;
  const int32_t id = 1 + data[0] % 18;
  const uint16_t frames = uint16_t(data[1] | data[2] << 8);
  const BitmapResource& res = BitmapResourceTable[id - 1];
  fuzz::WriteInput(res.path, data + 3, size - 3);

  BitmapRecord record{-7, -7, -7, -7};
  ReadBitmapHeader(record, id, frames);
  if (record.index == -7) {
    // Refused: the record is left exactly as it was.
    FUZZ_CHECK(record.width == -7 && record.frameHeight == -7 && record.frameCount == -7);
    return 0;
  }
  FUZZ_CHECK(record.index == id - 1 && record.frameCount == frames);
  FUZZ_CHECK(record.width > 0 && record.frameHeight >= 0);
  return 0;
}

}  // namespace

TAPWISE_FUZZ_TARGET("bitmap-header", FuzzBitmapHeader)
