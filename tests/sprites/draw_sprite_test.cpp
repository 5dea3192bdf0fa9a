// DrawSprite at each target depth: the compositing rules and the plain path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/headless/Headless.h"
#include "sprites/SpriteFixtures.h"
#include "sprites/SpriteLibrary.h"

using namespace sprites_test;

namespace {

constexpr int Grey = 100;

class DrawSpriteTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    headless::Reset();
    depth = GetParam();
    ASSERT_EQ(plat::CreateMemorySurface(800, 600, depth, &target), plat::DisplayResult::Ok);
    Fill(target, Encode(depth, Grey, Grey, Grey));
    InitSpriteLibrary(target);
  }
  void TearDown() override {
    plat::ReleaseSurface(target);
    for (plat::Surface* p : pictures) plat::ReleaseSurface(p);
  }
  // A picture of w x h pixels, each pixel(x, y) as 0xAARRGGBB.
  template <typename F>
  plat::Surface* Picture(int32_t w, int32_t h, F pixel) {
    plat::Surface* p = CreateImageSurface(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) SetPixel(p, x, y, pixel(x, y));
    pictures.push_back(p);
    return p;
  }
  plat::Surface* Solid(int32_t w, int32_t h, uint32_t argb) {
    return Picture(w, h, [=](int, int) { return argb; });
  }
  // The target's colour at (x, y) is within the 16-bit quantisation of (r, g, b).
  void ExpectColour(int32_t x, int32_t y, int r, int g, int b, int slack = 0) {
    const Colour c = ColourAt(target, x, y);
    const int tr = depth == 16 ? 8 : slack, tg = depth == 16 ? 4 : slack;
    EXPECT_LE(std::abs(c.r - r), tr) << "red at " << x << "," << y;
    EXPECT_LE(std::abs(c.g - g), tg) << "green at " << x << "," << y;
    EXPECT_LE(std::abs(c.b - b), tr) << "blue at " << x << "," << y;
  }
  bool Untouched(int32_t x, int32_t y) { return PixelAt(target, x, y) == Encode(depth, Grey, Grey, Grey); }
  bool Draw(plat::Surface* p, const plat::Rect* src, int32_t x, int32_t y, bool alpha, float opacity = 1.0f,
            float gamma = 0.0f, float angle = 0.0f, float sx = 1.0f, float sy = 1.0f) {
    return DrawSprite(p, src, target, x, y, sx, sy, angle, alpha, opacity, gamma);
  }

  int depth = 0;
  plat::Surface* target = nullptr;
  std::vector<plat::Surface*> pictures;
};

INSTANTIATE_TEST_SUITE_P(Depths, DrawSpriteTest, ::testing::Values(32, 24, 16),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });

TEST_P(DrawSpriteTest, StraightAlphaSourceOver) {
  // One column each: alpha 0, 128, 255, and magenta at 255 (no special meaning with alpha).
  plat::Surface* p = Picture(4, 1, [](int x, int) {
    const uint32_t v[] = {0x00C83200, 0x80C83200, 0xFFC83200, 0xFFFF00FF};
    return v[x];
  });
  EXPECT_TRUE(Draw(p, nullptr, 10, 10, true));
  EXPECT_TRUE(Untouched(10, 10));
  // (200, 50, 0) at 128 over grey 100: (c * 128 + 100 * 127) / 255, rounded.
  if (depth == 16) {
    ExpectColour(11, 10, 150, 75, 50);
  } else {
    EXPECT_EQ(ColourAt(target, 11, 10), (Colour{150, 75, 50}));
  }
  ExpectColour(12, 10, 200, 50, 0);
  ExpectColour(13, 10, 255, 0, 255);
  EXPECT_TRUE(Untouched(14, 10));
}

TEST_P(DrawSpriteTest, KeyedDrawIgnoresAlphaAndSkipsOnlyExactMagenta) {
  plat::Surface* p = Picture(4, 1, [](int x, int) {
    const uint32_t v[] = {0x00C83200, 0xFFFF00FF, 0x00FF00FF, 0xFFFE00FF};
    return v[x];
  });
  EXPECT_TRUE(Draw(p, nullptr, 10, 10, false));
  ExpectColour(10, 10, 200, 50, 0);  // alpha 0, drawn opaque
  EXPECT_TRUE(Untouched(11, 10));
  EXPECT_TRUE(Untouched(12, 10));
  ExpectColour(13, 10, 254, 0, 255);
}

