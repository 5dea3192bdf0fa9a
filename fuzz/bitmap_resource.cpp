// bitmap-resource: the bitmap-resource reader, BMP and PCX, at each display
// depth: DecodeBitmapFile (the reader LoadBitmap and the assets tool share),
// then, for a file it takes, ReadBitmapHeader and LoadBitmap as the game
// calls them, and one draw of the result.
//
// Input: byte 0 chooses the resource (bit 0: 0 the loading screen's BMP, id 1;
// 1 the transparency PCX, id 2) and the display depth ((byte >> 1) % 3: 32, 24
// or 16 bits); the rest is the file.
#include "FuzzTarget.h"
#include "display/Bitmaps.h"
#include "display/Display.h"
#include "platform/headless/Headless.h"

namespace {

constexpr int32_t Depths[3] = {32, 24, 16};

// A display of `depth` bits: the headless backend refuses the deeper modes.
bool DisplayAt(int32_t depth) {
  if (DisplayReady() && DisplayDepth == depth) return true;
  ReleaseBitmaps();
  ReleaseDisplay();
  std::vector<int32_t> refused;
  for (int32_t d : Depths)
    if (d > depth) refused.push_back(d);
  headless::RefuseDepths(refused);
  return InitDisplay() && DisplayDepth == depth;
}

int FuzzBitmapResource(const uint8_t* data, std::size_t size) {
  static const bool ready = (fuzz::EnterWorkFolder(), true);
  (void)ready;
  if (size < 1) return 0;
  const int32_t id = (data[0] & 1) ? 2 : 1;
  const int32_t depth = Depths[(data[0] >> 1) % 3];
  BitmapResource& res = BitmapResourceTable[id - 1];
  fuzz::WriteInput(res.path, data + 1, size - 1);
  // The reader itself first, at the chosen depth: a file it refuses would only
  // make LoadBitmap release the display (and the next input wait for a new one).
  const char* why = nullptr;
  plat::Surface* decoded = DecodeBitmapFile(res.path, res.fileType, depth, &why);
  if (!decoded) {
    FUZZ_CHECK(why != nullptr);
    return 0;
  }
  FUZZ_CHECK(why == nullptr && decoded->depth == depth && decoded->width > 0 && decoded->height > 0);
  const int32_t width = decoded->width, height = decoded->height;
  plat::ReleaseSurface(decoded);

  // Then as the game loads it: the header alone, then the pixels, at a display
  // of that depth. Both must take the file and agree on its size.
  FUZZ_CHECK(DisplayAt(depth));
  ReleaseBitmaps();
  BitmapRecord fromHeader{};
  ReadBitmapHeader(fromHeader, id, 1);
  FUZZ_CHECK(DisplayReady());
  FUZZ_CHECK(fromHeader.width == width && fromHeader.frameHeight == height);
  BitmapRecord loaded{};
  LoadBitmap(loaded, id, 2);
  FUZZ_CHECK(DisplayReady() && res.surface != nullptr && res.surface->depth == depth);
  FUZZ_CHECK(loaded.width == width && res.surface->height == height);
  FUZZ_CHECK(loaded.frameHeight == height / 2 && loaded.index == id - 1 && loaded.frameCount == 2);
  // Drawn as the game draws a resource, frame 1 of 2, clipped by the screen's edges.
  BlitToBackBuffer(loaded, 1, 790, -3, nullptr, true);
  ReleaseBitmaps();
  return 0;
}

}  // namespace

TAPWISE_FUZZ_TARGET("bitmap-resource", FuzzBitmapResource)
