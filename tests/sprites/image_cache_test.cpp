// The picture registry: loading, routing by name, and frame lookups.
#include <gtest/gtest.h>

#include "platform/headless/Headless.h"
#include "sprites/SpriteFixtures.h"
#include "sprites/SpriteLibrary.h"
#include "support/TempDir.h"

using namespace sprites_test;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

class ImageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    ShutdownSpriteLibrary();
    InitSpriteLibrary(nullptr);
  }
  void TearDown() override {
    ShutdownSpriteLibrary();
    for (plat::Surface* s : loaded) plat::ReleaseSurface(s);
  }
  // Pictures live until the program ends; a test gives its own back.
  plat::Surface* Keep(plat::Surface* s) {
    if (s) loaded.push_back(s);
    return s;
  }
  TempDir dir;
  std::vector<plat::Surface*> loaded;
};

// A valid 32-bit raw TGA of the given size, every pixel `colour`.
std::vector<uint8_t> SolidTga(uint16_t w, uint16_t h, uint32_t colour) {
  std::vector<uint8_t> data;
  for (int i = 0; i < w * h; ++i) data = Concat({data, Bytes({colour})});
  return MakeTga(2, w, h, 32, data);
}

struct Lookup {
  const char* query;
  int32_t frame;
  bool found;
  plat::Rect rect;
};

TEST_F(ImageCacheTest, GetImageMatchesCaseBlindPrefixesAndFrames) {
  Sprites.registry = {
      {"Graphic_resource//Main//Strip.tga", 50, 100, 3},
      {"Graphic_resource//Main//Pint.tga", 40, 80, 2},
      {"Graphic_resource//Main//Pint.tga", 30, 60, 4},  // loaded twice, other geometry
  };
  const Lookup cases[] = {
      // 100 rows in 3 frames: 33 rows each, the last row belongs to none.
      {"Graphic_resource//Main//Strip.tga", 0, true, {0, 0, 50, 33}},
      {"Graphic_resource//Main//Strip.tga", 1, true, {0, 33, 50, 66}},
      {"Graphic_resource//Main//Strip.tga", 2, true, {0, 66, 50, 99}},
      {"Graphic_resource//Main//Strip.tga", 3, false, {}},
      {"Graphic_resource//Main//Strip.tga", -1, false, {}},
      {"GRAPHIC_RESOURCE//main//strip.TGA", 1, true, {0, 33, 50, 66}},
      {"Graphic_resource//Main//Strip.tga and more", 2, true, {0, 66, 50, 99}},
      {"Graphic_resource//Main//Strip.tg", 0, false, {}},  // shorter than the record's name
      {"Graphic_resource//Main//beermat.tga", 0, false, {}},
      // The earlier record wins while it has the frame; then the later one answers.
      {"Graphic_resource//Main//Pint.tga", 1, true, {0, 40, 40, 80}},
      {"Graphic_resource//Main//Pint.tga", 3, true, {0, 45, 30, 60}},
      {"Graphic_resource//Main//Pint.tga", 4, false, {}},
  };
  for (const Lookup& c : cases) {
    SCOPED_TRACE(std::string(c.query) + " frame " + std::to_string(c.frame));
    const plat::Rect* r = GetImage(c.query, c.frame);
    ASSERT_EQ(r != nullptr, c.found);
    if (!r) continue;
    EXPECT_EQ(r, &Sprites.frameRect);  // the one shared rectangle
    EXPECT_EQ(r->left, c.rect.left);
    EXPECT_EQ(r->top, c.rect.top);
    EXPECT_EQ(r->right, c.rect.right);
    EXPECT_EQ(r->bottom, c.rect.bottom);
  }
  EXPECT_EQ(GetImage(nullptr, 0), nullptr);
}