TEST_P(DrawSpriteTest, OpacityMultipliesAlphaAndZeroSwitchesItOff) {
  plat::Surface* white = Solid(2, 1, 0xFFFFFFFF);
  plat::Surface* half = Solid(2, 1, 0x80FFFFFF);
  EXPECT_TRUE(Draw(white, nullptr, 10, 10, true, 0.0f));
  ExpectColour(10, 10, 255, 255, 255);
  EXPECT_TRUE(Draw(white, nullptr, 20, 10, true, 0.5f));
  ExpectColour(20, 10, 178, 178, 178, 1);  // 255 * 0.5 + 100 * 0.5
  EXPECT_TRUE(Draw(half, nullptr, 30, 10, true, 0.5f));
  ExpectColour(30, 10, 139, 139, 139, 1);  // alpha 64: (255 * 64 + 100 * 191) / 255
  // Opacity applies to keyed drawing too.
  EXPECT_TRUE(Draw(white, nullptr, 40, 10, false, 0.5f));
  ExpectColour(40, 10, 178, 178, 178, 1);
}

TEST_P(DrawSpriteTest, GammaBendsColourChannels) {
  plat::Surface* p = Solid(1, 1, 0xFF804000);
  EXPECT_TRUE(Draw(p, nullptr, 10, 10, true, 1.0f, 2.0f));
  ExpectColour(10, 10, 64, 16, 0, 1);  // 255 * (c / 255) ^ 2
  EXPECT_TRUE(Draw(p, nullptr, 11, 10, false, 0.0f, 0.5f));
  ExpectColour(11, 10, 181, 128, 0, 1);  // 255 * (c / 255) ^ 0.5
}

TEST_P(DrawSpriteTest, QuarterTurnAboutTheUnscaledCentre) {
  // 40 x 20 at (100, 100): red left half, blue right half.
  plat::Surface* p = Picture(40, 20, [](int x, int) { return x < 20 ? 0xFFFF0000u : 0xFF0000FFu; });
  EXPECT_TRUE(Draw(p, nullptr, 100, 100, true, 1.0f, 0.0f, 90.0f));
  // Clockwise about (120, 110): now 20 wide and 40 tall, x 110..129, y 90..129,
  // the left half on top.
  ExpectColour(110, 90, 255, 0, 0);
  ExpectColour(129, 109, 255, 0, 0);
  ExpectColour(110, 110, 0, 0, 255);
  ExpectColour(129, 129, 0, 0, 255);
  EXPECT_TRUE(Untouched(109, 100));
  EXPECT_TRUE(Untouched(130, 100));
  EXPECT_TRUE(Untouched(120, 89));
  EXPECT_TRUE(Untouched(120, 130));
  EXPECT_TRUE(Untouched(100, 100));  // a corner of the unturned picture

  // Scale 2: the destination is 80 x 40, and the pivot stays at (120, 110).
  Fill(target, Encode(depth, Grey, Grey, Grey));
  EXPECT_TRUE(Draw(p, nullptr, 100, 100, true, 1.0f, 0.0f, 90.0f, 2.0f, 2.0f));
  // Turned: x 90..129, y 90..169.
  ExpectColour(91, 91, 255, 0, 0);
  ExpectColour(128, 168, 0, 0, 255);
  EXPECT_TRUE(Untouched(89, 120));
  EXPECT_TRUE(Untouched(130, 120));
  EXPECT_TRUE(Untouched(150, 120));
  EXPECT_TRUE(Untouched(110, 170));
}

TEST_P(DrawSpriteTest, ScaledDestinationIsTruncated) {
  plat::Surface* ten = Solid(10, 2, 0xFF00FF00);
  plat::Surface* five = Solid(5, 2, 0xFF00FF00);
  for (bool alpha : {true, false}) {
    SCOPED_TRACE(alpha ? "composited" : "plain");
    Fill(target, Encode(depth, Grey, Grey, Grey));
    const float opacity = alpha ? 1.0f : 0.0f;  // opacity 0 and no alpha: the plain path
    EXPECT_TRUE(Draw(ten, nullptr, 10, 10, alpha, opacity, 0, 0, 2.0f, 1.0f));
    ExpectColour(29, 11, 0, 255, 0);
    EXPECT_TRUE(Untouched(30, 11));
    EXPECT_TRUE(Untouched(10, 12));
    EXPECT_TRUE(Draw(five, nullptr, 10, 20, alpha, opacity, 0, 0, 1.5f, 1.5f));  // 7.5 x 3 -> 7 x 3
    ExpectColour(16, 22, 0, 255, 0);
    EXPECT_TRUE(Untouched(17, 21));
    EXPECT_TRUE(Untouched(12, 23));
  }
}

