// Small picture files and pixel access for the display tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

#include "platform/Display.h"
#include "platform/headless/Headless.h"

namespace display_fixtures {

// Makes the headless screen refuse every depth above `depth`, so that the
// display's fallback from 32 bits settles on it.
inline void OfferDepthsUpTo(int32_t depth) {
  std::vector<int32_t> refused;
  for (int32_t d = 32; d > depth; d -= 8) refused.push_back(d);
  headless::RefuseDepths(refused);
}

using Rgb = std::tuple<int, int, int>;

inline void Put16(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

struct BmpOptions {
  uint32_t pixelOffset = 54;
  bool topDown = false;   // a negative height, rows stored top first
  uint16_t bitCount = 24;
  uint32_t compression = 0;
};

// A BMP with fill bytes at the row ends; `pixel(x, y)` with y from the top.
inline std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, const std::function<Rgb(int, int)>& pixel,
                                    BmpOptions o = {}) {
  const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
  std::vector<uint8_t> b(54, 0);
  b.resize(o.pixelOffset + std::size_t(stride) * height, 0xEE);  // 0xEE: fill and gap bytes
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, uint32_t(b.size()));
  Put32(b, 10, o.pixelOffset);
  Put32(b, 14, 40);
  Put32(b, 18, uint32_t(width));
  Put32(b, 22, uint32_t(o.topDown ? -height : height));
  Put16(b, 26, 1);
  Put16(b, 28, o.bitCount);
  Put32(b, 30, o.compression);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = &b[o.pixelOffset + std::size_t(o.topDown ? y : height - 1 - y) * stride];
    for (int32_t x = 0; x < width; ++x) {
      auto [r, g, bl] = pixel(x, y);
      row[x * 3] = uint8_t(bl);
      row[x * 3 + 1] = uint8_t(g);
      row[x * 3 + 2] = uint8_t(r);
    }
  }
  return b;
}

// A PCX header for a picture `width` bytes a plane line and `height` rows,
// followed by `data` as it stands.
inline std::vector<uint8_t> MakePcxRaw(int32_t width, int32_t height, const std::vector<uint8_t>& data,
                                       uint8_t version = 5) {
  std::vector<uint8_t> b(128, 0);
  b[0] = 10;
  b[1] = version;
  b[2] = 1;
  b[3] = 8;
  Put16(b, 4, 0);
  Put16(b, 6, 10);                         // minimum y
  Put16(b, 8, uint32_t(width - 1));
  Put16(b, 10, uint32_t(10 + height - 1));  // maximum y
  b[65] = 3;
  Put16(b, 66, uint32_t(width));
  b.resize(128 + data.size());
  for (std::size_t i = 0; i < data.size(); ++i) b[128 + i] = data[i];
  return b;
}

// A PCX of the picture, each value a byte of its own (values from 0xC0 as a run of 1).
inline std::vector<uint8_t> MakePcx(int32_t width, int32_t height, const std::function<Rgb(int, int)>& pixel) {
  std::vector<uint8_t> data;
  for (int32_t y = 0; y < height; ++y)
    for (int plane = 0; plane < 3; ++plane)
      for (int32_t x = 0; x < width; ++x) {
        auto rgb = pixel(x, y);
        int v = plane == 0 ? std::get<0>(rgb) : plane == 1 ? std::get<1>(rgb) : std::get<2>(rgb);
        if (v >= 0xC0) data.push_back(0xC1);
        data.push_back(uint8_t(v));
      }
  return MakePcxRaw(width, height, data);
}

// The display's pixel value of a colour: 5-6-5 at 16 bits, 0xRRGGBB otherwise.
inline uint32_t Encode(int depth, Rgb rgb) {
  auto [r, g, b] = rgb;
  if (depth == 16) return uint32_t((b >> 3) + ((g >> 2) << 5) + ((r >> 3) << 11));
  return uint32_t(b | g << 8 | r << 16);
}

inline uint8_t* At(const plat::Surface* s, int x, int y) {
  return s->pixels + std::size_t(y) * s->pitch + std::size_t(x) * (s->depth / 8);
}

// The pixel without the unused fourth byte.
inline uint32_t PixelAt(const plat::Surface* s, int x, int y) {
  const uint8_t* p = At(s, x, y);
  if (s->depth == 16) return uint32_t(p[0] | p[1] << 8);
  return uint32_t(p[0] | p[1] << 8 | p[2] << 16);
}

inline void SetPixel(plat::Surface* s, int x, int y, uint32_t v) {
  uint8_t* p = At(s, x, y);
  const int bpp = s->depth / 8;
  for (int i = 0; i < bpp && i < 3; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace display_fixtures
