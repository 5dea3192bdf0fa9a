/*
 * Exercises the display device on the headless platform: opening it at a colour depth, blitting,
 * presenting and recovering lost surfaces. The fixture's bitmap encodes its own coordinates as
 * colours, so a pixel read from the back buffer tells which source pixel landed there. Display
 * state lives in globals, so the headless platform is reset before InitDisplay and the display
 * released afterwards. Results injected into the headless platform stand in for busy or lost
 * surfaces.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "display/Bitmaps.h"
#include "display/Fixtures.h"
#include "display/Display.h"
#include "platform/headless/Headless.h"
#include "support/TempDir.h"

using testing_support::TempDir;

namespace {

// The picture of the fixture: red = x, green = y, blue = 7, magenta at (5, 5).
std::tuple<int, int, int> FixturePixel(int x, int y) {
  if (x == 5 && y == 5) return {255, 0, 255};
  return {x, y, 7};
}

// Packs a colour the way PixelAt reads it back. At 16 bits the low 3, 2 and 3 bits are dropped, so
// x from 8 to 15 gives the same red and a small shift can go unnoticed there.
uint32_t Encode(int depth, std::tuple<int, int, int> rgb) {
  auto [r, g, b] = rgb;
  if (depth == 16) return uint32_t((b >> 3) + ((g >> 2) << 5) + ((r >> 3) << 11));
  return uint32_t(b | g << 8 | r << 16);
}

// The pitch is in bytes, so rows are stepped before the pixel type matters. At 32 bits the fourth
// byte is ignored.
uint32_t PixelAt(const plat::Surface* s, int x, int y) {
  const uint8_t* p = s->pixels + std::size_t(y) * s->pitch + std::size_t(x) * (s->depth / 8);
  if (s->depth == 16) return uint32_t(p[0] | p[1] << 8);
  return uint32_t(p[0] | p[1] << 8 | p[2] << 16);
}

class DisplayDevice : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    headless::Reset();
    // A global that outlives a test; the pacing test needs its first present not to wait.
    FrameDeadline = 0;
    display_fixtures::OfferDepthsUpTo(GetParam());
    testing_support::WriteFile("Graphic_resource/Main/Main.BMP", testing_support::MakeBmp24(100, 80, FixturePixel));
    // A fatal failure here keeps the test body from running, but TearDown still runs.
    ASSERT_TRUE(InitDisplay());
    ASSERT_EQ(DisplayDepth, GetParam());
    LoadBitmap(record, 13, 1);
    ASSERT_EQ(record.width, 100);
    ASSERT_EQ(record.frameHeight, 80);
    ClearBackBuffer();
  }
  void TearDown() override {
    ReleaseBitmaps();
    ReleaseDisplay();
  }
  // Checks that back buffer pixel (bx, by) shows the fixture's (sx, sy).
  void ExpectShows(int bx, int by, int sx, int sy) {
    EXPECT_EQ(PixelAt(BackBuffer, bx, by), Encode(DisplayDepth, FixturePixel(sx, sy)))
        << "back " << bx << "," << by << " from " << sx << "," << sy;
  }
  void ExpectBlack(int bx, int by) { EXPECT_EQ(PixelAt(BackBuffer, bx, by), 0u) << bx << "," << by; }

  TempDir dir;
  BitmapRecord record{};
};

TEST_P(DisplayDevice, ModeFallsBackAndSetsTheKey) {
  // Both values are the fixture's magenta: 31 << 11 | 31 is 0xF81F.
  EXPECT_EQ(ColourKey, GetParam() == 16 ? 0xF81Fu : 0xFF00FFu);
  ASSERT_NE(SnapshotSurface[2], nullptr);
  EXPECT_EQ(SnapshotSurface[2]->depth, GetParam());
}

TEST_P(DisplayDevice, BlitsAreClippedToTheScreenAndTheClip) {
  // Ten columns fall off the left edge, so column 10 lands at 0 and column 99 at 89.
  BlitToBackBuffer(record, 0, -10, 0, nullptr, false);
  ExpectShows(0, 0, 10, 0);
  ExpectShows(89, 79, 99, 79);
  ExpectBlack(90, 0);

  ClearBackBuffer();
  BlitToBackBuffer(record, 0, 750, 10, nullptr, false);
  ExpectShows(750, 10, 0, 0);
  ExpectShows(799, 89, 49, 79);

  ClearBackBuffer();
  // The order is left, right, top, bottom. The picture starts at 400, so a clip top of 425 hides
  // its first 25 rows.
  ScreenRect clip{0, 800, 425, 600};
  BlitToBackBuffer(record, 0, 0, 400, &clip, false);
  ExpectBlack(0, 424);
  ExpectShows(0, 425, 0, 25);
  ExpectShows(99, 479, 99, 79);

  ClearBackBuffer();
  BlitToBackBuffer(record, 0, 10, 560, nullptr, false);  // bottom cut at 600
  ExpectShows(10, 599, 0, 39);
}

TEST_P(DisplayDevice, FramesOfAStripAndTheKey) {
  BitmapRecord strip{};
  LoadBitmap(strip, 13, 4);  // four frames of 20 rows
  ASSERT_EQ(strip.frameHeight, 20);
  // Frame 3 starts at row 3 * 20 = 60 of the bitmap.
  BlitToBackBuffer(strip, 3, 200, 200, nullptr, false);
  ExpectShows(200, 200, 0, 60);
  ExpectShows(299, 219, 99, 79);
  ExpectBlack(200, 220);

  ClearBackBuffer();
  BlitToBackBuffer(record, 0, 0, 0, nullptr, true);
  ExpectBlack(5, 5);  // the colour key is not copied
  ExpectShows(6, 5, 6, 5);
  BlitToBackBuffer(record, 0, 0, 0, nullptr, false);
  EXPECT_EQ(PixelAt(BackBuffer, 5, 5), ColourKey);
}

TEST_P(DisplayDevice, AnUnfilledRecordDrawsNothing) {
  BitmapRecord never{};
  BlitToBackBuffer(never, 0, 0, 0, nullptr, false);
  ExpectBlack(0, 0);
  EXPECT_TRUE(DisplayReady());
}

TEST_P(DisplayDevice, PresentsArePacedAndTheBackBufferKeepsTheScreen) {
  BlitToBackBuffer(record, 0, 0, 0, nullptr, false);
  uint32_t t0 = headless::PeekClock();
  PresentFrame();
  uint32_t t1 = headless::PeekClock();
  EXPECT_LT(t1 - t0, 5u);  // the first present does not wait
  // Called straight after the first, so the time measured is the pacing wait.
  PresentFrame();
  uint32_t t2 = headless::PeekClock();
  EXPECT_GE(t2 - t1, 15u);
  EXPECT_LT(t2 - t1, 20u);
  ASSERT_NE(PrimarySurface, nullptr);
  // Compares whole rows, padding included, which relies on both surfaces having the same pitch.
  EXPECT_EQ(std::memcmp(PrimarySurface->pixels, BackBuffer->pixels, std::size_t(BackBuffer->pitch) * 600), 0);
  ExpectShows(50, 50, 50, 50);
}

TEST_P(DisplayDevice, LostAndBusySurfacesAreRestoredAndRetried) {
  // The blit has to outlast three busy results.
  headless::InjectSurfaceResult(plat::SurfaceKind::BackBuffer, plat::DisplayResult::StillDrawing, 3);
  BlitToBackBuffer(record, 0, 0, 0, nullptr, false);
  ExpectShows(1, 1, 1, 1);

  ClearBackBuffer();
  headless::InjectSurfaceResult(plat::SurfaceKind::BackBuffer, plat::DisplayResult::SurfaceLost, 1);
  BlitToBackBuffer(record, 0, 0, 0, nullptr, false);
  ExpectShows(1, 1, 1, 1);
  EXPECT_FALSE(BackBuffer->lost);

  headless::InjectSurfaceResult(plat::SurfaceKind::Primary, plat::DisplayResult::SurfaceLost, 1);
  uint32_t frames = headless::FramesPresented();
  PresentFrame();
  EXPECT_EQ(headless::FramesPresented(), frames + 1);  // flipped again after the restore
}

TEST_P(DisplayDevice, AFailedRestoreReleasesTheDisplay) {
  headless::InjectSurfaceResult(plat::SurfaceKind::BackBuffer, plat::DisplayResult::SurfaceLost, 1);
  headless::FailRestores(1);
  BlitToBackBuffer(record, 0, 0, 0, nullptr, false);
  EXPECT_FALSE(DisplayReady());
  EXPECT_EQ(PrimarySurface, nullptr);
  EXPECT_EQ(SnapshotSurface[0], nullptr);
  // Drawing afterwards does nothing and does not crash.
  BlitToBackBuffer(record, 0, 0, 0, nullptr, false);
  ClearBackBuffer();
  PresentFrame();
  // TearDown releases once more, so releasing a display that is already gone must be harmless.
  ReleaseDisplay();
}

TEST_P(DisplayDevice, AFailedRestoreInAFlipReturnsWithoutWaiting) {
  // Leaves a deadline pending; without the early return, FlipAndPace would wait about 15 ms.
  PresentFrame();
  headless::InjectSurfaceResult(plat::SurfaceKind::Primary, plat::DisplayResult::SurfaceLost, 1);
  headless::FailRestores(1);
  uint32_t t0 = headless::PeekClock();
  FlipAndPace();
  EXPECT_LT(headless::PeekClock() - t0, 5u);
  EXPECT_FALSE(DisplayReady());
}

INSTANTIATE_TEST_SUITE_P(Depths, DisplayDevice, ::testing::Values(32, 24, 16));

TEST(DisplayInit, EveryRefusedDepthFailsAndReleasesEverything) {
  headless::Reset();
  headless::RefuseDepths({32, 24, 16});
  EXPECT_FALSE(InitDisplay());
  EXPECT_EQ(PrimarySurface, nullptr);
  EXPECT_EQ(BackBuffer, nullptr);
  // Accepts the depths again, so the next failure comes from creating a surface.
  headless::Reset();
  headless::FailSurfaceCreation(1);
  EXPECT_FALSE(InitDisplay());
  EXPECT_EQ(SnapshotSurface[0], nullptr);
  headless::Reset();
  // Success here shows that two failed attempts leave nothing that blocks a later one.
  EXPECT_TRUE(InitDisplay());
  EXPECT_EQ(DisplayDepth, 32);
  ReleaseDisplay();
  ReleaseDisplay();  // any number of times
}

}  // namespace