TEST_P(DrawSpriteTest, DegenerateScales) {
  plat::Surface* p = Solid(4, 4, 0xFF00FF00);
  // No size: nothing drawn; the plain path reports it.
  EXPECT_TRUE(Draw(p, nullptr, 10, 10, true, 1.0f, 0, 0, 0.0f, 1.0f));
  EXPECT_FALSE(Draw(p, nullptr, 10, 10, false, 0.0f, 0, 0, 1.0f, 0.0f));
  EXPECT_FALSE(Draw(p, nullptr, 10, 10, false, 0.0f, 0, 0, std::nanf(""), 1.0f));
  EXPECT_TRUE(Untouched(10, 10));
  // A negative scale mirrors into the rectangle to the left of x.
  EXPECT_TRUE(Draw(p, nullptr, 20, 10, true, 1.0f, 0, 0, -1.0f, 1.0f));
  ExpectColour(16, 10, 0, 255, 0);
  EXPECT_TRUE(Untouched(20, 10));
  // Enormous scales stay inside the target.
  EXPECT_TRUE(Draw(p, nullptr, 700, 500, true, 1.0f, 0, 0, 1e30f, 1e30f));
  ExpectColour(799, 599, 0, 255, 0);
  EXPECT_TRUE(Untouched(699, 500));
}

TEST_P(DrawSpriteTest, SourceRectangleSelectsAFrameAndNoneDrawsTheStrip) {
  // A strip of two 1 x 2 frames: red on top, green below.
  plat::Surface* strip = Picture(1, 4, [](int, int y) { return y < 2 ? 0xFFFF0000u : 0xFF00FF00u; });
  const plat::Rect frame1{0, 2, 1, 4};
  EXPECT_TRUE(Draw(strip, &frame1, 10, 10, true));
  ExpectColour(10, 10, 0, 255, 0);
  ExpectColour(10, 11, 0, 255, 0);
  EXPECT_TRUE(Untouched(10, 12));
  EXPECT_TRUE(Draw(strip, nullptr, 20, 10, false));
  ExpectColour(20, 10, 255, 0, 0);
  ExpectColour(20, 13, 0, 255, 0);
  // A frame rectangle reaching below the picture draws only what is there.
  const plat::Rect tooTall{0, 2, 1, 8};
  EXPECT_TRUE(Draw(strip, &tooTall, 30, 10, true));
  ExpectColour(30, 11, 0, 255, 0);
  EXPECT_TRUE(Untouched(30, 12));
}

TEST_P(DrawSpriteTest, MissingPictureOrTargetDrawsNothing) {
  EXPECT_FALSE(DrawSprite(nullptr, nullptr, target, 0, 0, 1, 1, 0, true, 1, 0));
  plat::Surface* p = Solid(2, 2, 0xFFFFFFFF);
  EXPECT_FALSE(DrawSprite(p, nullptr, nullptr, 0, 0, 1, 1, 0, true, 1, 0));
  EXPECT_TRUE(Untouched(0, 0));
}

TEST_P(DrawSpriteTest, CompositedDrawIsCutOffAtTheTargetEdges) {
  plat::Surface* p = Picture(20, 20, [](int x, int y) { return 0xFF000000u | uint32_t(x * 10) << 16 | uint32_t(y * 10); });
  EXPECT_TRUE(Draw(p, nullptr, -5, -7, true));
  ExpectColour(0, 0, 50, 0, 70);
  ExpectColour(14, 12, 190, 0, 190);
  EXPECT_TRUE(Untouched(15, 0));
  EXPECT_TRUE(Draw(p, nullptr, 790, 595, false));
  ExpectColour(799, 599, 90, 0, 40);
  EXPECT_TRUE(Draw(p, nullptr, 900, 100, true));  // wholly outside: nothing to do
}

