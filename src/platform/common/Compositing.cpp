// Software compositing of 32-bit pictures (see Compositing.h).
//
// Two kinds of draw reach this code. The game's own sprites are all unscaled,
// unrotated, at whole pixels, with either the picture's alpha or the magenta
// key and no colour adjustment: those take the row loops below (vector code
// on x86-64, chosen once by what the processor offers, and a plain loop
// elsewhere). Everything else goes through the general sampler, which maps
// each target pixel back into the picture.
#include "platform/Compositing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <stb_image.h>

#include "platform/Files.h"
#include "platform/common/Internal.h"

#if defined(__x86_64__) || defined(__i386__)
#define TAPWISE_X86 1
#include <immintrin.h>
#endif

namespace plat {

void Matrix2D::RotateAt(float degrees, float cx, float cy) {
  // Quarter turns exactly, so that they map pixel centres onto pixel centres.
  float c, s;
  const float quarter = std::fmod(degrees, 360.0f);
  if (quarter == 0) c = 1, s = 0;
  else if (quarter == 90 || quarter == -270) c = 0, s = 1;
  else if (quarter == 180 || quarter == -180) c = -1, s = 0;
  else if (quarter == 270 || quarter == -90) c = 0, s = -1;
  else {
    const double rad = double(degrees) * 3.14159265358979323846 / 180.0;
    c = float(std::cos(rad)), s = float(std::sin(rad));
  }
  // Points are row vectors [x y 1]; appending means this * R, R turning
  // about (cx, cy).
  const Matrix2D r{c, s, -s, c, cx - cx * c + cy * s, cy - cx * s - cy * c};
  const Matrix2D m = *this;
  m11 = m.m11 * r.m11 + m.m12 * r.m21;
  m12 = m.m11 * r.m12 + m.m12 * r.m22;
  m21 = m.m21 * r.m11 + m.m22 * r.m21;
  m22 = m.m21 * r.m12 + m.m22 * r.m22;
  dx = m.dx * r.m11 + m.dy * r.m21 + r.dx;
  dy = m.dx * r.m12 + m.dy * r.m22 + r.dy;
}

namespace {

// round(t / 255) for t in 0 .. 255 * 255.
inline uint32_t Div255(uint32_t t) {
  t += 128;
  return (t + (t >> 8)) >> 8;
}

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// --- Target pixels as 8-bit channels -----------------------------------------

struct Rgb {
  uint32_t b, g, r, x;  // x: the fourth byte of a 32-bit target, 255 otherwise
};

template <int Bpp>
inline Rgb ReadTarget(const uint8_t* p) {
  if constexpr (Bpp == 4) {
    return Rgb{p[0], p[1], p[2], p[3]};
  } else if constexpr (Bpp == 3) {
    return Rgb{p[0], p[1], p[2], 255};
  } else {
    uint8_t r, g, b;
    detail::Widen565(uint16_t(p[0] | p[1] << 8), &r, &g, &b);
    return Rgb{b, g, r, 255};
  }
}

template <int Bpp>
inline void WriteTarget(uint8_t* p, uint32_t b, uint32_t g, uint32_t r, uint32_t x) {
  if constexpr (Bpp == 4) {
    Store32(p, b | g << 8 | r << 16 | x << 24);
  } else if constexpr (Bpp == 3) {
    p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r);
  } else {
    uint16_t v = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
  }
}

// --- Row loops of the fast cases --------------------------------------------
// `src` holds straight-alpha pixels; `n` pixels from each pointer.

template <int Bpp>
void AlphaRowScalar(uint8_t* dst, const uint8_t* src, int32_t n) {
  for (int32_t i = 0; i < n; ++i, dst += Bpp, src += 4) {
    const uint32_t s = Load32(src);
    const uint32_t a = s >> 24;
    if (a == 0) continue;
    const uint32_t sb = s & 0xFF, sg = (s >> 8) & 0xFF, sr = (s >> 16) & 0xFF;
    if (a == 255) {
      WriteTarget<Bpp>(dst, sb, sg, sr, 255);
      continue;
    }
    const Rgb d = ReadTarget<Bpp>(dst);
    const uint32_t na = 255 - a;
    WriteTarget<Bpp>(dst, Div255(sb * a + d.b * na), Div255(sg * a + d.g * na), Div255(sr * a + d.r * na),
                     Div255(255 * a + d.x * na));
  }
}

template <int Bpp>
void KeyedRowScalar(uint8_t* dst, const uint8_t* src, int32_t n, uint32_t key) {
  for (int32_t i = 0; i < n; ++i, dst += Bpp, src += 4) {
    const uint32_t s = Load32(src) & 0xFFFFFFu;
    if (s == key) continue;
    WriteTarget<Bpp>(dst, s & 0xFF, (s >> 8) & 0xFF, s >> 16, 255);
  }
}

using AlphaRow32 = void (*)(uint8_t*, const uint8_t*, int32_t);
using KeyedRow32 = void (*)(uint8_t*, const uint8_t*, int32_t, uint32_t);

#ifdef TAPWISE_X86

// Source over with straight alpha, four pixels a step. Each channel is
// a * s + (255 - a) * d, rounded / 255. pmaddubsw multiplies unsigned bytes by
// signed bytes, so the weights (a, 255 - a) are the unsigned side and the
// pixel values go in as signed bytes biased by -128; the bias (-128 * 255)
// comes back out as a constant. The fourth byte takes 255 as its value, which
// makes it the source-over alpha.
__attribute__((target("ssse3"))) void AlphaRowSsse3(uint8_t* dst, const uint8_t* src, int32_t n) {
  const __m128i top = _mm_set1_epi32(int(0xFF000000u));
  const __m128i bias = _mm_set1_epi8(char(0x80));
  const __m128i ones = _mm_set1_epi8(char(0xFF));
  const __m128i unbias = _mm_set1_epi16(short(0x8000));  // 128 * 255 + 128 (rounding)
  const __m128i pick = _mm_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
    const __m128i alpha = _mm_and_si128(s, top);
    const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, top));
    if (opaque == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), s);
      continue;
    }
    const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128()));
    if (clear == 0xFFFF) continue;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * i));
    const __m128i sv = _mm_xor_si128(_mm_or_si128(s, top), bias);
    const __m128i dv = _mm_xor_si128(d, bias);
    const __m128i ns = _mm_xor_si128(s, ones);
    const __m128i wlo = _mm_shuffle_epi8(_mm_unpacklo_epi8(s, ns), pick);
    const __m128i whi = _mm_shuffle_epi8(_mm_unpackhi_epi8(s, ns), pick);
    __m128i lo = _mm_add_epi16(_mm_maddubs_epi16(wlo, _mm_unpacklo_epi8(sv, dv)), unbias);
    __m128i hi = _mm_add_epi16(_mm_maddubs_epi16(whi, _mm_unpackhi_epi8(sv, dv)), unbias);
    lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), _mm_packus_epi16(lo, hi));
  }
  AlphaRowScalar<4>(dst + 4 * i, src + 4 * i, n - i);
}

