// The display device and frame buffer.
#include "display/Display.h"

#include "display/Bitmaps.h"
#include "platform/Clock.h"
#include "shell/Input.h"
#include "sprites/SpriteLibrary.h"

using plat::DisplayResult;

// The fields run left, right, top, bottom, unlike plat::Rect, which is filled left, top, right,
// bottom.
const ScreenRect WholeScreen = {0, ScreenWidth, 0, ScreenHeight};

plat::Surface* PrimarySurface = nullptr;
// Doubles as the readiness flag: DisplayReady tests only this pointer.
plat::Surface* BackBuffer = nullptr;
plat::Surface* SnapshotSurface[3] = {nullptr, nullptr, nullptr};
// Bits per pixel of the accepted mode, 32, 24 or 16. LoadBitmap decodes into this depth.
int32_t DisplayDepth = 0;
uint32_t ColourKey = 0;
// Clock value in milliseconds before which FlipAndPace does not return.
uint32_t FrameDeadline = 0;

namespace {

bool DeviceCreated = false;

// The operation, repeated while the surface is still drawing, and after a
// restore of `restoreTarget` when it reports a lost surface. False when a
// restore failed and the display was released, or the operation failed.
template <typename Op>
bool WithRestore(plat::Surface* restoreTarget, Op op) {
  for (;;) {
    DisplayResult r = op();
    if (r == DisplayResult::Ok) return true;
    if (r == DisplayResult::StillDrawing) continue;
    if (r == DisplayResult::SurfaceLost) {
      if (plat::RestoreSurface(restoreTarget) != DisplayResult::Ok) {
        ReleaseDisplay();
        return false;
      }
      continue;
    }
    return false;
  }
}

// The restore target is separate because a lost back buffer is restored through the primary
// surface, while a snapshot restores itself.
void BlitRecord(plat::Surface* target, plat::Surface* restoreTarget, BitmapRecord& record, int32_t frame, int32_t x,
                int32_t y, const ScreenRect& clip, bool keyed) {
  if (!target) return;
  if (record.index < 0 || record.frameCount <= 0) return;
  // Resource ids start at 1 and follow table order, so index 3 loads id 4. A failed load releases
  // the whole display, which leaves `target` stale; the DisplayReady test below stops the draw
  // then.
  if (!BitmapResourceTable[record.index].surface) LoadBitmap(record, record.index + 1, int16_t(record.frameCount));
  plat::Surface* source = BitmapResourceTable[record.index].surface;
  if (!source || !DisplayReady()) return;
  // With drawing switched off (the simulator) no pixel would change.
  if (plat::DrawingDisabled()) return;

  // Frames are stacked downwards in one bitmap: with a frame height of 40, frame 2 covers rows 80
  // to 119.
  plat::Rect src{0, frame * record.frameHeight, record.width, frame * record.frameHeight + record.frameHeight};
  // Cutting the left or top moves source and destination together: x = -10 against a clip at 0
  // skips 10 source columns and draws at 0. The right and bottom cuts follow because they measure
  // from the moved position.
  if (x < clip.left) {
    src.left += clip.left - x;
    x = clip.left;
  }
  if (y < clip.top) {
    src.top += clip.top - y;
    y = clip.top;
  }
  // With x = 600, a width of 100 and a clip ending at 640, 40 columns remain.
  if (x + (src.right - src.left) >= clip.right) src.right = src.left + (clip.right - x);
  if (y + (src.bottom - src.top) >= clip.bottom) src.bottom = src.top + (clip.bottom - y);
  // A picture wholly outside the clip ends up with an empty or reversed rectangle.
  if (src.left >= src.right || src.top >= src.bottom) return;
  // A frame number past the strip's end would reach outside the bitmap: nothing is drawn.
  if (src.top < 0 || src.bottom > source->height || src.right > source->width) return;
  // A clip that reaches past the target's edges must not write outside it.
  if (x < 0 || y < 0 || x + (src.right - src.left) > target->width || y + (src.bottom - src.top) > target->height)
    return;

  WithRestore(restoreTarget, [&] { return plat::FastBlit(target, x, y, source, &src, keyed); });
}

}  // namespace

bool DisplayReady() { return BackBuffer != nullptr; }

