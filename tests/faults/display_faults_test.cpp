// The display lost or still drawing at each kind of operation the game makes:
// a busy surface is asked again until the operation is done; a lost one is
// restored and the operation done; a restore that fails releases the whole
// display (a picture file's lock, which the sprite library does not restore,
// loads nothing instead).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/Bitmaps.h"
#include "display/Display.h"
#include "display/Fixtures.h"
#include "platform/headless/Headless.h"
#include "sprites/SpriteFixtures.h"
#include "sprites/SpriteLibrary.h"
#include "support/TempDir.h"

using display_fixtures::Rgb;
using plat::DisplayResult;
using plat::SurfaceKind;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

const Rgb Green{10, 200, 30};

struct Operation {
  const char* name;
  SurfaceKind kind;             // the surface the operation works on
  bool restores;                // a lost surface is restored (else the operation gives up)
  std::function<void()> run;
  std::function<bool()> done;   // the operation's effect is there
};

class DisplayFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile("Graphic_resource/Main/Main.BMP", display_fixtures::MakeBmp(4, 4, [](int, int) { return Green; }));
    WriteFile("Graphic_resource/Menu/OptionBackgroundBLank.BMP",
              display_fixtures::MakeBmp(4, 2, [](int, int) { return Green; }));
    WriteFile("Graphic_resource/Main/Glass.tga",
              sprites_test::MakeTga(2, 1, 1, 32, sprites_test::Bytes({0xFF0AC81E})));
  }

  // A fresh display with resource 13 loaded and the back buffer cleared.
  void Begin() {
    ReleaseBitmaps();
    ReleaseDisplay();
    headless::Reset();
    ASSERT_TRUE(InitDisplay());
    InitSpriteLibrary(BackBuffer);
    main = BitmapRecord{};
    LoadBitmap(main, 13, 1);
    ASSERT_NE(BitmapResourceTable[12].surface, nullptr);
    ClearBackBuffer();
    plat::ReleaseSurface(picture);  // the loader keeps what it loads: give the last one back
    picture = nullptr;
  }
  void TearDown() override {
    if (picture) plat::ReleaseSurface(picture);
    ReleaseBitmaps();
    ReleaseDisplay();
    ShutdownSpriteLibrary();
  }

  static bool Shows(const plat::Surface* s, int x, int y) {
    return s && display_fixtures::PixelAt(s, x, y) == display_fixtures::Encode(DisplayDepth, Green);
  }

  std::vector<Operation> Operations() {
    return {
        {"clear the back buffer", SurfaceKind::BackBuffer, true,
         [this] {
           BlitToBackBuffer(main, 0, 0, 0, nullptr, false);
           ClearBackBuffer();
         },
         [] { return BackBuffer && display_fixtures::PixelAt(BackBuffer, 0, 0) == 0; }},
        {"blit to the back buffer", SurfaceKind::BackBuffer, true,
         [this] { BlitToBackBuffer(main, 0, 10, 20, nullptr, false); }, [] { return Shows(BackBuffer, 10, 20); }},
        {"blit to a snapshot", SurfaceKind::Offscreen, true,
         [this] { BlitToSnapshot(1, main, 0, 30, 40, nullptr, false); },
         [] { return Shows(SnapshotSurface[1], 31, 41); }},
        {"flip", SurfaceKind::Primary, true,
         [this] {
           BlitToBackBuffer(main, 0, 5, 5, nullptr, false);
           frames = headless::FramesPresented();
           PresentFrame();
         },
         [this] { return headless::FramesPresented() > frames && Shows(PrimarySurface, 5, 5); }},
        {"lock a bitmap resource to load it", SurfaceKind::Picture, true,
         [this] { LoadBitmap(menu, 17, 1); },
         [] { return Shows(BitmapResourceTable[16].surface, 3, 1); }},
        {"lock a picture to load it", SurfaceKind::Picture, false,
         [this] { picture = LoadImageFile("Graphic_resource//Main//Glass.tga", 1); },
         [this] { return picture && sprites_test::PixelAt(picture, 0, 0) == 0xFF0AC81Eu; }},
    };
  }

  TempDir dir;
  BitmapRecord main{}, menu{};
  plat::Surface* picture = nullptr;
  uint32_t frames = 0;
};

TEST_F(DisplayFaults, StillDrawing) {
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    Begin();
    headless::InjectSurfaceResult(op.kind, DisplayResult::StillDrawing, 3);
    op.run();
    EXPECT_TRUE(op.done());
    EXPECT_TRUE(DisplayReady());
  }
}

TEST_F(DisplayFaults, LostAndRestored) {
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    Begin();
    headless::InjectSurfaceResult(op.kind, DisplayResult::SurfaceLost, 1);
    op.run();
    EXPECT_EQ(op.done(), op.restores);
    EXPECT_TRUE(DisplayReady());
    // Whatever was lost works again afterwards.
    if (picture) plat::ReleaseSurface(picture), picture = nullptr;
    ReleaseBitmaps();
    LoadBitmap(main, 13, 1);
    ClearBackBuffer();
    op.run();
    EXPECT_TRUE(op.done());
  }
}

TEST_F(DisplayFaults, LostAndTheRestoreFails) {
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    Begin();
    headless::InjectSurfaceResult(op.kind, DisplayResult::SurfaceLost, 1);
    headless::FailRestores(1);
    op.run();
    EXPECT_FALSE(op.done());
    EXPECT_EQ(DisplayReady(), !op.restores);
    if (op.restores) {
      // Released: every later operation does nothing, and nothing crashes.
      EXPECT_EQ(PrimarySurface, nullptr);
      for (const Operation& other : Operations()) other.run();
    }
  }
}

}  // namespace
