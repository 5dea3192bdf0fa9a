// The display device in software: every surface is system memory, every blit,
// fill and flip our own code. The backends only show the primary surface.
#include "platform/Display.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/common/Internal.h"

namespace plat {
namespace {

// Keeps the state of one display device and implements its surfaces, from allocation to blitting
// and presenting. The code needs an order of calls: open the device, set a mode, then create the
// flip chain and offscreen surfaces, which take their depth from that mode. Blits and fills first
// pass Usable, which reports queued faults and lost surfaces, then Inside, which checks
// rectangles; the pixel loops rely on those checks and make none. Drawing goes to the back buffer,
// and Flip swaps its pixels with the primary's before handing the primary to the backend.
bool deviceOpen = false;
// Zero means that no mode is set: CreateFlipChain and CreateOffscreenSurface refuse to work until
// SetDisplayMode has stored a depth here.
int32_t modeDepth = 0;
int32_t modeWidth = 0, modeHeight = 0;
// The front of the one flip chain that may exist at a time. ReleaseSurface sets it back to null,
// which lets a new chain be made.
Surface* primarySurface = nullptr;

int32_t BytesPerPixel(int32_t depth) { return depth / 8; }

// Surfaces of this many bytes or more get pages of their own (see NewSurface).
constexpr std::size_t MappedSurfaceBytes = std::size_t(256) << 10;
// Rounds up to whole pages: 1,000,000 bytes become 245 pages, or 1,003,520 bytes. NewSurface and
// FreeSurface must both use it so that the unmapped length equals the mapped one.
std::size_t MappedLength(std::size_t bytes) {
  const std::size_t page = 4096;
  return (bytes + page - 1) & ~(page - 1);
}

// Returns a zero-filled surface, or null for an empty size, a depth other than 16, 24 or 32, or
// failed memory. The result must go back through FreeSurface, which knows both ways the pixels can
// be allocated.
Surface* NewSurface(int32_t width, int32_t height, int32_t depth, SurfaceKind kind) {
  if (width <= 0 || height <= 0 || (depth != 16 && depth != 24 && depth != 32)) return nullptr;
  Surface* s = new Surface;
  s->width = width;
  s->height = height;
  s->depth = depth;
  // Rows start on 16-byte boundaries so that row loops can use full vectors.
  s->pitch = (width * BytesPerPixel(depth) + 15) & ~15;
  // The pitch can exceed the visible row: 101 pixels at 24 bits take 303 bytes and get a pitch of
  // 304. Rows must therefore be stepped by pitch, not by width.
  const std::size_t bytes = std::size_t(s->pitch) * std::size_t(height);
  if (bytes >= MappedSurfaceBytes) {
    // Fresh anonymous pages read as zero and cost nothing until written: a
    // screen-sized surface is not cleared by hand (with drawing switched off,
    // the simulator's start-ups never touch most of them).
    void* p = ::mmap(nullptr, MappedLength(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    s->pixels = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
  } else {
    // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding to 64,
    // and it leaves the memory uninitialised, hence the memset.
    s->pixels = static_cast<uint8_t*>(std::aligned_alloc(64, (bytes + 63) & ~std::size_t(63)));
    if (s->pixels) std::memset(s->pixels, 0, bytes);
  }
  if (!s->pixels) {
    delete s;
    return nullptr;
  }
  s->kind = kind;
  return s;
}

void FreeSurface(Surface* s) {
  if (!s) return;
  // The size is worked out again from pitch and height to tell mapped pixels from heap ones, so
  // neither field may change during a surface's life.
  const std::size_t bytes = std::size_t(s->pitch) * std::size_t(s->height);
  if (bytes >= MappedSurfaceBytes)
    ::munmap(s->pixels, MappedLength(bytes));
  else
    std::free(s->pixels);
  delete s;
}

// Checks a surface before an operation: a fault queued for it, or its lost state.
DisplayResult Usable(Surface* s) {
  if (!s) return DisplayResult::Failed;
  // The queued fault is taken before the lost flag is read, so a call on a surface already lost
  // still uses one up.
  DisplayResult fault = detail::TakeSurfaceFault(s);
  if (fault != DisplayResult::Ok) return fault;
  if (s->lost) return DisplayResult::SurfaceLost;
  return DisplayResult::Ok;
}

// Right and bottom are exclusive: on a surface 640 wide, right may be 640 but left at most 639.
// Empty and inverted rectangles are refused too.
bool Inside(const Surface* s, const Rect& r) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= s->width &&
         r.bottom <= s->height;
}

// At 32 bits the top byte is no part of the colour, so it is masked off here as it is in
// ReadPixel; both must agree or keys would not match.
uint32_t ColourMask(int32_t depth) { return depth == 16 ? 0xFFFFu : 0xFFFFFFu; }

template <int Bpp>
inline uint32_t ReadPixel(const uint8_t* p) {
  if constexpr (Bpp == 2) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
  } else if constexpr (Bpp == 3) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  } else {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v & 0xFFFFFFu;
  }
}

template <int Bpp>
void KeyedRows(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch, int32_t w, int32_t h,
               uint32_t low, uint32_t high) {
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + std::size_t(y) * dstPitch;
    const uint8_t* s = src + std::size_t(y) * srcPitch;
    for (int32_t x = 0; x < w; ++x, d += Bpp, s += Bpp) {
      uint32_t v = ReadPixel<Bpp>(s);
      // Both ends of the key range are transparent: with low 0x10 and high 0x12, a pixel of 0x12
      // is skipped and 0x13 is copied.
      if (v >= low && v <= high) continue;
      std::memcpy(d, s, Bpp);
    }
  }
}

