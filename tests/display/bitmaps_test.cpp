/*
 * Checks how picture files become surfaces and records, on the headless platform and at three
 * screen depths. A test writes a generated BMP or PCX to the path its resource id has in
 * BitmapResourceTable, loads it by id, and compares size, colour key and pixels with the function
 * that drew it. The table is global and keeps each decoded surface until ReleaseBitmaps, so a test
 * that wants a file read again must release first. A refused file is expected to release the
 * display, which is why DisplayReady serves as the sign of success or failure throughout.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "display/Bitmaps.h"
#include "display/Display.h"
#include "display/Fixtures.h"
#include "platform/Files.h"
#include "platform/headless/Headless.h"
#include "shell/Log.h"
#include "support/TempDir.h"

using namespace display_fixtures;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// A picture where every pixel differs: red = 10x + y, green = 7y, blue = 255 - x.
Rgb Gradient(int x, int y) { return {(10 * x + y) & 255, (7 * y) & 255, 255 - x}; }

// Each test runs at 32, 24 and 16 bits.
class Bitmaps : public ::testing::TestWithParam<int> {
 protected:
  // The refused depths must be in place before InitDisplay, which settles on a depth there. The
  // last check makes sure the test really runs at its own depth and not at another one the
  // fallback reached.
  void SetUp() override {
    headless::Reset();
    display_fixtures::OfferDepthsUpTo(GetParam());
    ASSERT_TRUE(InitDisplay());
    ASSERT_EQ(DisplayDepth, GetParam());
  }
  // Surfaces left in the table would make the next test's load of the same id skip its file.
  // GoogleTest calls this even when SetUp or the test body has failed.
  void TearDown() override {
    ReleaseBitmaps();
    ReleaseDisplay();
  }
  // Expects the resource's surface to show `pixel` over w x h.
  void ExpectPicture(int32_t id, int w, int h, const std::function<Rgb(int, int)>& pixel) {
    // Ids start at 1 and table rows at 0. A failed ASSERT in this helper ends only the helper, and
    // the calling test goes on.
    const plat::Surface* s = BitmapResourceTable[id - 1].surface;
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->width, w);
    ASSERT_EQ(s->height, h);
    EXPECT_TRUE(s->hasColourKey);
    // Both ends of the key range are the same value, so exactly one colour is transparent.
    EXPECT_EQ(s->keyLow, ColourKey);
    EXPECT_EQ(s->keyHigh, ColourKey);
    // Stops at the first wrong pixel, so a bad decode gives one message and not one for each
    // pixel.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(PixelAt(s, x, y), Encode(DisplayDepth, pixel(x, y))) << "pixel " << x << "," << y;
  }
  // As a member it exists before SetUp and is destroyed after TearDown, so the folder outlasts the
  // bitmaps and the display.
  TempDir dir;
};

TEST_P(Bitmaps, HeadersFillTheRecord) {
  struct Case {
    int32_t id;
    std::string path;
    std::vector<uint8_t> file;
    uint16_t frames;
    // In order: width, frame height, index (the id less 1) and frame count. The frame height is
    // the picture's height divided by the frames, rounded down: 1920 / 96 and 1930 / 96 both give
    // 20, and 9 / 2 gives 4, also when the file stores the height as -9.
    BitmapRecord want;
  };
  auto black = [](int, int) { return Rgb{0, 0, 0}; };
  const Case cases[] = {
      {17, "Graphic_resource/Menu/OptionBackgroundBLank.BMP", MakeBmp(800, 600, black), 1, {800, 600, 16, 1}},
      {6, "Graphic_resource/Font1.BMP", MakeBmp(4, 1920, black), 96, {4, 20, 5, 96}},
      {7, "Graphic_resource/Font2.BMP", MakeBmp(4, 1930, black), 96, {4, 20, 6, 96}},
      {18, "Graphic_resource/Main/Timer.BMP", MakeBmp(5, 9, black, {.topDown = true}), 2, {5, 4, 17, 2}},
      // PCX: width is the bytes of a plane line, height the rows from minimum to maximum y.
      {2, "Graphic_resource/transparency.PCX", MakePcx(6, 10, black), 1, {6, 10, 1, 1}},
  };
  for (const Case& c : cases) {
    WriteFile(c.path, c.file);
    BitmapRecord header{}, loaded{};
    // The header read has to come first, because the load puts a surface in the table and the
    // check between them expects none.
    ReadBitmapHeader(header, c.id, c.frames);
    EXPECT_EQ(BitmapResourceTable[c.id - 1].surface, nullptr) << "the header read leaves the pixels";
    LoadBitmap(loaded, c.id, int16_t(c.frames));
    for (const BitmapRecord& r : {header, loaded}) {
      EXPECT_EQ(r.width, c.want.width) << c.path;
      EXPECT_EQ(r.frameHeight, c.want.frameHeight) << c.path;
      EXPECT_EQ(r.index, c.want.index) << c.path;
      EXPECT_EQ(r.frameCount, c.want.frameCount) << c.path;
    }
  }
  EXPECT_TRUE(DisplayReady());
}

TEST_P(Bitmaps, BmpRowsFillBytesOffsetsAndRowOrder) {
  // Width 5: rows of 15 bytes with 1 fill byte; width 4 has none.
  WriteFile("Graphic_resource/Main/Main.BMP", MakeBmp(5, 3, Gradient));
  // Pixel data at 138 leaves 84 gap bytes of 0xEE after the 54 bytes of headers; a reader that
  // assumed 54 would show them as pixels.
  WriteFile("Graphic_resource/Main/Main2.BMP", MakeBmp(4, 6, Gradient, {.pixelOffset = 138}));
  // Rows of 21 bytes are padded to 24, so this one has three fill bytes as well as the reversed
  // row order.
  WriteFile("Graphic_resource/Menu/InfoScreen.BMP", MakeBmp(7, 4, Gradient, {.topDown = true}));
  BitmapRecord r{};
  LoadBitmap(r, 13, 1);
  ExpectPicture(13, 5, 3, Gradient);
  LoadBitmap(r, 14, 1);
  ExpectPicture(14, 4, 6, Gradient);
  LoadBitmap(r, 3, 1);
  ExpectPicture(3, 7, 4, Gradient);
  EXPECT_TRUE(DisplayReady());
}

TEST_P(Bitmaps, PcxPlanesAndRuns) {
  // Blue runs from 255 down to 247 here, so each blue value is stored as a run of 1, while red and
  // green stay single bytes.
  WriteFile("Graphic_resource/transparency.PCX", MakePcx(9, 4, Gradient));
  BitmapRecord r{};
  LoadBitmap(r, 2, 1);
  ExpectPicture(2, 9, 4, Gradient);

  // One row of 4: red 0x7F x3 by the run 0xC3 then a run of 0 (nothing) and a
  // single 0x01; green a run of 63 cut at the line's end (it does not spill
  // into blue); blue single values, 0xC1 0xC5 for a value with the top bits set.
  ReleaseBitmaps();
  // Without the release just before, the table would still hold the 9 x 4 picture and the load
  // would not read this file.
  WriteFile("Graphic_resource/transparency.PCX",
            MakePcxRaw(4, 1, {0xC3, 0x7F, 0xC0, 0x55, 0x01, 0xFF, 0x20, 0x02, 0x03, 0xC1, 0xC5, 0x04}));
  LoadBitmap(r, 2, 1);
  // Read by column, one value from each plane: red is 7F 7F 7F 01, green is 20 four times, blue is
  // 02 03 C5 04.
  const Rgb want[4] = {{0x7F, 0x20, 0x02}, {0x7F, 0x20, 0x03}, {0x7F, 0x20, 0xC5}, {0x01, 0x20, 0x04}};
  ExpectPicture(2, 4, 1, [&](int x, int) { return want[x]; });
}

TEST_P(Bitmaps, SixteenBitConversionsAgree) {
  if (GetParam() != 16) GTEST_SKIP() << "16-bit conversions";
  // Every value of each channel, through both readers.
  auto ramp = [](int x, int y) { return Rgb{x, (x + 85 * y) & 255, 255 - x}; };
  // With 256 columns, each channel takes all 256 values in each row, and green shifts by 85 a row
  // so that it meets other reds and blues.
  WriteFile("Graphic_resource/Main/Main.BMP", MakeBmp(256, 3, ramp));
  WriteFile("Graphic_resource/transparency.PCX", MakePcx(256, 3, ramp));
  BitmapRecord r{};
  LoadBitmap(r, 13, 1);
  LoadBitmap(r, 2, 1);
  ExpectPicture(13, 256, 3, ramp);
  ExpectPicture(2, 256, 3, ramp);
  // Magenta becomes the colour key.
  WriteFile("Graphic_resource/Main/Main2.BMP", MakeBmp(1, 1, [](int, int) { return Rgb{255, 0, 255}; }));
  LoadBitmap(r, 14, 1);
  // Red 31 shifted by 11 gives 0xF800, green adds 0 and blue adds 31, which makes 0xF81F.
  EXPECT_EQ(PixelAt(BitmapResourceTable[13].surface, 0, 0), 0xF81Fu);
}

TEST_P(Bitmaps, AResourceIsDecodedOnce) {
  WriteFile("Graphic_resource/Main/Main.BMP", MakeBmp(5, 4, Gradient));
  BitmapRecord r{};
  LoadBitmap(r, 13, 1);
  plat::Surface* first = BitmapResourceTable[12].surface;
  ASSERT_NE(first, nullptr);
  // The file is gone, yet a second load (with other frames) only re-reads the size.
  headless::InjectFileFault(headless::FileFault::OpenFails, "Main.BMP", 0, 100);
  BitmapRecord again{};
  // The picture is 4 rows high, so two frames give a frame height of 2; the record follows the new
  // frame count though the surface stays the same.
  LoadBitmap(again, 13, 2);
  EXPECT_EQ(BitmapResourceTable[12].surface, first);
  EXPECT_EQ(again.frameHeight, 2);
  EXPECT_EQ(again.frameCount, 2);
  // Had the load tried to open the file, the injected fault would have made it fail and the
  // display would be gone.
  EXPECT_TRUE(DisplayReady());
  // After ReleaseBitmaps the next load reads the file again.
  headless::ClearFileFaults();
  // The fault is cleared before this, since the load after the release really opens the file.
  ReleaseBitmaps();
  EXPECT_EQ(BitmapResourceTable[12].surface, nullptr);
  LoadBitmap(again, 13, 1);
  ExpectPicture(13, 5, 4, Gradient);
}

TEST_P(Bitmaps, LocksAreRetriedAndRestored) {
  WriteFile("Graphic_resource/Main/Main.BMP", MakeBmp(5, 4, Gradient));
  // Two StillDrawing results in a row must only delay the load; the picture still has to be
  // complete.
  headless::InjectSurfaceResult(plat::SurfaceKind::Picture, plat::DisplayResult::StillDrawing, 2);
  BitmapRecord r{};
  LoadBitmap(r, 13, 1);
  ExpectPicture(13, 5, 4, Gradient);
  ReleaseBitmaps();
  // One lost surface must be restored and then filled as usual. The release above makes this load
  // decode again and so meet the injected result.
  headless::InjectSurfaceResult(plat::SurfaceKind::Picture, plat::DisplayResult::SurfaceLost, 1);
  LoadBitmap(r, 13, 1);
  ExpectPicture(13, 5, 4, Gradient);
  ReleaseBitmaps();
  headless::InjectSurfaceResult(plat::SurfaceKind::Picture, plat::DisplayResult::SurfaceLost, 1);
  // Differs from the case before only in that the restore fails as well. The load then gives up,
  // leaves no surface in the table and releases the display.
  headless::FailRestores(1);
  LoadBitmap(r, 13, 1);
  EXPECT_EQ(BitmapResourceTable[12].surface, nullptr);
  EXPECT_FALSE(DisplayReady());
}

INSTANTIATE_TEST_SUITE_P(Depths, Bitmaps, ::testing::Values(32, 24, 16));

// --- Refused files ------------------------------------------------------------

std::vector<uint8_t> Bmp(int w, int h, BmpOptions o = {}) { return MakeBmp(w, h, Gradient, o); }
// Takes the bytes by value, so the caller's file stays as it was. It writes four bytes whatever
// the size of the field, so a value aimed at a shorter field must also carry its neighbours.
std::vector<uint8_t> Patched(std::vector<uint8_t> b, std::size_t at, uint32_t v) {
  Put32(b, at, v);
  return b;
}
// Drops the last n bytes; n must not exceed the file's size.
std::vector<uint8_t> Cut(std::vector<uint8_t> b, std::size_t n) {
  b.resize(b.size() - n);
  return b;
}

struct Refusal {
  const char* what;
  int32_t id;
  std::vector<uint8_t> file;  // empty: no file at all
  // When set, the run that reads only the header is left out, since it would succeed and the test
  // expects a refusal.
  bool headerPasses = false;  // only the decoding finds the fault
};

class RefusedFiles : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedFiles, ReleaseTheDisplayAndLeaveTheRecord) {
  const Refusal& c = GetParam();
  // Both entry points must refuse in the same way, and each pass starts from a reset platform, a
  // new folder and a new log.
  for (bool headerOnly : {true, false}) {
    if (headerOnly && c.headerPasses) continue;
    headless::Reset();
    TempDir dir;
    ASSERT_EQ(CreateRuntimeFolders(), 0);
    ASSERT_EQ(OpenLog(), 0);
    ASSERT_TRUE(InitDisplay());
    // Id 19 has no table row, so its path stays empty. For it the log must hold no load message,
    // since there is no file to name.
    const char* path = c.id >= 1 && c.id <= 18 ? BitmapResourceTable[c.id - 1].path : "";
    if (!c.file.empty()) WriteFile(plat::NormaliseName(path), c.file);
    // Four different values, so that a field written before the refusal shows up in the checks
    // below.
    BitmapRecord r{11, 22, 33, 44};
    if (headerOnly)
      ReadBitmapHeader(r, c.id, 1);
    else
      LoadBitmap(r, c.id, 1);
    EXPECT_FALSE(DisplayReady()) << c.what;
    EXPECT_EQ(r.width, 11) << c.what;
    EXPECT_EQ(r.frameHeight, 22) << c.what;
    EXPECT_EQ(r.index, 33) << c.what;
    EXPECT_EQ(r.frameCount, 44) << c.what;
    // The table ends with a row whose id is 0.
    for (const BitmapResource* res = BitmapResourceTable; res->id; ++res) EXPECT_EQ(res->surface, nullptr);
    // Closed before the file is read back, so that what was logged is on disk.
    CloseLog();
    const std::string log = testing_support::ReadFile("~system/logs/Tapwise.txt");
    if (*path)
      EXPECT_NE(log.find(std::string("Could not load bitmap ") + path), std::string::npos) << c.what << ": " << log;
    else
      EXPECT_EQ(log.find("Could not load bitmap"), std::string::npos) << log;
    // The display has already been released by the refusal, so both calls must also work in that
    // state.
    ReleaseBitmaps();
    ReleaseDisplay();
  }
}

const std::vector<uint8_t> TinyPcxData(6, 0x01);

// Most cases change one field of a small valid file. 8193 is one past the side limit. 8000 x 8000
// is within it but needs 192,000,000 bytes from a file of 102. A height of -2^31 has no positive
// counterpart in 32 bits. The patch 0x0800050A rewrites bytes 0 to 3 as 0A 05 00 08, so only the
// run-length byte differs. In the last case six bytes could hold a row as one run a plane, but
// they give 3 of the 12 values, which shows only in decoding.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFiles,
    ::testing::Values(
        Refusal{"no such id", 19, {}}, Refusal{"missing file", 13, {}},
        Refusal{"not BM", 13, Patched(Bmp(4, 4), 0, 0x0000'4D42 + 1)},
        Refusal{"32 bits a pixel", 13, Bmp(4, 4, {.bitCount = 32})},
        Refusal{"compressed", 13, Bmp(4, 4, {.compression = 1})},
        Refusal{"short by a byte", 13, Cut(Bmp(5, 4), 2)},  // the last row's fill byte is not needed
        Refusal{"pixel offset past the end", 13, Patched(Bmp(4, 4), 10, 100000)},
        Refusal{"wider than 8192", 13, Patched(Bmp(4, 4), 18, 8193)},
        Refusal{"huge promise", 13, Patched(Patched(Bmp(4, 4), 18, 8000), 22, 8000)},
        Refusal{"height of -2^31", 13, Patched(Bmp(4, 4), 22, 0x8000'0000u)},
        Refusal{"zero width", 13, Patched(Bmp(4, 4), 18, 0)},
        Refusal{"PCX version 3", 2, MakePcxRaw(4, 1, TinyPcxData, 3)},
        Refusal{"PCX not run-length", 2, Patched(MakePcxRaw(4, 1, TinyPcxData), 0, 0x08'00'05'0A)},
        Refusal{"PCX promising more than its bytes", 2, MakePcxRaw(4, 2, TinyPcxData)},
        Refusal{"PCX ending inside the picture", 2, MakePcxRaw(4, 1, {0xC1, 1, 0xC1, 1, 0xC1, 1}), true}),
    [](const ::testing::TestParamInfo<Refusal>& info) {
      // GoogleTest takes only letters, digits and underscores in a test name, so "not BM" becomes
      // not_BM. Descriptions must stay distinct after this change, because names in a suite must
      // be unique.
      std::string n;
      for (const char* p = info.param.what; *p; ++p) n += std::isalnum(uint8_t(*p)) ? *p : '_';
      return n;
    });

TEST(DecodeBitmapFile, ReadsAnyFileAtAGivenDepthAndSaysWhyItRefuses) {
  headless::Reset();
  TempDir dir;
  WriteFile("pic.bmp", MakeBmp(3, 2, Gradient));
  for (int depth : {32, 24, 16}) {
    // Works without InitDisplay and the resource table: the depth is passed in, and the caller
    // owns the surface and releases it.
    plat::Surface* s = DecodeBitmapFile("pic.bmp", 1, depth);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->depth, depth);
    EXPECT_EQ(s->keyLow, depth == 16 ? 0xF81Fu : 0xFF00FFu);
    // Pixel (2, 1) is red 21, green 7, blue 253: 0x1507FD at 24 and 32 bits, 0x103F at 16.
    EXPECT_EQ(PixelAt(s, 2, 1), Encode(depth, Gradient(2, 1)));
    plat::ReleaseSurface(s);
  }
  const char* why = nullptr;
  EXPECT_EQ(DecodeBitmapFile("pic.bmp", 2, 32, &why), nullptr);  // not a PCX
  ASSERT_NE(why, nullptr);
  WriteFile("big.bmp", Patched(Bmp(4, 4), 22, 9000));
  EXPECT_EQ(DecodeBitmapFile("big.bmp", 1, 32, &why), nullptr);
  // The file is also far too short for 9000 rows, so this text shows that the side limit is
  // checked before the amount of data.
  EXPECT_STREQ(why, "larger than 8192 pixels a side");
}

}  // namespace
