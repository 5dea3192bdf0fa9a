// Small picture files built in the test, and pixel access for checking them.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/Display.h"

namespace sprites_test {

// A TGA file: the 18-byte header and the given data bytes after it.
inline std::vector<uint8_t> MakeTga(uint8_t type, uint16_t width, uint16_t height, uint8_t depth,
                                    const std::vector<uint8_t>& data, uint8_t descriptor = 8, uint8_t idLength = 0) {
  std::vector<uint8_t> f(18, 0);
  f[0] = idLength;
  f[2] = type;
  f[12] = uint8_t(width), f[13] = uint8_t(width >> 8);
  f[14] = uint8_t(height), f[15] = uint8_t(height >> 8);
  f[16] = depth;
  f[17] = descriptor;
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

// Pixels as 32-bit values 0xAARRGGBB, laid out in file byte order (blue, green, red, alpha).
inline std::vector<uint8_t> Bytes(std::initializer_list<uint32_t> pixels) {
  std::vector<uint8_t> b;
  for (uint32_t p : pixels)
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(p >> (8 * i)));
  return b;
}

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The pixel value at (x, y) of a surface, in the surface's own format.
inline uint32_t PixelAt(const plat::Surface* s, int32_t x, int32_t y) {
  const uint8_t* p = s->pixels + std::size_t(y) * s->pitch + std::size_t(x) * (s->depth / 8);
  uint32_t v = 0;
  std::memcpy(&v, p, std::size_t(s->depth / 8));
  return v;
}

inline void SetPixel(plat::Surface* s, int32_t x, int32_t y, uint32_t v) {
  uint8_t* p = s->pixels + std::size_t(y) * s->pitch + std::size_t(x) * (s->depth / 8);
  std::memcpy(p, &v, std::size_t(s->depth / 8));
}

inline void Fill(plat::Surface* s, uint32_t v) {
  for (int32_t y = 0; y < s->height; ++y)
    for (int32_t x = 0; x < s->width; ++x) SetPixel(s, x, y, v);
}

// Red, green, blue of a pixel of a surface at any depth, widened to 8 bits.
struct Colour {
  int r, g, b;
  bool operator==(const Colour&) const = default;
};
inline Colour ColourAt(const plat::Surface* s, int32_t x, int32_t y) {
  uint32_t v = PixelAt(s, x, y);
  if (s->depth == 16) {
    int r5 = int(v >> 11), g6 = int((v >> 5) & 63), b5 = int(v & 31);
    return Colour{r5 << 3 | r5 >> 2, g6 << 2 | g6 >> 4, b5 << 3 | b5 >> 2};
  }
  return Colour{int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
}

// A colour as a pixel value in a surface's format (16 bits: 5-6-5, truncated).
inline uint32_t Encode(int depth, int r, int g, int b) {
  if (depth == 16) return uint32_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
  return uint32_t(r << 16 | g << 8 | b);
}

}  // namespace sprites_test