TEST_P(DrawSpriteTest, PlainPathClipsToTheDisplay) {
  // 100 x 10, column x coloured x: red = x, blue 200, green 0 except magenta at column 50.
  plat::Surface* p = Picture(100, 10, [](int x, int) { return x == 50 ? 0xFFFF00FFu : 0xFF0000C8u | uint32_t(x) << 16; });
  EXPECT_TRUE(Draw(p, nullptr, -30, 10, false, 0.0f));
  ExpectColour(0, 10, 30, 0, 200);   // column 30 at x 0
  ExpectColour(69, 19, 99, 0, 200);  // column 99 at x 69
  EXPECT_TRUE(Untouched(20, 10));    // the magenta column
  EXPECT_TRUE(Untouched(70, 10));

  EXPECT_TRUE(Draw(p, nullptr, 750, 595, false, 0.0f));
  ExpectColour(750, 595, 0, 0, 200);
  ExpectColour(799, 599, 49, 0, 200);
  EXPECT_TRUE(Untouched(750, 594));

  EXPECT_FALSE(Draw(p, nullptr, 800, 10, false, 0.0f));  // wholly to the right
  EXPECT_FALSE(Draw(p, nullptr, 10, 600, false, 0.0f));  // wholly below
  EXPECT_FALSE(Draw(p, nullptr, 10, -11, false, 0.0f));  // wholly above
}

TEST_P(DrawSpriteTest, FastCasesMatchTheGeneralSampler) {
  // Random pixels of every alpha, odd widths to reach the ends of the vector
  // loops, many wholly opaque and wholly clear runs; the same picture drawn
  // through the general sampler (gamma 1.0 changes nothing) must agree.
  std::srand(7);
  auto rnd = [] { return uint32_t(std::rand()) & 0xFFFF; };
  for (int32_t w : {1, 3, 4, 7, 8, 9, 15, 16, 17, 33, 64}) {
    plat::Surface* p = Picture(w, 3, [&](int x, int y) {
      uint32_t colour = (rnd() << 8 ^ rnd()) & 0xFFFFFF;
      if ((x + y) % 5 == 0) colour = 0xFF00FF;
      const uint32_t mode = (x / 8 + y) % 3;
      const uint32_t a = mode == 0 ? 255u : mode == 1 ? 0u : rnd() & 0xFF;
      return a << 24 | colour;
    });
    for (bool alpha : {true, false}) {
      SCOPED_TRACE("width " + std::to_string(w) + (alpha ? " alpha" : " keyed"));
      plat::Surface* fast = nullptr;
      plat::Surface* general = nullptr;
      ASSERT_EQ(plat::CreateMemorySurface(80, 5, depth, &fast), plat::DisplayResult::Ok);
      ASSERT_EQ(plat::CreateMemorySurface(80, 5, depth, &general), plat::DisplayResult::Ok);
      for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 80; ++x) {
          const uint32_t v = Encode(depth, x * 3, y * 50, 255 - x) | (depth == 32 ? uint32_t(x * 3) << 24 : 0u);
          SetPixel(fast, x, y, v);
          SetPixel(general, x, y, v);
        }
      EXPECT_TRUE(DrawSprite(p, nullptr, fast, 5, 1, 1, 1, 0, alpha, 1.0f, 0.0f));
      EXPECT_TRUE(DrawSprite(p, nullptr, general, 5, 1, 1, 1, 0, alpha, 1.0f, 1.0f));
      for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 80; ++x) ASSERT_EQ(PixelAt(fast, x, y), PixelAt(general, x, y)) << x << "," << y;
      plat::ReleaseSurface(fast);
      plat::ReleaseSurface(general);
    }
  }
}

TEST(DrawSpriteFourthByte, IsTheSourceOverAlpha) {
  headless::Reset();
  plat::Surface* target = nullptr;
  ASSERT_EQ(plat::CreateMemorySurface(8, 1, 32, &target), plat::DisplayResult::Ok);
  InitSpriteLibrary(target);
  plat::Surface* p = CreateImageSurface(8, 1);
  for (int x = 0; x < 8; ++x) SetPixel(p, x, 0, x < 4 ? 0x80102030u : 0xFF102030u);
  SetPixel(target, 0, 0, 0x00000000);  // fourth byte 0 under alpha 128: 128
  SetPixel(target, 1, 0, 0xFF000000);  // 255 stays 255
  EXPECT_TRUE(DrawSprite(p, nullptr, target, 0, 0, 1, 1, 0, true, 1, 0));
  EXPECT_EQ(PixelAt(target, 0, 0) >> 24, 128u);
  EXPECT_EQ(PixelAt(target, 1, 0) >> 24, 255u);
  EXPECT_EQ(PixelAt(target, 5, 0), 0xFF102030u);
  plat::ReleaseSurface(p);
  plat::ReleaseSurface(target);
}

}  // namespace