bool InitDisplay() {
  if (!plat::CreateDisplayDevice()) {
    ReleaseDisplay();
    return false;
  }
  DeviceCreated = true;
  if (plat::SetCooperativeLevel() != DisplayResult::Ok) {
    ReleaseDisplay();
    return false;
  }
  // Only an invalid mode steps the depth down, 32 to 24 to 16; another error, or a refusal at 16,
  // ends the start-up.
  int32_t depth = 32;
  for (;;) {
    DisplayResult r = plat::SetDisplayMode(ScreenWidth, ScreenHeight, depth);
    if (r == DisplayResult::Ok) break;
    if (r == DisplayResult::InvalidMode && depth > 16) {
      depth -= 8;
      continue;
    }
    ReleaseDisplay();
    return false;
  }
  DisplayDepth = depth;
  if (plat::CreateFlipChain(&PrimarySurface) != DisplayResult::Ok) {
    ReleaseDisplay();
    return false;
  }
  if (plat::GetAttachedBackBuffer(PrimarySurface, &BackBuffer) != DisplayResult::Ok) {
    ReleaseDisplay();
    return false;
  }
  for (plat::Surface*& snapshot : SnapshotSurface) {
    if (plat::CreateOffscreenSurface(ScreenWidth, ScreenHeight, &snapshot) != DisplayResult::Ok) {
      ReleaseDisplay();
      return false;
    }
  }
  // Full red and blue without green, in 5-6-5 or 8-bit channels; DecodeBitmapFile sets the same
  // key on its surfaces.
  ColourKey = DisplayDepth == 16 ? 0xF81Fu : 0xFF00FFu;
  InitSpriteLibrary(BackBuffer);
  return true;
}

// Also cleans up after a partly completed InitDisplay. Loaded bitmap surfaces stay until
// ReleaseBitmaps.
void ReleaseDisplay() {
  // The back buffer goes with the primary surface; it is only marked as gone.
  BackBuffer = nullptr;
  if (PrimarySurface) {
    plat::ReleaseSurface(PrimarySurface);
    PrimarySurface = nullptr;
  }
  for (plat::Surface*& snapshot : SnapshotSurface) {
    plat::ReleaseSurface(snapshot);
    snapshot = nullptr;
  }
  if (DeviceCreated) {
    plat::ReleaseDisplayDevice();
    DeviceCreated = false;
  }
}

void ClearBackBuffer() {
  if (!BackBuffer) return;
  for (;;) {
    DisplayResult r = plat::ColourFill(BackBuffer, nullptr, 0);
    if (r == DisplayResult::StillDrawing) continue;
    // Unlike WithRestore, a failed restore here gives up without releasing the display.
    if (r == DisplayResult::SurfaceLost && plat::RestoreSurface(BackBuffer) == DisplayResult::Ok) continue;
    return;
  }
}

void BlitToBackBuffer(BitmapRecord& record, int32_t frame, int32_t x, int32_t y, const ScreenRect* clip, bool keyed) {
  BlitRecord(BackBuffer, PrimarySurface, record, frame, x, y, clip ? *clip : WholeScreen, keyed);
}

void BlitToSnapshot(uint8_t number, BitmapRecord& record, int32_t frame, int32_t x, int32_t y, const ScreenRect* clip,
                    bool keyed) {
  if (number > 2 || !DisplayReady()) return;
  ScreenRect area = clip ? *clip : WholeScreen;
  // Only the right edge is trimmed; a clip reaching past another edge is left to BlitRecord's
  // bounds test.
  if (clip && area.right > ScreenWidth) area.right = ScreenWidth;
  BlitRecord(SnapshotSurface[number], SnapshotSurface[number], record, frame, x, y, area, keyed);
}

void FlipAndPace() {
  if (PrimarySurface) {
    DisplayResult r;
    do {
      r = plat::Flip(PrimarySurface);
    } while (r == DisplayResult::StillDrawing);
    if (r == DisplayResult::SurfaceLost) {
      if (plat::RestoreSurface(PrimarySurface) != DisplayResult::Ok) {
        ReleaseDisplay();
        return;
      }
      plat::Flip(PrimarySurface);
    }
  }
  // Messages are pumped at least once a frame, even when the deadline has already passed.
  do {
    PumpMessages();
  } while (plat::ClockMs() < FrameDeadline);
  // Counted from now, not from the old deadline, so a late frame is not made up by shorter ones:
  // leaving at 1004 for a deadline of 1000 gives 1019.
  FrameDeadline = plat::ClockMs() + 15;
}

void CopyFrontToBack() {
  if (!PrimarySurface || !BackBuffer) return;
  plat::Rect whole{0, 0, ScreenWidth, ScreenHeight};
  plat::FastBlit(BackBuffer, 0, 0, PrimarySurface, &whole, false);
}

// The copy must follow the flip, so that the next frame is drawn over the picture just shown.
void PresentFrame() {
  FlipAndPace();
  CopyFrontToBack();
}
