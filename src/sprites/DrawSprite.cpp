// Sprite drawing: a picture, or one frame of a strip, onto a surface of any
// depth, through the compositor (alpha, key, opacity, gamma, rotation) or the
// plain keyed copy.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Compositing.h"
#include "sprites/SpriteLibrary.h"

namespace {

// Destination edge: the unscaled size, or the scaled size truncated toward zero.
// Kept inside 32 bits whatever the scale (a wild scale draws nothing sensible,
// but must not overflow).
int32_t ScaledEdge(int32_t origin, int32_t size, float scale) {
  double edge = double(origin) + (scale == 1.0f ? double(size) : std::trunc(double(size) * double(scale)));
  if (!(edge == edge)) edge = origin;  // NaN scale
  return int32_t(std::clamp(edge, double(INT32_MIN), double(INT32_MAX)));
}

template <typename Blit>
bool RetryWhileDrawing(Blit blit) {
  for (;;) {
    plat::DisplayResult r = blit();
    if (r == plat::DisplayResult::StillDrawing) continue;
    return r == plat::DisplayResult::Ok;
  }
}

bool DrawComposited(plat::Surface* picture, plat::Rect s, plat::Surface* target, const plat::Rect& d, float angle,
                    bool useAlpha, float opacity, float gamma) {
  // The pivot comes from the unscaled source size, halves by integer division.
  const float pivotX = float(d.left + (s.right - s.left) / 2);
  const float pivotY = float(d.top + (s.bottom - s.top) / 2);
  float x = float(d.left), y = float(d.top);
  float w = float(d.right) - float(d.left), h = float(d.bottom) - float(d.top);

  // A source rectangle reaching outside the picture (a frame rectangle asked
  // for under another picture's name) is cut to the picture, and the
  // destination with it, rather than reading pixels that are not there.
  const plat::Rect inside{std::max(s.left, 0), std::max(s.top, 0), std::min(s.right, picture->width),
                          std::min(s.bottom, picture->height)};
  if (inside.left >= inside.right || inside.top >= inside.bottom) return false;
  if (inside.left != s.left || inside.top != s.top || inside.right != s.right || inside.bottom != s.bottom) {
    const float kx = w / float(s.right - s.left), ky = h / float(s.bottom - s.top);
    x += float(inside.left - s.left) * kx;
    y += float(inside.top - s.top) * ky;
    w = float(inside.right - inside.left) * kx;
    h = float(inside.bottom - inside.top) * ky;
    s = inside;
  }

  plat::LockedPixels locked;
  plat::DisplayResult r;
  while ((r = plat::LockSurface(picture, &locked)) == plat::DisplayResult::StillDrawing) {
  }
  if (r != plat::DisplayResult::Ok || locked.depth != 32) return false;
  // The picture's pixels are read in place: picture surfaces live in memory.
  plat::PictureView view{locked.pixels + std::size_t(s.top) * locked.pitch + std::size_t(s.left) * 4, locked.pitch,
                         s.right - s.left, s.bottom - s.top,
                         useAlpha ? plat::PictureFormat::Argb32 : plat::PictureFormat::Rgb32};
  plat::UnlockSurface(picture);

  plat::Matrix2D world;
  if (angle != 0.0f) world.RotateAt(angle, pivotX, pivotY);
  plat::CompositeAttributes attributes;
  if (!useAlpha) {
    attributes.colourKey = true;
    attributes.keyLow = Sprites.transparentLow;
    attributes.keyHigh = Sprites.transparentHigh;
  }
  attributes.gamma = gamma;
  if (opacity != 0.0f) {
    attributes.alphaFactor = true;
    attributes.alpha = opacity;
  }
  return plat::CompositePicture(target, view, x, y, w, h, angle != 0.0f ? &world : nullptr, attributes);
}

bool DrawPlain(plat::Surface* picture, plat::Rect s, plat::Surface* target, plat::Rect d, float scaleX,
               float scaleY) {
  // A zero, negative or NaN scale has no size to copy into (and the trimming
  // below divides by it).
  if (!(scaleX > 0.0f) || !(scaleY > 0.0f)) return false;
  const int32_t displayWidth = Sprites.displayWidth, displayHeight = Sprites.displayHeight;
  if (d.right < 0 || d.left >= displayWidth || d.bottom < 0 || d.top >= displayHeight) return false;
  // Clip to the display, trimming the source by the same share.
  if (d.left < 0) {
    s.left += int32_t(float(-d.left) / scaleX);
    d.left = 0;
  }
  if (d.top < 0) {
    s.top += int32_t(float(-d.top) / scaleY);
    d.top = 0;
  }
  if (d.right > displayWidth) {
    const int32_t e = d.right - displayWidth;
    d.right -= e;
    s.right -= int32_t(float(e) / scaleX);
  }
  if (d.bottom > displayHeight) {
    const int32_t e = d.bottom - displayHeight;
    d.bottom -= e;
    s.bottom -= int32_t(float(e) / scaleY);
  }
  const bool sameSize = s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top;
  if (Sprites.displayDepth == 32 && sameSize) {
    return RetryWhileDrawing([&] { return plat::FastBlit(target, d.left, d.top, picture, &s, true); });
  }
  // A stretched copy at 32 bits, and every copy at the other depths (which
  // also converts the picture's pixels), skip the transparent colour.
  return RetryWhileDrawing([&] {
    return plat::StretchBlitPicture(target, d, picture, s, true, Sprites.transparentLow, Sprites.transparentHigh);
  });
}

}  // namespace

bool DrawSprite(plat::Surface* picture, const plat::Rect* source, plat::Surface* target, int32_t x, int32_t y,
                float scaleX, float scaleY, float angle, bool useAlpha, float opacity, float gamma) {
  if (!picture || !target) return false;
  const plat::Rect s = source ? *source : plat::Rect{0, 0, picture->width, picture->height};
  const plat::Rect d{x, y, ScaledEdge(x, s.right - s.left, scaleX), ScaledEdge(y, s.bottom - s.top, scaleY)};
  if (angle != 0.0f || opacity != 0.0f || gamma != 0.0f || useAlpha)
    return DrawComposited(picture, s, target, d, angle, useAlpha, opacity, gamma);
  return DrawPlain(picture, s, target, d, scaleX, scaleY);
}
