// The TGA reader on tiny files built here.
#include <gtest/gtest.h>

#include "platform/headless/Headless.h"
#include "sprites/SpriteFixtures.h"
#include "sprites/SpriteLibrary.h"
#include "support/TempDir.h"

using namespace sprites_test;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// All sixteen bytes of these four values differ, so swapped channels or a read that starts at the
// wrong byte cannot pass as a match.
constexpr uint32_t A = 0x11223344, B = 0x55667788, C = 0x99AABBCC, D = 0x00DDEEF0;

// The first `n` bytes of a valid 1 x 1 header.
std::vector<uint8_t> Header(std::size_t n) {
  // The full header is 18 bytes, so n = 17 drops just the last one, the descriptor.
  std::vector<uint8_t> h = MakeTga(2, 1, 1, 32, {});
  h.resize(n);
  return h;
}

class TgaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    // Decoding needs no back buffer; a null one leaves the display size and depth at zero.
    InitSpriteLibrary(nullptr);
  }
  // Takes the bytes through a real file, written under the same name on each call. A decoded
  // surface is noted for TearDown to release, so tests must not release it themselves; null means
  // the reader refused the file.
  plat::Surface* Decode(const std::vector<uint8_t>& file) {
    WriteFile("t.tga", file);
    plat::Surface* s = DecodeTga("t.tga");
    if (s) loaded.push_back(s);
    return s;
  }
  void TearDown() override {
    for (plat::Surface* s : loaded) plat::ReleaseSurface(s);
  }
  std::vector<plat::Surface*> loaded;
  // Reads from the top row down, so expected lists show the picture as stored in the surface, not
  // in file order. The surface must not be null.
  std::vector<uint32_t> Pixels(const plat::Surface* s) {
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < s->height; ++y)
      for (int32_t x = 0; x < s->width; ++x) out.push_back(PixelAt(s, x, y));
    return out;
  }
  TempDir dir;
};

TEST_F(TgaTest, RawRowsAreStoredBottomFirst) {
  // The file holds row A, B and then row C, D. The first row lands at y = 1, so reading from the
  // top gives C, D, A, B.
  plat::Surface* s = Decode(MakeTga(2, 2, 2, 32, Bytes({A, B, C, D})));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->depth, 32);
  // D has alpha 0 and keeps its colour bytes.
  EXPECT_EQ(Pixels(s), (std::vector<uint32_t>{C, D, A, B}));
}

TEST_F(TgaTest, DescriptorOriginBitsAreIgnored) {
  // 0x28: top-left origin and 8 attribute bits; still read bottom first.
  plat::Surface* s = Decode(MakeTga(2, 1, 2, 32, Bytes({A, B}), 0x28));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Pixels(s), (std::vector<uint32_t>{B, A}));
}

struct RleCase {
  const char* what;
  uint16_t width, height;
  std::vector<uint8_t> data;
  std::vector<uint32_t> expected;  // top row first; empty: rejected
};

// In a packet's first byte the top bit marks a run and the low seven bits hold the count less one:
// 0x83 repeats one pixel four times, 0x03 is followed by four separate pixels. In the 3 x 2 case
// the run of four A fills the bottom row and spills one pixel into the top row, which B and C
// complete.
TEST_F(TgaTest, RunLengthPackets) {
  const RleCase cases[] = {
      {"one run", 4, 1, Concat({{0x83}, Bytes({A})}), {A, A, A, A}},
      {"one raw packet", 4, 1, Concat({{0x03}, Bytes({A, B, C, D})}), {A, B, C, D}},
      {"packets cross rows", 3, 2, Concat({{0x83}, Bytes({A}), {0x01}, Bytes({B, C})}), {A, B, C, A, A, A}},
      {"bytes after the last packet", 2, 1, Concat({{0x81}, Bytes({C}), {0x85, 1, 2, 3}}), {C, C}},
      {"last run says 3 with 2 missing", 4, 1, Concat({{0x01}, Bytes({A, B}), {0x82}, Bytes({C})}), {}},
      {"last raw packet says 3 with 2 missing", 4, 1, Concat({{0x81}, Bytes({A}), {0x02}, Bytes({B, C, D})}), {}},
      {"data ends inside a pixel", 2, 1, Concat({{0x81}, {1, 2, 3}}), {}},
      {"data ends before the picture is full", 4, 1, Concat({{0x81}, Bytes({A}), {0x00}, Bytes({B})}), {}},
  };
  for (const RleCase& c : cases) {
    SCOPED_TRACE(c.what);
    plat::Surface* s = Decode(MakeTga(10, c.width, c.height, 32, c.data));
    if (c.expected.empty()) {
      EXPECT_EQ(s, nullptr);
      // A refused picture has no pixels to compare, and Pixels would read through the null
      // pointer.
      continue;
    }
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Pixels(s), c.expected);
  }
}