// The same, eight pixels a step. Unpacking, shuffling and packing all stay
// inside each 128-bit half, so the halves need no reordering.
__attribute__((target("avx2"))) void AlphaRowAvx2(uint8_t* dst, const uint8_t* src, int32_t n) {
  const __m256i top = _mm256_set1_epi32(int(0xFF000000u));
  const __m256i bias = _mm256_set1_epi8(char(0x80));
  const __m256i ones = _mm256_set1_epi8(char(0xFF));
  const __m256i unbias = _mm256_set1_epi16(short(0x8000));
  const __m256i pick = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,  //
                                        6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * i));
    const __m256i alpha = _mm256_and_si256(s, top);
    const uint32_t opaque = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, top)));
    if (opaque == 0xFFFFFFFFu) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), s);
      continue;
    }
    const uint32_t clear = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, _mm256_setzero_si256())));
    if (clear == 0xFFFFFFFFu) continue;
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + 4 * i));
    const __m256i sv = _mm256_xor_si256(_mm256_or_si256(s, top), bias);
    const __m256i dv = _mm256_xor_si256(d, bias);
    const __m256i ns = _mm256_xor_si256(s, ones);
    const __m256i wlo = _mm256_shuffle_epi8(_mm256_unpacklo_epi8(s, ns), pick);
    const __m256i whi = _mm256_shuffle_epi8(_mm256_unpackhi_epi8(s, ns), pick);
    __m256i lo = _mm256_add_epi16(_mm256_maddubs_epi16(wlo, _mm256_unpacklo_epi8(sv, dv)), unbias);
    __m256i hi = _mm256_add_epi16(_mm256_maddubs_epi16(whi, _mm256_unpackhi_epi8(sv, dv)), unbias);
    lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
    hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), _mm256_packus_epi16(lo, hi));
  }
  AlphaRowSsse3(dst + 4 * i, src + 4 * i, n - i);
}

