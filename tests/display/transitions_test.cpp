#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "display/Display.h"
#include "display/Fixtures.h"
#include "display/Transitions.h"
#include "platform/headless/Headless.h"

using namespace display_fixtures;

namespace {

// The component rule, written out per depth for the tests: c = ((a - b) * p) / 100 + b,
// truncating toward zero.
uint32_t Expected(int depth, uint32_t a, uint32_t b, int p) {
  auto mix = [p](int ca, int cb) { return ((ca - cb) * p) / 100 + cb; };
  if (depth == 16)
    return uint32_t(mix(a >> 11, b >> 11) * 2048 + mix((a >> 5) & 63, (b >> 5) & 63) * 32 + mix(a & 31, b & 31));
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) out |= uint32_t(mix((a >> shift) & 255, (b >> shift) & 255)) << shift;
  return out;
}

class Transitions : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    headless::Reset();
    display_fixtures::OfferDepthsUpTo(GetParam());
    ASSERT_TRUE(InitDisplay());
    depth = DisplayDepth;
    ASSERT_EQ(depth, GetParam());
  }
  void TearDown() override { ReleaseDisplay(); }

  uint32_t Mask() const { return depth == 16 ? 0xFFFFu : 0xFFFFFFu; }
  void Fill(plat::Surface* s, uint32_t (*f)(int, int, uint32_t)) {
    for (int y = 0; y < ScreenHeight; ++y)
      for (int x = 0; x < ScreenWidth; ++x) SetPixel(s, x, y, f(x, y, Mask()));
  }
  // Source and target pictures; the target has the colour key at x % 7 == 3.
  static uint32_t SourcePixel(int x, int y, uint32_t mask) { return (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) & mask; }
  static uint32_t TargetPixel(int x, int y, uint32_t mask) {
    if (x % 7 == 3) return mask == 0xFFFF ? 0xF81Fu : 0xFF00FFu;
    return (uint32_t(y) * 2246822519u ^ uint32_t(x) * 3266489917u) & mask;
  }
  static uint32_t BackPixel(int x, int y, uint32_t mask) { return uint32_t(x * 3 + y * 5) & mask; }

  // Snapshot 1 and 0 hold the pictures, both captured over `region`.
  void PrepareFade(const ScreenRect* region) {
    Fill(SnapshotSurface[1], SourcePixel);
    Fill(SnapshotSurface[0], TargetPixel);
    CaptureFadeSource(region);
    CaptureFadeTarget(region);
    Fill(BackBuffer, BackPixel);
  }
  int depth = 0;
};

TEST_P(Transitions, CrossfadeIsBitExactAtEveryPercent) {
  // Every pair of component values: a = x, b = y over a 256 x 256 block at an
  // odd left edge; its rows are a little wider so that the wide vector loop,
  // the narrow one and the last few pixels all run.
  const int side = depth == 16 ? 64 : 256;
  const ScreenRect region{3, 3 + side + (depth == 16 ? 13 : 6), 10, 10 + side};
  auto component = [&](int v, int shiftPart) -> uint32_t {
    if (depth != 16) return uint32_t(v) * 0x010101u;
    const int r = (v + shiftPart) & 31, g = v & 63, b = (v * 3 + shiftPart) & 31;
    return uint32_t(r << 11 | g << 5 | b);
  };
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) {
      // Neither is ever the colour key, so keyed steps must give the same.
      SetPixel(SnapshotSurface[0], x, y, component((x - 3) & (side - 1), 0));
      SetPixel(SnapshotSurface[1], x, y, component((y - 10) & (side - 1), 5));
    }
  std::vector<uint32_t> a(std::size_t(ScreenWidth) * ScreenHeight), b(a.size());
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) {
      a[std::size_t(y) * ScreenWidth + x] = PixelAt(SnapshotSurface[0], x, y);
      b[std::size_t(y) * ScreenWidth + x] = PixelAt(SnapshotSurface[1], x, y);
    }
  CaptureFadeSource(&region);
  CaptureFadeTarget(&region);
  for (int keyed : {0, 1})
    for (int p = 0; p <= 100; ++p) {
      CrossfadeStep(p, &region, keyed);
      for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x) {
          const std::size_t i = std::size_t(y) * ScreenWidth + x;
          const uint32_t want = Expected(depth, a[i], b[i], p);
          ASSERT_EQ(PixelAt(SnapshotSurface[0], x, y), want) << x << "," << y << " at " << p << "% keyed " << keyed;
          ASSERT_EQ(PixelAt(BackBuffer, x, y), want) << x << "," << y << " at " << p << "%";
        }
    }
}

