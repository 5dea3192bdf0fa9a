// Compositing of 32-bit pictures onto display surfaces, and the picture codec
// for files that the program does not read itself.
//
// This is the part of the platform that draws sprites the way the cabinet's
// picture library did: a 32-bit picture (bytes blue, green, red, alpha in
// memory) is wrapped in place by address and pitch, mapped into a destination
// rectangle given in floating-point pixels, optionally through a world
// transform (rotation), and composited onto a 16-, 24- or 32-bit surface with:
//   - straight (not premultiplied) alpha, source over;
//   - or the alpha byte ignored (every pixel opaque);
//   - a colour key range: a pixel whose red, green and blue each lie inside
//     the range of the key's low and high colours is not drawn;
//   - an alpha factor (every alpha multiplied by it);
//   - a gamma: each colour channel c becomes 255 * (c / 255) ^ gamma.
// Pixel centres sit at half-integer positions, so an unscaled, unrotated draw
// at whole-pixel coordinates copies pixels one for one; scaled or rotated
// draws sample bilinearly (keyed-out pixels count as transparent). Whatever
// falls outside the target is cut off.
//
// The fourth byte of a 32-bit target is written as the source-over alpha of
// the drawn pixel (a + d * (1 - a)): 255 wherever something opaque landed, kept
// where nothing was drawn. Nothing reads it on screen.
//
// Nothing here allocates per call. Callers: the sprite library.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/Display.h"

namespace plat {

enum class PictureFormat : uint8_t {
  Argb32,  // straight alpha in the top byte
  Rgb32,   // top byte ignored: every pixel opaque
};

// A picture's pixels, read in place: row y starts at pixels + y * pitch.
struct PictureView {
  const uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  int32_t width = 0, height = 0;
  PictureFormat format = PictureFormat::Argb32;
};

// A 2-D affine transform: x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy
// (the element order of the cabinet's picture library).
struct Matrix2D {
  float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  bool IsIdentity() const { return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0; }
  // Appends a rotation by `degrees` (clockwise on a screen whose y grows
  // downwards) about the point (cx, cy): the rotation is applied after this
  // matrix.
  void RotateAt(float degrees, float cx, float cy);
};

struct CompositeAttributes {
  bool colourKey = false;
  uint32_t keyLow = 0, keyHigh = 0;  // 0x00RRGGBB
  float gamma = 0;                   // 0: none
  bool alphaFactor = false;
  float alpha = 1;                   // multiplies every alpha when alphaFactor
};

// Draws the whole picture into the destination rectangle (x, y, width,
// height), mapped through `world` when it is not null. False when the target
// cannot be locked or is not 16, 24 or 32 bits; a draw that lands entirely
// outside the target, or an empty picture or rectangle, draws nothing and is
// still true.
bool CompositePicture(Surface* target, const PictureView& picture, float x, float y, float width, float height,
                      const Matrix2D* world, const CompositeAttributes& attributes);

// Copies `sourceRect` of a 32-bit picture into `targetRect` of a surface of any
// depth, stretching by nearest pixel when the sizes differ, and skipping
// pixels whose colour (low 24 bits) lies in [keyLow, keyHigh] when `keyed`.
// Both rectangles must lie inside their surfaces: otherwise Failed and nothing
// is drawn. Answers a lost or still-drawing target like the other blits.
DisplayResult StretchBlitPicture(Surface* target, const Rect& targetRect, const Surface* picture,
                                 const Rect& sourceRect, bool keyed, uint32_t keyLow, uint32_t keyHigh);

// --- The picture codec -------------------------------------------------------
// Every picture file that the program does not read itself (BMP of any
// layout, and anything else the codec knows).
struct DecodedPicture {
  int32_t width = 0, height = 0;
  bool hasAlpha = false;       // the file carries an alpha channel
  std::vector<uint8_t> pixels;  // width * height * 4 bytes: blue, green, red, alpha; top row first
};

// Pictures larger than this on either side are refused before any pixel is
// decoded.
constexpr int32_t MaxPictureSide = 8192;

// Reads the named file (program-style name, see Files.h) and decodes it.
// False when the file cannot be read, is not a picture the codec knows, or is
// too large.
bool DecodePictureFile(const char* name, DecodedPicture* picture);

}  // namespace plat
