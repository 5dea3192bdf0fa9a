/*
 * Widens rows of 24-bit and 16-bit pixels to 32 bits and expects blue in the low byte, then green,
 * then red, with a zero top byte. The 24-bit values are worked out in the test. The 16-bit ones
 * come from Widen565, so three fixed pixels at the end pin the actual colours.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/common/Internal.h"

namespace {

// Every width from 1 to 40 exercises the vector steps and their tails.
TEST(PixelRows, WideningMatchesThePixelLayouts) {
  for (int32_t width = 1; width <= 40; ++width) {
    std::vector<uint8_t> row24(std::size_t(width) * 3), row16(std::size_t(width) * 2);
    for (int32_t x = 0; x < width; ++x) {
      row24[x * 3] = uint8_t(x * 7);        // blue
      row24[x * 3 + 1] = uint8_t(x * 13 + 1);  // green
      row24[x * 3 + 2] = uint8_t(255 - x);   // red
      uint16_t p = uint16_t(x * 1723 + 31);
      row16[x * 2] = uint8_t(p);
      row16[x * 2 + 1] = uint8_t(p >> 8);
    }
    // Expected pixels have a zero top byte, so one that the widener skips keeps 0xDE there and
    // fails.
    std::vector<uint32_t> out24(std::size_t(width), 0xDEADBEEF), out16(std::size_t(width), 0xDEADBEEF);
    plat::detail::WidenRow24(row24.data(), out24.data(), width);
    plat::detail::WidenRow16(row16.data(), out16.data(), width);
    for (int32_t x = 0; x < width; ++x) {
      EXPECT_EQ(out24[x], uint32_t(x * 7 & 255) | uint32_t((x * 13 + 1) & 255) << 8 | uint32_t(255 - x) << 16)
          << width << " " << x;
      uint8_t r, g, b;
      plat::detail::Widen565(uint16_t(x * 1723 + 31), &r, &g, &b);
      EXPECT_EQ(out16[x], uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16) << width << " " << x;
    }
  }
  // Known values: white, the 16-bit colour key, black.
  const uint8_t keys[] = {0xFF, 0xFF, 0x1F, 0xF8, 0x00, 0x00};
  // Pixels are stored low byte first: 0x1F, 0xF8 is 0xF81F, full red and blue without green.
  uint32_t out[3];
  plat::detail::WidenRow16(keys, out, 3);
  EXPECT_EQ(out[0], 0xFFFFFFu);
  EXPECT_EQ(out[1], 0xFF00FFu);
  EXPECT_EQ(out[2], 0u);
}

}  // namespace