// Callers must already have checked that both rectangles lie inside their surfaces and that the
// depths are equal, since one pixel size serves both sides.
void CopyRect(Surface* target, int32_t x, int32_t y, Surface* source, const Rect& r, bool keyed, uint32_t low,
              uint32_t high) {
  if (detail::drawingDisabled) return;
  const int32_t bpp = BytesPerPixel(source->depth);
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  uint8_t* dst = target->pixels + std::size_t(y) * target->pitch + std::size_t(x) * bpp;
  const uint8_t* src = source->pixels + std::size_t(r.top) * source->pitch + std::size_t(r.left) * bpp;
  if (!keyed) {
    const std::size_t rowBytes = std::size_t(w) * bpp;
    if (target != source) {
      for (int32_t row = 0; row < h; ++row)
        std::memcpy(dst + std::size_t(row) * target->pitch, src + std::size_t(row) * source->pitch, rowBytes);
    } else {
      // Overlapping copy within one surface: pick the row order that is safe.
      if (dst <= src) {
        for (int32_t row = 0; row < h; ++row)
          std::memmove(dst + std::size_t(row) * target->pitch, src + std::size_t(row) * source->pitch, rowBytes);
      } else {
        // When the destination lies later in memory the last row goes first. Moving rows 0 to 9
        // down by one writes row 10 from row 9 before row 9 is overwritten from row 8. Overlap
        // within a row is left to memmove.
        for (int32_t row = h - 1; row >= 0; --row)
          std::memmove(dst + std::size_t(row) * target->pitch, src + std::size_t(row) * source->pitch, rowBytes);
      }
    }
    return;
  }
  // Pixels are compared without their unused bits, so the key must lose them as well: 0xFFFF00FF
  // becomes 0x00FF00FF at 24 or 32 bits, and would otherwise match nothing.
  low &= ColourMask(source->depth);
  high &= ColourMask(source->depth);
  switch (bpp) {
    case 2: KeyedRows<2>(dst, target->pitch, src, source->pitch, w, h, low, high); break;
    case 3: KeyedRows<3>(dst, target->pitch, src, source->pitch, w, h, low, high); break;
    default: KeyedRows<4>(dst, target->pitch, src, source->pitch, w, h, low, high); break;
  }
}

}  // namespace

bool DrawingDisabled() { return detail::drawingDisabled; }

bool CreateDisplayDevice() {
  // Opening twice is harmless and keeps the current mode; only a real opening clears it.
  if (deviceOpen) return true;
  if (!detail::BackendOpenDevice()) return false;
  deviceOpen = true;
  modeDepth = 0;
  return true;
}

void ReleaseDisplayDevice() {
  if (!deviceOpen) return;
  detail::BackendCloseDevice();
  deviceOpen = false;
  modeDepth = 0;
}

DisplayResult SetCooperativeLevel() { return deviceOpen ? DisplayResult::Ok : DisplayResult::Failed; }