// Keyed copy: pixels whose colour equals the key keep the target's pixel;
// the others are copied with the fourth byte set to 255. SSE2 is part of
// every x86-64 processor.
void KeyedRowSse2(uint8_t* dst, const uint8_t* src, int32_t n, uint32_t key) {
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  const __m128i top = _mm_set1_epi32(int(0xFF000000u));
  const __m128i k = _mm_set1_epi32(int(key));
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * i));
    const __m128i hit = _mm_cmpeq_epi32(_mm_and_si128(s, colour), k);
    const int m = _mm_movemask_epi8(hit);
    if (m == 0xFFFF) continue;
    __m128i out = _mm_or_si128(s, top);
    if (m != 0) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * i));
      out = _mm_or_si128(_mm_and_si128(hit, d), _mm_andnot_si128(hit, out));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * i), out);
  }
  KeyedRowScalar<4>(dst + 4 * i, src + 4 * i, n - i, key);
}

__attribute__((target("avx2"))) void KeyedRowAvx2(uint8_t* dst, const uint8_t* src, int32_t n, uint32_t key) {
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i top = _mm256_set1_epi32(int(0xFF000000u));
  const __m256i k = _mm256_set1_epi32(int(key));
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * i));
    const __m256i hit = _mm256_cmpeq_epi32(_mm256_and_si256(s, colour), k);
    const uint32_t m = uint32_t(_mm256_movemask_epi8(hit));
    if (m == 0xFFFFFFFFu) continue;
    const __m256i out = _mm256_or_si256(s, top);
    if (m == 0) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * i), out);
    } else {
      // Store only the lanes that are not the key.
      _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + 4 * i), _mm256_xor_si256(hit, _mm256_set1_epi32(-1)),
                             out);
    }
  }
  KeyedRowSse2(dst + 4 * i, src + 4 * i, n - i, key);
}

AlphaRow32 ChooseAlphaRow32() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return AlphaRowAvx2;
  if (__builtin_cpu_supports("ssse3")) return AlphaRowSsse3;
  return AlphaRowScalar<4>;
}
KeyedRow32 ChooseKeyedRow32() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return KeyedRowAvx2;
  return KeyedRowSse2;
}

#else

AlphaRow32 ChooseAlphaRow32() { return AlphaRowScalar<4>; }
KeyedRow32 ChooseKeyedRow32() { return KeyedRowScalar<4>; }

#endif


// Waits out a target that is still drawing; false when it cannot be used.
bool LockTarget(Surface* target, LockedPixels* locked) {
  for (;;) {
    DisplayResult r = LockSurface(target, locked);
    if (r == DisplayResult::StillDrawing) continue;
    return r == DisplayResult::Ok;
  }
}

// The unscaled, unrotated, unadjusted draw at a whole-pixel position, clipped
// to the target. `keyed`: the picture is opaque except for the key colour;
// otherwise it is blended with its alpha.
void FastDraw(const LockedPixels& t, const PictureView& p, int32_t x, int32_t y, bool keyed, uint32_t key) {
  const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int32_t x1 = int32_t(std::min<int64_t>(int64_t(x) + p.width, t.width));
  const int32_t y1 = int32_t(std::min<int64_t>(int64_t(y) + p.height, t.height));
  if (x0 >= x1 || y0 >= y1) return;
  static const AlphaRow32 alphaRow32 = ChooseAlphaRow32();
  static const KeyedRow32 keyedRow32 = ChooseKeyedRow32();
  const int32_t n = x1 - x0;
  const int32_t bpp = t.depth / 8;
  for (int32_t row = y0; row < y1; ++row) {
    uint8_t* d = t.pixels + std::size_t(row) * t.pitch + std::size_t(x0) * bpp;
    const uint8_t* s = p.pixels + std::size_t(row - y) * p.pitch + std::size_t(x0 - x) * 4;
    switch (t.depth) {
      case 32: keyed ? keyedRow32(d, s, n, key) : alphaRow32(d, s, n); break;
      case 24: keyed ? KeyedRowScalar<3>(d, s, n, key) : AlphaRowScalar<3>(d, s, n); break;
      default: keyed ? KeyedRowScalar<2>(d, s, n, key) : AlphaRowScalar<2>(d, s, n); break;
    }
  }
}