TEST_F(TgaTest, RejectedFiles) {
  const std::vector<uint8_t> px = Bytes({A});
  std::vector<uint8_t> colourMapped = MakeTga(2, 1, 1, 32, px);
  colourMapped[1] = 1;
  std::vector<uint8_t> mapSpec = MakeTga(2, 1, 1, 32, px);
  mapSpec[5] = 1;
  std::vector<uint8_t> xOrigin = MakeTga(2, 1, 1, 32, px);
  xOrigin[8] = 1;
  std::vector<uint8_t> yOrigin = MakeTga(2, 1, 1, 32, px);
  // Byte 11 is the high byte of the y origin, so this sets 256; a check of the low byte alone
  // would miss it.
  yOrigin[11] = 1;
  const struct {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"24-bit", MakeTga(2, 1, 1, 24, {1, 2, 3})},
      {"16-bit", MakeTga(2, 1, 1, 16, {1, 2})},
      {"image ID", MakeTga(2, 1, 1, 32, Concat({{0x55}, px}), 8, 1)},
      {"colour-mapped", colourMapped},
      {"colour map fields", mapSpec},
      {"x origin", xOrigin},
      {"y origin", yOrigin},
      {"grey-scale", MakeTga(3, 1, 1, 32, px)},
      {"run-length colour-mapped", MakeTga(9, 1, 1, 32, px)},
      {"width 0", MakeTga(2, 0, 1, 32, px)},
      {"height 0", MakeTga(10, 1, 0, 32, Concat({{0x80}, px}))},
      {"wider than 8192", MakeTga(2, 8193, 1, 32, std::vector<uint8_t>(8193 * 4))},
      {"raw data one byte short", MakeTga(2, 2, 1, 32, std::vector<uint8_t>(7))},
      // 128 pixels at most for every 5 bytes: 1000 x 1000 cannot come from 10 bytes.
      {"run-length promise beyond the file", MakeTga(10, 1000, 1000, 32, Concat({{0xFF}, px, {0xFF}, px}))},
      {"header cut short", Header(17)},
      {"empty file", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Decode(c.file), nullptr);
  }
  // Called directly, because Decode would first write a file.
  EXPECT_EQ(DecodeTga("not-there.tga"), nullptr);
  EXPECT_EQ(DecodeTga(nullptr), nullptr);
}

TEST_F(TgaTest, LargestSideIsAccepted) {
  std::vector<uint8_t> data(8192 * 4, 0);
  // Lowest byte of the first pixel, hence the value 7 below. With a single row, bottom-first
  // storage leaves it at (0, 0).
  data[0] = 7;  // the first pixel of the file
  plat::Surface* s = Decode(MakeTga(2, 8192, 1, 32, data));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, 8192);
  EXPECT_EQ(PixelAt(s, 0, 0), 7u);
}

TEST_F(TgaTest, SurfaceThatCannotBeLockedRejectsThePicture) {
  // Both halves decode the same valid file, so only the injected result decides: a busy surface is
  // retried, a lost one ends the load with null.
  headless::InjectSurfaceResult(plat::SurfaceKind::Picture, plat::DisplayResult::StillDrawing, 3);
  EXPECT_NE(Decode(MakeTga(2, 1, 1, 32, Bytes({A}))), nullptr);  // waited out
  headless::InjectSurfaceResult(plat::SurfaceKind::Picture, plat::DisplayResult::SurfaceLost, 1);
  EXPECT_EQ(Decode(MakeTga(2, 1, 1, 32, Bytes({A}))), nullptr);
}

}  // namespace