DisplayResult SetDisplayMode(int32_t width, int32_t height, int32_t depth) {
  if (!deviceOpen) return DisplayResult::Failed;
  if (depth != 16 && depth != 24 && depth != 32) return DisplayResult::InvalidMode;
  DisplayResult r = detail::BackendCheckMode(width, height, depth);
  if (r != DisplayResult::Ok) return r;
  // The mode is stored only after the backend has accepted it, so a refused request leaves the
  // previous one in force.
  modeWidth = width;
  modeHeight = height;
  modeDepth = depth;
  return DisplayResult::Ok;
}

int32_t CurrentDisplayDepth() { return modeDepth; }

DisplayResult CreateFlipChain(Surface** primary) {
  *primary = nullptr;
  if (!deviceOpen || modeDepth == 0 || primarySurface) return DisplayResult::Failed;
  // One queued fault fails the whole chain, not one of its two surfaces, and is used up only if
  // the call could otherwise go ahead.
  if (detail::TakeSurfaceCreationFault()) return DisplayResult::Failed;
  Surface* front = NewSurface(modeWidth, modeHeight, modeDepth, SurfaceKind::Primary);
  Surface* back = NewSurface(modeWidth, modeHeight, modeDepth, SurfaceKind::BackBuffer);
  // The backend hears of the chain only once both surfaces exist. FreeSurface accepts null, so
  // this one path cleans up after any of the three failures.
  if (!front || !back || !detail::BackendChainCreated(modeDepth)) {
    FreeSurface(front);
    FreeSurface(back);
    return DisplayResult::Failed;
  }
  front->attached = back;
  primarySurface = front;
  *primary = front;
  return DisplayResult::Ok;
}

// The back buffer is lent, not given: it is freed together with its primary, and ReleaseSurface
// ignores it.
DisplayResult GetAttachedBackBuffer(Surface* primary, Surface** backBuffer) {
  *backBuffer = nullptr;
  if (!primary || !primary->attached) return DisplayResult::Failed;
  *backBuffer = primary->attached;
  return DisplayResult::Ok;
}

// The surface takes the display's depth, which lets it pass the equal-depth test when blitted to
// the back buffer.
DisplayResult CreateOffscreenSurface(int32_t width, int32_t height, Surface** surface) {
  *surface = nullptr;
  if (!deviceOpen || modeDepth == 0) return DisplayResult::Failed;
  if (detail::TakeSurfaceCreationFault()) return DisplayResult::Failed;
  *surface = NewSurface(width, height, modeDepth, SurfaceKind::Offscreen);
  return *surface ? DisplayResult::Ok : DisplayResult::Failed;
}

// Needs neither an open device nor a mode, because the caller names the depth; queued creation
// faults do not apply to it.
DisplayResult CreateMemorySurface(int32_t width, int32_t height, int32_t depth, Surface** surface) {
  *surface = NewSurface(width, height, depth, SurfaceKind::Picture);
  return *surface ? DisplayResult::Ok : DisplayResult::Failed;
}

void ReleaseSurface(Surface* surface) {
  if (!surface) return;
  if (surface->kind == SurfaceKind::BackBuffer) return;  // goes with its primary
  if (surface == primarySurface) {
    // The backend is told while both surfaces still exist. The back buffer must be freed before
    // the primary, which holds the pointer to it.
    detail::BackendChainReleased();
    FreeSurface(surface->attached);
    primarySurface = nullptr;
  }
  FreeSurface(surface);
}

// The range is stored as given and masked to the depth at blit time. FastBlit uses it; BlitWithKey
// takes its key as an argument instead.
DisplayResult SetSourceColourKey(Surface* surface, uint32_t low, uint32_t high) {
  if (!surface) return DisplayResult::Failed;
  surface->hasColourKey = true;
  surface->keyLow = low;
  surface->keyHigh = high;
  return DisplayResult::Ok;
}

void ClearSourceColourKey(Surface* surface) {
  if (surface) surface->hasColourKey = false;
}

// Nothing is clipped: a 32-pixel-wide source placed at x = 620 on a 640-wide target would end at
// 652, so the call fails and draws nothing. A null source rectangle means the whole source.
DisplayResult FastBlit(Surface* target, int32_t x, int32_t y, Surface* source, const Rect* sourceRect, bool keyed) {
  DisplayResult r = Usable(target);
  if (r != DisplayResult::Ok) return r;
  // A surface blitted onto itself is checked once, so that a single operation does not take two
  // queued faults.
  if (source != target && (r = Usable(source)) != DisplayResult::Ok) return r;
  if (source->depth != target->depth) return DisplayResult::Failed;
  Rect src = sourceRect ? *sourceRect : Rect{0, 0, source->width, source->height};
  if (!Inside(source, src)) return DisplayResult::Failed;
  Rect dst{x, y, x + (src.right - src.left), y + (src.bottom - src.top)};
  if (!Inside(target, dst)) return DisplayResult::Failed;
  const bool useKey = keyed && source->hasColourKey;
  CopyRect(target, x, y, source, src, useKey, source->keyLow, source->keyHigh);
  return DisplayResult::Ok;
}