// --- The general sampler ----------------------------------------------------

struct Sampler {
  const PictureView* p;
  bool keyed;
  uint32_t lowR, lowG, lowB, highR, highG, highB;

  // Premultiplied channels of one texel: colour * alpha (0 .. 65025), alpha.
  void Texel(int32_t x, int32_t y, float& b, float& g, float& r, float& a) const {
    const uint32_t v = Load32(p->pixels + std::size_t(y) * p->pitch + std::size_t(x) * 4);
    const uint32_t vb = v & 0xFF, vg = (v >> 8) & 0xFF, vr = (v >> 16) & 0xFF;
    uint32_t va = p->format == PictureFormat::Rgb32 ? 255 : v >> 24;
    if (keyed && vr >= lowR && vr <= highR && vg >= lowG && vg <= highG && vb >= lowB && vb <= highB) va = 0;
    a = float(va);
    b = float(vb * va), g = float(vg * va), r = float(vr * va);
  }
};

template <int Bpp>
void GeneralDraw(const LockedPixels& t, const PictureView& p, const float inv[6], int32_t bx0, int32_t by0,
                 int32_t bx1, int32_t by1, const Sampler& sampler, const float* gammaTable, float alphaFactor) {
  const float w = float(p.width), h = float(p.height);
  for (int32_t py = by0; py < by1; ++py) {
    const float Y = float(py) + 0.5f;
    uint8_t* d = t.pixels + std::size_t(py) * t.pitch + std::size_t(bx0) * Bpp;
    for (int32_t px = bx0; px < bx1; ++px, d += Bpp) {
      const float X = float(px) + 0.5f;
      const float u = inv[0] * X + inv[2] * Y + inv[4];
      const float v = inv[1] * X + inv[3] * Y + inv[5];
      if (!(u >= 0 && u < w && v >= 0 && v < h)) continue;
      // Bilinear between the four nearest texel centres, edges clamped.
      const float fu = u - 0.5f, fv = v - 0.5f;
      const float flu = std::floor(fu), flv = std::floor(fv);
      const float ax = fu - flu, ay = fv - flv;
      int32_t x0 = int32_t(flu), y0 = int32_t(flv);
      int32_t x1 = x0 + 1, y1 = y0 + 1;
      x0 = std::clamp(x0, 0, p.width - 1), x1 = std::clamp(x1, 0, p.width - 1);
      y0 = std::clamp(y0, 0, p.height - 1), y1 = std::clamp(y1, 0, p.height - 1);
      float sb = 0, sg = 0, sr = 0, sa = 0;
      auto add = [&](int32_t tx, int32_t ty, float weight) {
        if (weight == 0) return;
        float b, g, r, a;
        sampler.Texel(tx, ty, b, g, r, a);
        sb += b * weight, sg += g * weight, sr += r * weight, sa += a * weight;
      };
      add(x0, y0, (1 - ax) * (1 - ay));
      add(x1, y0, ax * (1 - ay));
      add(x0, y1, (1 - ax) * ay);
      add(x1, y1, ax * ay);
      if (sa <= 0) continue;
      // Straight colour again, then the colour adjustments.
      float cb = sb / sa, cg = sg / sa, cr = sr / sa;
      if (gammaTable) {
        cb = gammaTable[std::clamp(int(cb + 0.5f), 0, 255)];
        cg = gammaTable[std::clamp(int(cg + 0.5f), 0, 255)];
        cr = gammaTable[std::clamp(int(cr + 0.5f), 0, 255)];
      }
      const float a = std::clamp(sa * alphaFactor, 0.0f, 255.0f);
      if (a <= 0) continue;
      const float na = 255 - a;
      const Rgb dst = ReadTarget<Bpp>(d);
      auto mix = [&](float c, uint32_t under) {
        return uint32_t(std::clamp((c * a + float(under) * na) / 255.0f + 0.5f, 0.0f, 255.0f));
      };
      WriteTarget<Bpp>(d, mix(cb, dst.b), mix(cg, dst.g), mix(cr, dst.r), mix(255, dst.x));
    }
  }
}