TEST_P(Transitions, CrossfadeEndsAndTheKey) {
  PrepareFade(nullptr);
  const uint32_t key = ColourKey;
  // 0 per cent is the source, 100 the target, unkeyed: the key is drawn as a colour.
  CrossfadeStep(0, nullptr, 0);
  for (int y = 0; y < ScreenHeight; y += 37)
    for (int x = 0; x < ScreenWidth; ++x) ASSERT_EQ(PixelAt(BackBuffer, x, y), SourcePixel(x, y, Mask()));
  CrossfadeStep(100, nullptr, 0);
  for (int y = 0; y < ScreenHeight; y += 37)
    for (int x = 0; x < ScreenWidth; ++x) ASSERT_EQ(PixelAt(BackBuffer, x, y), TargetPixel(x, y, Mask()));

  // Keyed: the target's key stays in snapshot 0 and the back buffer shows through.
  Fill(BackBuffer, BackPixel);
  for (int p : {0, 50, 100}) {
    CrossfadeStep(p, nullptr, 1);
    for (int y = 0; y < ScreenHeight; y += 41)
      for (int x = 0; x < ScreenWidth; ++x) {
        const uint32_t blended = Expected(depth, TargetPixel(x, y, Mask()), SourcePixel(x, y, Mask()), p);
        if (x % 7 == 3) {
          ASSERT_EQ(PixelAt(SnapshotSurface[0], x, y), key);
          ASSERT_EQ(PixelAt(BackBuffer, x, y), BackPixel(x, y, Mask())) << x << "," << y;
        } else {
          ASSERT_EQ(PixelAt(SnapshotSurface[0], x, y), blended);
          // A blend that happens to be the key is not copied either.
          ASSERT_EQ(PixelAt(BackBuffer, x, y), blended == key ? BackPixel(x, y, Mask()) : blended);
        }
      }
    Fill(BackBuffer, BackPixel);
  }
}

TEST_P(Transitions, TruncationTowardZeroAndPercentOutOfRange) {
  // Two pixels: a 200 over b 100, and a 100 over b 201 in every component.
  const uint32_t hi = depth == 16 ? (20u << 11 | 40u << 5 | 20u) : 0xC8C8C8u;
  const uint32_t lo = depth == 16 ? (10u << 11 | 21u << 5 | 11u) : 0x646464u;
  const uint32_t up = depth == 16 ? (21u << 11 | 41u << 5 | 21u) : 0xC9C9C9u;
  SetPixel(SnapshotSurface[0], 0, 0, hi);
  SetPixel(SnapshotSurface[1], 0, 0, lo);
  SetPixel(SnapshotSurface[0], 1, 0, lo);
  SetPixel(SnapshotSurface[1], 1, 0, up);
  const ScreenRect two{0, 2, 0, 1};
  CaptureFadeSource(&two);
  CaptureFadeTarget(&two);
  CrossfadeStep(50, &two, 0);
  if (depth == 16) {
    EXPECT_EQ(PixelAt(BackBuffer, 0, 0), 15u << 11 | 30u << 5 | 15u);
    EXPECT_EQ(PixelAt(BackBuffer, 1, 0), 16u << 11 | 31u << 5 | 16u);  // -5.5 -> -5, -10 -> -10, -5 -> -5
  } else {
    EXPECT_EQ(PixelAt(BackBuffer, 0, 0), 0x969696u);  // 150
    EXPECT_EQ(PixelAt(BackBuffer, 1, 0), 0x979797u);  // 151: -50.5 is truncated to -50
  }
  // Out of range: nothing changes anywhere.
  SetPixel(SnapshotSurface[0], 0, 0, 0x123);
  SetPixel(BackBuffer, 0, 0, 0x456);
  for (int p : {-1, 101}) {
    CrossfadeStep(p, nullptr, 0);
    CrossfadeStep(p, nullptr, 1);
    EXPECT_EQ(PixelAt(SnapshotSurface[0], 0, 0), 0x123u);
    EXPECT_EQ(PixelAt(BackBuffer, 0, 0), 0x456u);
  }
}

TEST_P(Transitions, AStepChangesOnlyItsRegion) {
  PrepareFade(nullptr);
  const ScreenRect region{100, 300, 50, 80};
  CrossfadeStep(100, &region, 0);
  for (int y = 40; y < 90; ++y)
    for (int x = 90; x < 310; ++x) {
      const bool inside = x >= 100 && x < 300 && y >= 50 && y < 80;
      ASSERT_EQ(PixelAt(BackBuffer, x, y), inside ? TargetPixel(x, y, Mask()) : BackPixel(x, y, Mask())) << x << "," << y;
    }
}

