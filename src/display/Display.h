// The display device and frame buffer: an exclusive 800 x 600 mode, a flip
// chain with one back buffer, and three full-screen snapshot surfaces.
#pragma once
#include <cstdint>

#include "platform/Display.h"

constexpr int32_t ScreenWidth = 800;
constexpr int32_t ScreenHeight = 600;

// A clip or region rectangle: the x range, then the y range; right and bottom
// exclusive. A null pointer means the whole screen.
struct ScreenRect {
  int32_t left, right, top, bottom;
};
extern const ScreenRect WholeScreen;

// A caller's handle on a bitmap resource: frames are stacked vertically.
struct BitmapRecord {
  int32_t width;
  int32_t frameHeight;
  int32_t index;       // into the bitmap resource table
  int32_t frameCount;
};

extern plat::Surface* PrimarySurface;
extern plat::Surface* BackBuffer;
extern plat::Surface* SnapshotSurface[3];
extern int32_t DisplayDepth;   // 32, 24 or 16
extern uint32_t ColourKey;     // magenta in the display's format
extern uint32_t FrameDeadline;

bool InitDisplay();
void ReleaseDisplay();
// True while the display exists (it is released for good by a failed restore
// or a failed bitmap load; every drawing operation then does nothing).
bool DisplayReady();
void ClearBackBuffer();
void BlitToBackBuffer(BitmapRecord& record, int32_t frame, int32_t x, int32_t y, const ScreenRect* clip,
                      bool keyed);
void BlitToSnapshot(uint8_t number, BitmapRecord& record, int32_t frame, int32_t x, int32_t y,
                    const ScreenRect* clip, bool keyed);
void PresentFrame();   // FlipAndPace, then CopyFrontToBack
void FlipAndPace();
void CopyFrontToBack();