bool IsWhole(float v) { return v == std::floor(v) && std::fabs(v) < 1e9f; }

}  // namespace

bool CompositePicture(Surface* target, const PictureView& picture, float x, float y, float width, float height,
                      const Matrix2D* world, const CompositeAttributes& attributes) {
  if (!target) return false;
  LockedPixels t;
  if (!LockTarget(target, &t)) return false;
  const bool depthOk = t.depth == 16 || t.depth == 24 || t.depth == 32;
  UnlockSurface(target);
  if (!depthOk) return false;
  if (!picture.pixels || picture.width <= 0 || picture.height <= 0) return true;
  if (detail::drawingDisabled) return true;

  const bool identity = !world || world->IsIdentity();
  const bool plainColours = attributes.gamma == 0 && (!attributes.alphaFactor || attributes.alpha == 1);
  if (identity && plainColours && width == float(picture.width) && height == float(picture.height) && IsWhole(x) &&
      IsWhole(y)) {
    const bool argb = picture.format == PictureFormat::Argb32;
    const bool exactKey = attributes.colourKey && attributes.keyLow == attributes.keyHigh;
    if (argb && !attributes.colourKey) {
      FastDraw(t, picture, int32_t(x), int32_t(y), false, 0);
      return true;
    }
    if (!argb && exactKey) {
      FastDraw(t, picture, int32_t(x), int32_t(y), true, attributes.keyLow & 0xFFFFFFu);
      return true;
    }
  }

  // Source (u, v) -> screen: the rectangle's scale and offset, then the world transform.
  const Matrix2D m = world ? *world : Matrix2D{};
  const float sx = width / float(picture.width), sy = height / float(picture.height);
  const float a = m.m11 * sx, b = m.m12 * sx, c = m.m21 * sy, d = m.m22 * sy;
  const float e = m.m11 * x + m.m21 * y + m.dx, f = m.m12 * x + m.m22 * y + m.dy;
  const float det = a * d - b * c;
  if (!(std::fabs(det) > 1e-12f)) return true;  // a rectangle of no area
  const float inv[6] = {d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};

  // The transformed picture's bounding box, cut to the target.
  const float cornersU[4] = {0, float(picture.width), 0, float(picture.width)};
  const float cornersV[4] = {0, 0, float(picture.height), float(picture.height)};
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (int i = 0; i < 4; ++i) {
    const float X = a * cornersU[i] + c * cornersV[i] + e, Y = b * cornersU[i] + d * cornersV[i] + f;
    minX = std::min(minX, X), maxX = std::max(maxX, X), minY = std::min(minY, Y), maxY = std::max(maxY, Y);
  }
  if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY)) return true;
  const float tw = float(t.width), th = float(t.height);
  const int32_t bx0 = int32_t(std::clamp(std::floor(minX), 0.0f, tw));
  const int32_t by0 = int32_t(std::clamp(std::floor(minY), 0.0f, th));
  const int32_t bx1 = int32_t(std::clamp(std::ceil(maxX), 0.0f, tw));
  const int32_t by1 = int32_t(std::clamp(std::ceil(maxY), 0.0f, th));
  if (bx0 >= bx1 || by0 >= by1) return true;

  Sampler sampler{&picture,
                  attributes.colourKey,
                  (attributes.keyLow >> 16) & 0xFF,
                  (attributes.keyLow >> 8) & 0xFF,
                  attributes.keyLow & 0xFF,
                  (attributes.keyHigh >> 16) & 0xFF,
                  (attributes.keyHigh >> 8) & 0xFF,
                  attributes.keyHigh & 0xFF};
  float gammaTable[256];
  const float* gamma = nullptr;
  if (attributes.gamma != 0) {
    for (int i = 0; i < 256; ++i) gammaTable[i] = 255.0f * std::pow(float(i) / 255.0f, attributes.gamma);
    gamma = gammaTable;
  }
  const float alphaFactor = attributes.alphaFactor ? attributes.alpha : 1.0f;
  switch (t.depth) {
    case 32: GeneralDraw<4>(t, picture, inv, bx0, by0, bx1, by1, sampler, gamma, alphaFactor); break;
    case 24: GeneralDraw<3>(t, picture, inv, bx0, by0, bx1, by1, sampler, gamma, alphaFactor); break;
    default: GeneralDraw<2>(t, picture, inv, bx0, by0, bx1, by1, sampler, gamma, alphaFactor); break;
  }
  return true;
}