DisplayResult BlitWithKey(Surface* target, const Rect* targetRect, Surface* source, const Rect* sourceRect,
                          bool useKey, uint32_t key) {
  DisplayResult r = Usable(target);
  if (r != DisplayResult::Ok) return r;
  if (source != target && (r = Usable(source)) != DisplayResult::Ok) return r;
  if (source->depth != target->depth) return DisplayResult::Failed;
  Rect src = sourceRect ? *sourceRect : Rect{0, 0, source->width, source->height};
  Rect dst = targetRect ? *targetRect : Rect{0, 0, target->width, target->height};
  if (!Inside(source, src) || !Inside(target, dst)) return DisplayResult::Failed;
  // Stretching is never asked for: both rectangles must have one size.
  if (src.right - src.left != dst.right - dst.left || src.bottom - src.top != dst.bottom - dst.top)
    return DisplayResult::Failed;
  // The single key serves as both ends of the range, so exactly one colour is transparent.
  CopyRect(target, dst.left, dst.top, source, src, useKey, key, key);
  return DisplayResult::Ok;
}

DisplayResult ColourFill(Surface* target, const Rect* rect, uint32_t colour) {
  DisplayResult r = Usable(target);
  if (r != DisplayResult::Ok) return r;
  Rect area = rect ? *rect : Rect{0, 0, target->width, target->height};
  if (!Inside(target, area)) return DisplayResult::Failed;
  // This comes after the checks, so faults and bad rectangles are reported the same whether or not
  // drawing is switched off.
  if (detail::drawingDisabled) return DisplayResult::Ok;
  const int32_t bpp = BytesPerPixel(target->depth);
  const int32_t w = area.right - area.left;
  // The colour is a raw pixel value, written low byte first: 0x112233 gives the bytes 33 22 11 at
  // 24 bits, and only 33 22 at 16.
  uint8_t pattern[4] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), uint8_t(colour >> 24)};
  for (int32_t y = area.top; y < area.bottom; ++y) {
    uint8_t* d = target->pixels + std::size_t(y) * target->pitch + std::size_t(area.left) * bpp;
    if (colour == 0) {
      std::memset(d, 0, std::size_t(w) * bpp);
      continue;
    }
    for (int32_t x = 0; x < w; ++x, d += bpp) std::memcpy(d, pattern, bpp);
  }
  return DisplayResult::Ok;
}

// Swaps pointers instead of copying, which works because both surfaces share size and pitch.
// Afterwards the back buffer holds the previously shown picture, and a pixel pointer taken from
// LockSurface before the flip belongs to the other surface.
DisplayResult Flip(Surface* primary) {
  if (!primary || !primary->attached) return DisplayResult::Failed;
  DisplayResult r = Usable(primary);
  if (r != DisplayResult::Ok) return r;
  // The visible picture and the back buffer change places, as in a flip chain.
  std::swap(primary->pixels, primary->attached->pixels);
  detail::BackendPresent(primary);
  return DisplayResult::Ok;
}

// Clears the lost flag here and on the attached back buffer, but leaves the pixels as they are. A
// queued restore fault leaves both flags untouched.
DisplayResult RestoreSurface(Surface* surface) {
  if (!surface) return DisplayResult::Failed;
  if (detail::TakeRestoreFault()) return DisplayResult::Failed;
  surface->lost = false;
  if (surface->attached) surface->attached->lost = false;
  return DisplayResult::Ok;
}

// Hands out the surface's own memory, not a copy. No lock is recorded, so UnlockSurface has
// nothing to undo; on failure the output is left unwritten.
DisplayResult LockSurface(Surface* surface, LockedPixels* locked) {
  DisplayResult r = Usable(surface);
  if (r != DisplayResult::Ok) return r;
  *locked = LockedPixels{surface->pixels, surface->pitch, surface->width, surface->height, surface->depth};
  return DisplayResult::Ok;
}

void UnlockSurface(Surface*) {}

}  // namespace plat