TEST_F(ImageCacheTest, LoadRegistersPictureWithDeclaredFrames) {
  WriteFile("Graphic_resource/Main/PintOn.tga", SolidTga(2, 100, 0x80112233));
  plat::Surface* s = Keep(LoadImageFile("Graphic_resource//Main//PintOn.tga", 3));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->depth, 32);
  EXPECT_EQ(s->width, 2);
  EXPECT_EQ(s->height, 100);
  EXPECT_TRUE(s->hasColourKey);
  EXPECT_EQ(s->keyLow, 0x00FF00FFu);
  EXPECT_EQ(s->keyHigh, 0x00FF00FFu);
  ASSERT_EQ(Sprites.registry.size(), 1u);
  EXPECT_EQ(Sprites.registry[0].name, "Graphic_resource//Main//PintOn.tga");
  EXPECT_EQ(Sprites.registry[0].frames, 3);
  const plat::Rect* r = GetImage("Graphic_resource//Main//PintOn.tga", 2);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->top, 66);
  EXPECT_EQ(r->bottom, 99);

  // No lookup before loading: a second load is a second surface and record.
  plat::Surface* again = Keep(LoadSingleImage("Graphic_resource//Main//PintOn.tga"));
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, s);
  EXPECT_EQ(Sprites.registry.size(), 2u);
  EXPECT_EQ(Sprites.registry[1].frames, 1);
}

TEST_F(ImageCacheTest, FailedLoadsRegisterNothing) {
  EXPECT_EQ(LoadImageFile(nullptr, 1), nullptr);
  EXPECT_EQ(LoadImageFile("Graphic_resource//Main//missing.tga", 1), nullptr);
  EXPECT_EQ(LoadImageFile("Graphic_resource//Main//missing.bmp", 1), nullptr);
  WriteFile("junk.bmp", {'B', 'M', 1, 2, 3});
  EXPECT_EQ(LoadImageFile("junk.bmp", 1), nullptr);
  WriteFile("ok.tga", SolidTga(1, 1, 0xFF000000));
  headless::InjectFileFault(headless::FileFault::OpenFails, "ok.tga");
  EXPECT_EQ(LoadImageFile("ok.tga", 1), nullptr);
  EXPECT_TRUE(Sprites.registry.empty());
}