TEST_P(Transitions, SnapshotCopiesShiftAndCut) {
  Fill(BackBuffer, SourcePixel);
  SaveToSnapshot(2, 0, 0, ScreenWidth, ScreenHeight);
  auto saved = [&](int x, int y) { return SourcePixel(x, y, Mask()); };
  struct Case {
    int shiftX, shiftY, left, top, right, bottom;
    CornerRect drawn;  // where the back buffer changes
  };
  const Case cases[] = {
      {0, -100, 226, 0, 575, 306, {226, 0, 575, 306}},   // the slide: saved rows 100 to 405 at 0 to 305
      {100, 0, 0, 0, 800, 600, {100, 0, 800, 600}},      // S starts left of the screen: D loses its left 100
      {-100, 0, 0, 0, 800, 600, {0, 0, 700, 600}},       // S ends past the right: D loses its right 100
      {0, 50, 0, 0, 800, 600, {0, 50, 800, 600}},
      {0, 0, -50, 580, 60, 650, {0, 580, 60, 600}},      // D itself off the screen on two sides
      {30, 0, 790, 0, 900, 10, {790, 0, 800, 10}},
  };
  for (const Case& c : cases) {
    ClearBackBuffer();
    CopySnapshotToBack(2, c.shiftX, c.shiftY, 0, c.left, c.top, c.right, c.bottom);
    for (int y = 0; y < ScreenHeight; y += 5)
      for (int x = 0; x < ScreenWidth; x += 3) {
        const bool in = x >= c.drawn.left && x < c.drawn.right && y >= c.drawn.top && y < c.drawn.bottom;
        ASSERT_EQ(PixelAt(BackBuffer, x, y), in ? saved(x - c.shiftX, y - c.shiftY) : 0u)
            << "shift " << c.shiftX << "," << c.shiftY << " at " << x << "," << y;
      }
  }
  // Keyed: the key is not copied.
  Fill(BackBuffer, BackPixel);
  SetPixel(SnapshotSurface[2], 10, 10, ColourKey);
  CopySnapshotToBack(2, 0, 0, 1, 0, 0, 20, 20);
  EXPECT_EQ(PixelAt(BackBuffer, 10, 10), BackPixel(10, 10, Mask()));
  EXPECT_EQ(PixelAt(BackBuffer, 11, 10), saved(11, 10));
}

TEST_P(Transitions, TheQuestionAreaSlidesUp) {
  Fill(BackBuffer, SourcePixel);
  SaveQuestionArea();
  for (int v : {0, 100, 405, 406}) {
    ClearBackBuffer();
    DrawQuestionAreaSlidUp(v);
    for (int y = 0; y < ScreenHeight; y += 3)
      for (int x = 200; x < 600; x += 7) {
        const bool in = x >= 226 && x < 575 && y < 406 - v;
        ASSERT_EQ(PixelAt(BackBuffer, x, y), in ? SourcePixel(x, y + v, Mask()) : 0u) << v << ": " << x << "," << y;
      }
  }
  // Only the area was saved.
  EXPECT_EQ(PixelAt(SnapshotSurface[2], 225, 0), 0u);
  EXPECT_EQ(PixelAt(SnapshotSurface[2], 226, 405), SourcePixel(226, 405, Mask()));
  EXPECT_EQ(PixelAt(SnapshotSurface[2], 226, 406), 0u);
}

TEST_P(Transitions, LostSurfacesAreRestoredAndAFailedRestoreReleasesTheDisplay) {
  PrepareFade(nullptr);
  headless::InjectSurfaceResult(plat::SurfaceKind::Offscreen, plat::DisplayResult::StillDrawing, 2);
  headless::InjectSurfaceResult(plat::SurfaceKind::BackBuffer, plat::DisplayResult::SurfaceLost, 1);
  CrossfadeStep(100, nullptr, 0);
  EXPECT_TRUE(DisplayReady());
  EXPECT_EQ(PixelAt(BackBuffer, 1, 1), TargetPixel(1, 1, Mask()));

  headless::InjectSurfaceResult(plat::SurfaceKind::Offscreen, plat::DisplayResult::SurfaceLost, 1);
  headless::FailRestores(1);
  CrossfadeStep(50, nullptr, 0);
  EXPECT_FALSE(DisplayReady());
  // Everything afterwards does nothing.
  CaptureFadeTarget(nullptr);
  CaptureFadeSource(nullptr);
  CrossfadeStep(50, nullptr, 1);
  SaveToSnapshot(2, 0, 0, 800, 600);
  CopySnapshotToBack(2, 0, 0, 0, 0, 0, 800, 600);
  DrawQuestionAreaSlidUp(10);
}

INSTANTIATE_TEST_SUITE_P(Depths, Transitions, ::testing::Values(32, 24, 16));

TEST(TransitionsRect, NoneIsTheWholeScreen) {
  CornerRect r;
  ToScreenRect(nullptr, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 800);
  EXPECT_EQ(r.bottom, 600);
  const ScreenRect region{1, 2, 3, 4};  // left, right, top, bottom
  ToScreenRect(&region, &r);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 3);
  EXPECT_EQ(r.right, 2);
  EXPECT_EQ(r.bottom, 4);
}

}  // namespace