DisplayResult StretchBlitPicture(Surface* target, const Rect& targetRect, const Surface* picture,
                                 const Rect& sourceRect, bool keyed, uint32_t keyLow, uint32_t keyHigh) {
  if (!target || !picture || !picture->pixels || picture->depth != 32) return DisplayResult::Failed;
  LockedPixels t;
  DisplayResult r = LockSurface(target, &t);
  if (r != DisplayResult::Ok) return r;
  UnlockSurface(target);
  auto inside = [](const Rect& q, int32_t w, int32_t h) {
    return q.left >= 0 && q.top >= 0 && q.left < q.right && q.top < q.bottom && q.right <= w && q.bottom <= h;
  };
  if (!inside(targetRect, t.width, t.height) || !inside(sourceRect, picture->width, picture->height))
    return DisplayResult::Failed;
  if (detail::drawingDisabled) return DisplayResult::Ok;
  const int64_t tw = targetRect.right - targetRect.left, th = targetRect.bottom - targetRect.top;
  const int64_t sw = sourceRect.right - sourceRect.left, sh = sourceRect.bottom - sourceRect.top;
  keyLow &= 0xFFFFFFu, keyHigh &= 0xFFFFFFu;
  const int32_t bpp = t.depth / 8;
  for (int64_t row = 0; row < th; ++row) {
    const int64_t sy = sourceRect.top + row * sh / th;
    const uint8_t* srow = picture->pixels + std::size_t(sy) * picture->pitch;
    uint8_t* d = t.pixels + std::size_t(targetRect.top + row) * t.pitch + std::size_t(targetRect.left) * bpp;
    for (int64_t col = 0; col < tw; ++col, d += bpp) {
      const int64_t sx = sourceRect.left + col * sw / tw;
      const uint32_t v = Load32(srow + std::size_t(sx) * 4);
      const uint32_t colour = v & 0xFFFFFFu;
      if (keyed && colour >= keyLow && colour <= keyHigh) continue;
      switch (bpp) {
        case 4: Store32(d, v); break;  // the picture's own fourth byte, as a plain blit copies it
        case 3: WriteTarget<3>(d, v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, 255); break;
        default: WriteTarget<2>(d, v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, 255); break;
      }
    }
  }
  return DisplayResult::Ok;
}

bool DecodePictureFile(const char* name, DecodedPicture* picture) {
  *picture = DecodedPicture{};
  if (!name) return false;
  std::vector<uint8_t> file;
  if (!ReadWholeFile(name, file) || file.empty() || file.size() > 0x7FFFFFFFu) return false;
  const int length = int(file.size());
  int w = 0, h = 0, channels = 0;
  // The header first: a picture too large is refused before its pixels are decoded.
  if (!stbi_info_from_memory(file.data(), length, &w, &h, &channels)) return false;
  if (w <= 0 || h <= 0 || w > MaxPictureSide || h > MaxPictureSide) return false;
  stbi_uc* rgba = stbi_load_from_memory(file.data(), length, &w, &h, &channels, 4);
  if (!rgba) return false;
  if (w <= 0 || h <= 0 || w > MaxPictureSide || h > MaxPictureSide) {
    stbi_image_free(rgba);
    return false;
  }
  picture->width = w;
  picture->height = h;
  picture->hasAlpha = channels == 2 || channels == 4;
  // A BMP without bit-field masks (compression 0) has no alpha channel: its
  // fourth byte at 32 bits is padding, as the Windows codec reads it.
  auto at32 = [&](std::size_t at) {
    return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 |
           uint32_t(file[at + 3]) << 24;
  };
  if (file.size() >= 34 && file[0] == 'B' && file[1] == 'M' && at32(14) >= 40 && at32(30) == 0)
    picture->hasAlpha = false;
  picture->pixels.resize(std::size_t(w) * std::size_t(h) * 4);
  // Red, green, blue, alpha from the codec; blue, green, red, alpha in ours.
  const stbi_uc* s = rgba;
  uint8_t* d = picture->pixels.data();
  for (std::size_t i = 0, n = std::size_t(w) * std::size_t(h); i < n; ++i, s += 4, d += 4) {
    d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = picture->hasAlpha ? s[3] : 255;
  }
  stbi_image_free(rgba);
  return true;
}

}  // namespace plat
