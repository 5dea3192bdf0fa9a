// The program's own TGA reader: 32-bit true-colour pictures, raw or
// run-length encoded, as the game's soft-edged sprites are stored.
#include <cstring>
#include <vector>

#include "platform/Compositing.h"
#include "platform/Files.h"
#include "sprites/SpriteLibrary.h"

namespace {

constexpr std::size_t HeaderSize = 18;
constexpr std::size_t BlockSize = 12;  // compared whole with the two headers we take

// All zero except byte 2, the image type: 2 raw true colour, 10 run-length true colour.
bool HeaderIs(const uint8_t* block, uint8_t type) {
  for (std::size_t i = 0; i < BlockSize; ++i)
    if (block[i] != (i == 2 ? type : 0)) return false;
  return true;
}

// Run-length packets into `out` (count pixels of 4 bytes). False when a packet
// would produce more pixels than the picture holds or the data ends first.
bool DecodeRuns(const uint8_t* data, std::size_t size, uint8_t* out, std::size_t count) {
  std::size_t at = 0, done = 0;
  while (done < count) {
    if (at >= size) return false;
    const uint8_t h = data[at++];
    if (h >= 128) {
      const std::size_t n = std::size_t(h) - 127;
      if (n > count - done || size - at < 4) return false;
      for (std::size_t i = 0; i < n; ++i) std::memcpy(out + 4 * (done + i), data + at, 4);
      at += 4;
      done += n;
    } else {
      const std::size_t n = std::size_t(h) + 1;
      if (n > count - done || (size - at) / 4 < n) return false;
      std::memcpy(out + 4 * done, data + at, 4 * n);
      at += 4 * n;
      done += n;
    }
  }
  return true;  // bytes after the last needed packet are ignored
}

}  // namespace

plat::Surface* DecodeTga(const char* name) {
  std::vector<uint8_t> file;
  if (!name || !plat::ReadWholeFile(name, file)) return nullptr;
  if (file.size() < HeaderSize) return nullptr;
  const uint8_t* h = file.data();
  const int32_t width = h[12] | h[13] << 8;
  const int32_t height = h[14] | h[15] << 8;
  // h[17], the descriptor, is not looked at: rows are always read bottom first.
  if (h[16] != 32) return nullptr;
  const bool raw = HeaderIs(h, 2);
  if (!raw && !HeaderIs(h, 10)) return nullptr;
  if (width == 0 || height == 0 || width > plat::MaxPictureSide || height > plat::MaxPictureSide) return nullptr;

  const std::size_t count = std::size_t(width) * std::size_t(height);
  const uint8_t* data = file.data() + HeaderSize;
  const std::size_t dataSize = file.size() - HeaderSize;
  // Nothing is allocated that the file cannot fill: raw data must all be
  // there, and a run-length packet of 5 bytes gives at most 128 pixels.
  if (raw ? dataSize / 4 < count : dataSize / 5 * 128 < count) return nullptr;

  // Raw pixels are copied straight from the file's memory; run-length ones
  // are first expanded into a working buffer in file order.
  std::vector<uint8_t> expanded;
  const uint8_t* pixels = data;
  if (!raw) {
    expanded.assign(count * 4, 0);
    if (!DecodeRuns(data, dataSize, expanded.data(), count)) return nullptr;
    pixels = expanded.data();
  }

  plat::Surface* surface = CreateImageSurface(width, height);
  if (!surface) return nullptr;
  plat::LockedPixels locked;
  plat::DisplayResult r;
  while ((r = plat::LockSurface(surface, &locked)) == plat::DisplayResult::StillDrawing) {
  }
  if (r != plat::DisplayResult::Ok) {
    plat::ReleaseSurface(surface);
    return nullptr;
  }
  // The file's first row is the bottom of the picture.
  const std::size_t rowBytes = std::size_t(width) * 4;
  for (int32_t row = 0; row < height; ++row)
    std::memcpy(locked.pixels + std::size_t(height - 1 - row) * locked.pitch, pixels + std::size_t(row) * rowBytes,
                rowBytes);
  plat::UnlockSurface(surface);
  return surface;
}
