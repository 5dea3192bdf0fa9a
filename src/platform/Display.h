// The display device: an exclusive 800 x 600 mode at 32, 24 or 16 bits, a flip
// chain of a visible surface and one back buffer, and off-screen surfaces.
//
// Pixel layouts, fixed per depth (every reader and writer of pixels relies on them):
//   16 bits: one little-endian word, red in bits 15-11, green 10-5, blue 4-0;
//   24 bits: three bytes blue, green, red;
//   32 bits: four bytes blue, green, red, and one unused byte.
//
// Every surface lives in system memory and every operation is done by our own
// software code; the backends differ only in how the visible surface reaches a
// screen (a streaming texture, or a PNG on request) and in the faults the
// headless backend can inject. Operations answer with the results the game's
// display code is written against: a lost surface must be restored and the
// operation repeated, a surface still drawing is simply tried again.
#pragma once
#include <cstdint>

namespace plat {

enum class DisplayResult : uint8_t {
  Ok,
  InvalidMode,   // SetDisplayMode: this depth is not offered
  SurfaceLost,   // the surface must be restored before it can be used
  StillDrawing,  // try again
  Failed,
};

struct Rect {
  int32_t left, top, right, bottom;  // right and bottom exclusive
};

enum class SurfaceKind : uint8_t { Primary, BackBuffer, Offscreen, Picture };

struct Surface {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;  // bits per pixel: 16, 24 or 32
  int32_t pitch = 0;  // bytes from one row to the next
  uint8_t* pixels = nullptr;
  SurfaceKind kind = SurfaceKind::Offscreen;
  bool hasColourKey = false;
  uint32_t keyLow = 0, keyHigh = 0;  // source colour key range, in the surface's pixel format
  bool lost = false;
  Surface* attached = nullptr;  // the primary's back buffer
};

// The device object; false when there is no display to open.
bool CreateDisplayDevice();
void ReleaseDisplayDevice();

// Full screen and exclusive for the program's window.
DisplayResult SetCooperativeLevel();
// InvalidMode when the depth is refused.
DisplayResult SetDisplayMode(int32_t width, int32_t height, int32_t depth);
int32_t CurrentDisplayDepth();

// The primary surface with one back buffer attached, in the mode's format.
DisplayResult CreateFlipChain(Surface** primary);
DisplayResult GetAttachedBackBuffer(Surface* primary, Surface** backBuffer);
// An off-screen surface in the display's pixel format.
DisplayResult CreateOffscreenSurface(int32_t width, int32_t height, Surface** surface);
// A surface of any of the three depths, for pictures kept in system memory.
DisplayResult CreateMemorySurface(int32_t width, int32_t height, int32_t depth, Surface** surface);
// Releasing the primary releases its back buffer too. Null is ignored.
void ReleaseSurface(Surface* surface);

// Pixels of the source whose value lies in [low, high] are not copied by keyed blits.
DisplayResult SetSourceColourKey(Surface* surface, uint32_t low, uint32_t high);
void ClearSourceColourKey(Surface* surface);

// Copies `source` (whole surface when null) to (x, y) of `target`; with `keyed`,
// skipping the source colour key. The rectangle must lie inside both surfaces
// (callers clip): otherwise Failed and nothing is drawn. Same depth only.
DisplayResult FastBlit(Surface* target, int32_t x, int32_t y, Surface* source, const Rect* sourceRect,
                       bool keyed);
// Copies between rectangles of the same size, skipping pixels equal to `key`
// when `useKey` (a colour key given for this call alone).
DisplayResult BlitWithKey(Surface* target, const Rect* targetRect, Surface* source, const Rect* sourceRect,
                          bool useKey, uint32_t key);
// Fills the rectangle (the whole surface when null) with a pixel value.
DisplayResult ColourFill(Surface* target, const Rect* rect, uint32_t colour);
// Shows the back buffer: the primary and its back buffer exchange contents, and
// the new picture goes to the screen.
DisplayResult Flip(Surface* primary);
// Makes a lost surface usable again (its contents are kept here); restoring the
// primary restores its back buffer.
DisplayResult RestoreSurface(Surface* surface);

struct LockedPixels {
  uint8_t* pixels;
  int32_t pitch;
  int32_t width, height, depth;
};
DisplayResult LockSurface(Surface* surface, LockedPixels* locked);
void UnlockSurface(Surface* surface);

// True while the headless backend has drawing switched off: surfaces keep their
// sizes and formats but pixel work, presents and captures are skipped.
bool DrawingDisabled();

}  // namespace plat