TEST_F(ImageCacheTest, OnlyDotTgaAndDotTGAGoToOurReader) {
  // A 24-bit TGA: our reader refuses it, the platform codec reads it.
  std::vector<uint8_t> tga24 = MakeTga(2, 1, 1, 24, {0x10, 0x20, 0x30});
  WriteFile("a.tga", tga24);
  WriteFile("b.TGA", tga24);
  WriteFile("c.Tga", tga24);
  EXPECT_EQ(LoadSingleImage("a.tga"), nullptr);
  EXPECT_EQ(LoadSingleImage("b.TGA"), nullptr);
  plat::Surface* c = Keep(LoadSingleImage("c.Tga"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(PixelAt(c, 0, 0), 0xFF302010u);
  // ".tga" anywhere in the name counts, not only at the end.
  WriteFile("pic.tga.bmp", testing_support::MakeBmp24(4, 1, [](int, int) { return std::tuple{1, 2, 3}; }));
  EXPECT_EQ(LoadSingleImage("pic.tga.bmp"), nullptr);
  EXPECT_EQ(Sprites.registry.size(), 1u);
}

// BMP layouts through the codec: colours exact, magenta kept as it is, top row first.
TEST_F(ImageCacheTest, Bmp24IsCopiedOpaque) {
  WriteFile("Graphic_resource/Main/button.BMP", testing_support::MakeBmp24(4, 2, [](int x, int y) {
              return y == 0 ? std::tuple{255, 0, 255} : std::tuple{10 * x, 20, 30};
            }));
  plat::Surface* s = Keep(LoadSingleImage("Graphic_resource//Main//button.BMP"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, 4);
  EXPECT_EQ(s->height, 2);
  EXPECT_EQ(PixelAt(s, 2, 0), 0xFFFF00FFu);
  EXPECT_EQ(PixelAt(s, 3, 1), 0xFF1E141Eu);
}

// A BMP with a BITMAPINFOHEADER (40 bytes) or a BITMAPV4HEADER (108 bytes).
std::vector<uint8_t> MakeBmp(int32_t w, int32_t h, uint16_t bpp, uint32_t compression, uint32_t headerSize,
                             const std::vector<uint8_t>& palette, const std::vector<uint8_t>& rowsBottomUp,
                             const uint32_t masks[4] = nullptr) {
  std::vector<uint8_t> b(14 + headerSize, 0);
  auto put32 = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(10, uint32_t(14 + headerSize + palette.size()));
  put32(14, headerSize);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));
  b[26] = 1;
  b[28] = uint8_t(bpp);
  put32(30, compression);
  if (bpp <= 8) put32(46, uint32_t(palette.size() / 4));
  if (masks)
    for (int i = 0; i < 4; ++i) put32(54 + 4 * i, masks[i]);
  b.insert(b.end(), palette.begin(), palette.end());
  b.insert(b.end(), rowsBottomUp.begin(), rowsBottomUp.end());
  put32(2, uint32_t(b.size()));
  return b;
}

TEST_F(ImageCacheTest, Bmp8BitPaletteIsDecoded) {
  // Palette entries are blue, green, red, unused. 2 x 2, rows padded to 4 bytes.
  const std::vector<uint8_t> palette = {255, 0, 255, 0, 30, 20, 10, 0};
  const std::vector<uint8_t> rows = {1, 0, 0, 0, /* top row: */ 0, 1, 0, 0};
  WriteFile("p8.bmp", MakeBmp(2, 2, 8, 0, 40, palette, rows));
  plat::Surface* s = Keep(LoadSingleImage("p8.bmp"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(PixelAt(s, 0, 0), 0xFFFF00FFu);
  EXPECT_EQ(PixelAt(s, 1, 0), 0xFF0A141Eu);
  EXPECT_EQ(PixelAt(s, 0, 1), 0xFF0A141Eu);
}

TEST_F(ImageCacheTest, Bmp32WithAlphaMaskIsBlendedOverTheEmptySurface) {
  const uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  WriteFile("a32.bmp", MakeBmp(2, 1, 32, 3, 108, {}, Bytes({0x80C86432, 0x00FFFFFF}), masks));
  plat::Surface* s = Keep(LoadSingleImage("a32.bmp"));
  ASSERT_NE(s, nullptr);
  // (200, 100, 50) at alpha 128 over black: each channel * 128 / 255, rounded.
  EXPECT_EQ(PixelAt(s, 0, 0), 0x80643219u);
  EXPECT_EQ(PixelAt(s, 1, 0), 0x00000000u);
  // Loading is not drawing: with drawing switched off the pixels still arrive.
  headless::SetDrawingDisabled(true);
  plat::Surface* again = Keep(LoadSingleImage("a32.bmp"));
  headless::SetDrawingDisabled(false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(PixelAt(again, 0, 0), 0x80643219u);
}

TEST_F(ImageCacheTest, Bmp32WithoutMasksHasNoAlpha) {
  // Compression 0: the fourth byte is padding, whatever it holds.
  WriteFile("x32.bmp", MakeBmp(2, 1, 32, 0, 40, {}, Bytes({0x10C86432, 0x00FF00FF})));
  plat::Surface* s = Keep(LoadSingleImage("x32.bmp"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(PixelAt(s, 0, 0), 0xFFC86432u);
  EXPECT_EQ(PixelAt(s, 1, 0), 0xFFFF00FFu);
}

TEST_F(ImageCacheTest, OversizedPictureIsRefused) {
  WriteFile("wide.bmp", testing_support::MakeBmp24(8196, 1, [](int, int) { return std::tuple{0, 0, 0}; }));
  EXPECT_EQ(LoadSingleImage("wide.bmp"), nullptr);
  WriteFile("edge.bmp", testing_support::MakeBmp24(8192, 1, [](int, int) { return std::tuple{0, 0, 0}; }));
  EXPECT_NE(Keep(LoadSingleImage("edge.bmp")), nullptr);
}

TEST(SpriteLibraryInit, TakesDisplayGeometryFromTheBackBuffer) {
  headless::Reset();
  plat::Surface* back = nullptr;
  ASSERT_EQ(plat::CreateMemorySurface(800, 600, 24, &back), plat::DisplayResult::Ok);
  InitSpriteLibrary(back);
  EXPECT_EQ(Sprites.displayWidth, 800);
  EXPECT_EQ(Sprites.displayHeight, 600);
  EXPECT_EQ(Sprites.displayDepth, 24);
  EXPECT_EQ(Sprites.transparentLow, 0x00FF00FFu);
  InitSpriteLibrary(nullptr);
  EXPECT_EQ(Sprites.displayWidth, 0);
  EXPECT_EQ(Sprites.displayDepth, 0);
  plat::ReleaseSurface(back);
}

}  // namespace
