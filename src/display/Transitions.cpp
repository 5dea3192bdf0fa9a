// Screen transitions: the slide of a saved region and the software cross-fade.
//
// The fade stores. The stores hold, for every screen pixel, the picture's
// pixel exactly as the surface holds it (a 5-6-5 word, three bytes, or four
// bytes) rather than three 32-bit components a pixel: each step then reads
// two contiguous rows, writes the blend into snapshot surface 0 and copies it
// on to the back buffer while the row is still in the cache, and the blend
// unpacks the components in vector registers. Every written pixel equals the
// component rule
//   c = ((a - b) * percent) / 100 + b   (signed, truncating toward zero)
// for a from store A (the picture to come) and b from store B (the one being
// left). A keyed step writes a unchanged where a is the colour key; rather than
// test a per pixel each frame, a third store, B keyed, holds b with those
// pixels replaced by a (so the blend gives a there at every percent). It is
// brought up to date by each capture over the captured rectangle. The
// component limit of a keyed step is not applied: c always lies between a
// and b, so it can never leave its range.
//
// At 32 bits the fourth byte of a written pixel is the one snapshot surface 0
// held when the target was captured (it is blended with a weight of 100), so
// it is left as it was unless something wrote the surface between the capture
// and the step; nothing reads that byte.
#include "display/Transitions.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TAPWISE_X86 1
#endif

#include "platform/Display.h"

using plat::DisplayResult;

namespace {

constexpr std::size_t StorePixels = std::size_t(ScreenWidth) * ScreenHeight;
// Room for 32 bits a pixel; at 24 and 16 bits the front of each store is used.
alignas(64) uint8_t FadeStoreA[StorePixels * 4];
alignas(64) uint8_t FadeStoreB[StorePixels * 4];
alignas(64) uint8_t FadeStoreBKeyed[StorePixels * 4];

// A store's pixel (x, y) at `bpp` bytes a pixel: rows are ScreenWidth pixels long.
inline uint8_t* StoreAt(uint8_t* store, int32_t bpp, int32_t x, int32_t y) {
  return store + (std::size_t(y) * ScreenWidth + std::size_t(x)) * bpp;
}

// ---- The blend -------------------------------------------------------------

// floor(m / 100) for 0 <= m <= 25500 is (m * 5243) >> 19 (checked over the whole
// range by the tests through the fade itself).
constexpr int DivMul = 5243;

inline int32_t BlendComponent(int32_t a, int32_t b, int32_t percent) { return ((a - b) * percent) / 100 + b; }

// Bytes: every byte a component (24 bits), or four a pixel with the fourth
// carried over from a (32 bits, `fourth`). n bytes, starting at a pixel.
void BlendBytesScalar(uint8_t* out, const uint8_t* a, const uint8_t* b, std::size_t n, int32_t percent, bool fourth) {
  for (std::size_t i = 0; i < n; ++i)
    out[i] = uint8_t(BlendComponent(a[i], b[i], fourth && (i & 3) == 3 ? 100 : percent));
}

// n 5-6-5 words; the stores and surfaces are byte arrays, so words go through memcpy.
void Blend565Scalar(uint16_t* out, const uint16_t* a, const uint16_t* b, std::size_t n, int32_t percent) {
  for (std::size_t i = 0; i < n; ++i) {
    uint16_t wa, wb;
    std::memcpy(&wa, a + i, 2);
    std::memcpy(&wb, b + i, 2);
    const int32_t r = BlendComponent(wa >> 11, wb >> 11, percent);
    const int32_t g = BlendComponent((wa >> 5) & 63, (wb >> 5) & 63, percent);
    const int32_t bl = BlendComponent(wa & 31, wb & 31, percent);
    const uint16_t w = uint16_t(r * 2048 + g * 32 + bl);
    std::memcpy(out + i, &w, 2);
  }
}

#ifdef TAPWISE_X86

// The rule on 16-bit lanes holding components 0 to 255: |a - b| * percent fits
// 16 bits unsigned, the quotient by the multiply-high above, the sign put back.
inline __m128i BlendLanes(__m128i a, __m128i b, __m128i percent) {
  const __m128i d = _mm_sub_epi16(a, b);
  const __m128i s = _mm_srai_epi16(d, 15);
  const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(d, s), s);
  __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(magnitude, percent), _mm_set1_epi16(DivMul)), 3);
  q = _mm_sub_epi16(_mm_xor_si128(q, s), s);
  return _mm_add_epi16(b, q);
}

__m128i PercentLanes128(int32_t percent, bool fourth) {
  const short p = short(percent), k = short(fourth ? 100 : percent);
  return _mm_set_epi16(k, p, p, p, k, p, p, p);
}

void BlendBytesSse2(uint8_t* out, const uint8_t* a, const uint8_t* b, std::size_t n, int32_t percent, bool fourth) {
  const __m128i pv = PercentLanes128(percent, fourth);
  const __m128i zero = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i lo = BlendLanes(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero), pv);
    const __m128i hi = BlendLanes(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero), pv);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
  BlendBytesScalar(out + i, a + i, b + i, n - i, percent, fourth);
}

void Blend565Sse2(uint16_t* out, const uint16_t* a, const uint16_t* b, std::size_t n, int32_t percent) {
  const __m128i pv = _mm_set1_epi16(short(percent));
  const __m128i m6 = _mm_set1_epi16(63), m5 = _mm_set1_epi16(31);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i r = BlendLanes(_mm_srli_epi16(va, 11), _mm_srli_epi16(vb, 11), pv);
    const __m128i g =
        BlendLanes(_mm_and_si128(_mm_srli_epi16(va, 5), m6), _mm_and_si128(_mm_srli_epi16(vb, 5), m6), pv);
    const __m128i bl = BlendLanes(_mm_and_si128(va, m5), _mm_and_si128(vb, m5), pv);
    const __m128i w = _mm_or_si128(_mm_slli_epi16(r, 11), _mm_or_si128(_mm_slli_epi16(g, 5), bl));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), w);
  }
  Blend565Scalar(out + i, a + i, b + i, n - i, percent);
}

// With SSSE3 the bytes are blended as pairs: interleaved (a, b) times the
// weights (percent, 100 - percent) gives s = a * percent + b * (100 - percent)
// in one multiply-add, and b + trunc((a - b) * percent / 100) is floor(s / 100)
// where a >= b and ceil(s / 100) = floor((s + 99) / 100) where a < b.
// s + 99 <= 25599, where (m * 5243) >> 19 is still exact.
__attribute__((target("ssse3"))) void BlendBytesSsse3(uint8_t* out, const uint8_t* a, const uint8_t* b,
                                                      std::size_t n, int32_t percent, bool fourth) {
  const short w = short((100 - percent) << 8 | percent), k = fourth ? short(100) : w;
  const __m128i weights = _mm_set_epi16(k, w, w, w, k, w, w, w);
  const __m128i c99 = _mm_set1_epi8(99), zero = _mm_setzero_si128(), mul = _mm_set1_epi16(DivMul);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i bias = _mm_andnot_si128(_mm_cmpeq_epi8(_mm_max_epu8(va, vb), va), c99);
    __m128i lo = _mm_add_epi16(_mm_maddubs_epi16(_mm_unpacklo_epi8(va, vb), weights), _mm_unpacklo_epi8(bias, zero));
    __m128i hi = _mm_add_epi16(_mm_maddubs_epi16(_mm_unpackhi_epi8(va, vb), weights), _mm_unpackhi_epi8(bias, zero));
    lo = _mm_srli_epi16(_mm_mulhi_epu16(lo, mul), 3);
    hi = _mm_srli_epi16(_mm_mulhi_epu16(hi, mul), 3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
  BlendBytesScalar(out + i, a + i, b + i, n - i, percent, fourth);
}

// The rows are written from a 32-byte boundary of `out` on; the head before it
// goes through the narrower kernel.
__attribute__((target("avx2"))) void BlendBytesAvx2(uint8_t* out, const uint8_t* a, const uint8_t* b, std::size_t n,
                                                    int32_t percent, bool fourth) {
  const std::size_t head = std::min(n, std::size_t(-reinterpret_cast<uintptr_t>(out) & 31));
  BlendBytesSsse3(out, a, b, head, percent, fourth);
  out += head, a += head, b += head, n -= head;
  const short w = short((100 - percent) << 8 | percent), k = fourth ? short(100) : w;
  const __m256i weights = _mm256_set_epi16(k, w, w, w, k, w, w, w, k, w, w, w, k, w, w, w);
  const __m256i c99 = _mm256_set1_epi8(99), zero = _mm256_setzero_si256(), mul = _mm256_set1_epi16(DivMul);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    // Unpack and pack both work within 128-bit halves, so the bytes come back in order.
    const __m256i bias = _mm256_andnot_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(va, vb), va), c99);
    __m256i lo = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(va, vb), weights),
                                  _mm256_unpacklo_epi8(bias, zero));
    __m256i hi = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(va, vb), weights),
                                  _mm256_unpackhi_epi8(bias, zero));
    lo = _mm256_srli_epi16(_mm256_mulhi_epu16(lo, mul), 3);
    hi = _mm256_srli_epi16(_mm256_mulhi_epu16(hi, mul), 3);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
  }
  BlendBytesSsse3(out + i, a + i, b + i, n - i, percent, fourth);
}

__attribute__((target("avx2"))) inline __m256i BlendLanes256(__m256i a, __m256i b, __m256i percent) {
  const __m256i d = _mm256_sub_epi16(a, b);
  const __m256i s = _mm256_srai_epi16(d, 15);
  const __m256i magnitude = _mm256_sub_epi16(_mm256_xor_si256(d, s), s);
  __m256i q =
      _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(magnitude, percent), _mm256_set1_epi16(DivMul)), 3);
  q = _mm256_sub_epi16(_mm256_xor_si256(q, s), s);
  return _mm256_add_epi16(b, q);
}

__attribute__((target("avx2"))) void Blend565Avx2(uint16_t* out, const uint16_t* a, const uint16_t* b, std::size_t n,
                                                  int32_t percent) {
  const std::size_t head = std::min(n, std::size_t(-reinterpret_cast<uintptr_t>(out) & 31) / 2);
  Blend565Sse2(out, a, b, head, percent);
  out += head, a += head, b += head, n -= head;
  const __m256i pv = _mm256_set1_epi16(short(percent));
  const __m256i m6 = _mm256_set1_epi16(63), m5 = _mm256_set1_epi16(31);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    const __m256i r = BlendLanes256(_mm256_srli_epi16(va, 11), _mm256_srli_epi16(vb, 11), pv);
    const __m256i g = BlendLanes256(_mm256_and_si256(_mm256_srli_epi16(va, 5), m6),
                                    _mm256_and_si256(_mm256_srli_epi16(vb, 5), m6), pv);
    const __m256i bl = BlendLanes256(_mm256_and_si256(va, m5), _mm256_and_si256(vb, m5), pv);
    const __m256i w = _mm256_or_si256(_mm256_slli_epi16(r, 11), _mm256_or_si256(_mm256_slli_epi16(g, 5), bl));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), w);
  }
  Blend565Sse2(out + i, a + i, b + i, n - i, percent);
}

// Keyed copies of one blended row to the back buffer: pixels equal to the key
// are not written.
__attribute__((target("avx2"))) void KeyedCopy32Avx2(uint8_t* dst, const uint8_t* src, std::size_t n, uint32_t key) {
  const __m256i colour = _mm256_set1_epi32(0xFFFFFF), k = _mm256_set1_epi32(int(key));
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * i));
    const __m256i skip = _mm256_cmpeq_epi32(_mm256_and_si256(v, colour), k);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + 4 * i), _mm256_xor_si256(skip, _mm256_set1_epi32(-1)), v);
  }
  for (; i < n; ++i) {
    uint32_t v;
    std::memcpy(&v, src + 4 * i, 4);
    if ((v & 0xFFFFFF) != key) std::memcpy(dst + 4 * i, &v, 4);
  }
}

__attribute__((target("avx2"))) void KeyedCopy16Avx2(uint8_t* dst, const uint8_t* src, std::size_t n, uint32_t key) {
  const __m256i k = _mm256_set1_epi16(short(key));
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * i));
    const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + 2 * i));
    const __m256i skip = _mm256_cmpeq_epi16(v, k);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 2 * i), _mm256_blendv_epi8(v, old, skip));
  }
  for (; i < n; ++i) {
    uint16_t v;
    std::memcpy(&v, src + 2 * i, 2);
    if (v != key) std::memcpy(dst + 2 * i, &v, 2);
  }
}

#endif  // TAPWISE_X86

// n pixels of `bpp` bytes.
void KeyedCopyScalar(uint8_t* dst, const uint8_t* src, std::size_t n, int32_t bpp, uint32_t key) {
  std::size_t i = 0;
  if (bpp == 3) {
    // Ten pixels at a time: a group without the bytes FF 00 FF at a pixel's
    // start is copied whole.
    for (; i + 11 <= n; i += 10) {
      bool clear = true;
      for (int p = 0; p < 10 && clear; ++p) {
        const uint8_t* q = src + 3 * (i + p);
        clear = !(q[0] == 0xFF && q[1] == 0x00 && q[2] == 0xFF);
      }
      if (clear) {
        std::memcpy(dst + 3 * i, src + 3 * i, 30);
        continue;
      }
      for (int p = 0; p < 10; ++p) {
        const uint8_t* q = src + 3 * (i + p);
        if (!(q[0] == 0xFF && q[1] == 0x00 && q[2] == 0xFF)) std::memcpy(dst + 3 * (i + p), q, 3);
      }
    }
  }
  for (; i < n; ++i) {
    const uint8_t* q = src + std::size_t(bpp) * i;
    uint32_t v = q[0] | uint32_t(q[1]) << 8;
    if (bpp > 2) v |= uint32_t(q[2]) << 16;
    if (v != key) std::memcpy(dst + std::size_t(bpp) * i, q, std::size_t(bpp));
  }
}

using BlendBytesFn = void (*)(uint8_t*, const uint8_t*, const uint8_t*, std::size_t, int32_t, bool);
using Blend565Fn = void (*)(uint16_t*, const uint16_t*, const uint16_t*, std::size_t, int32_t);
using KeyedCopyFn = void (*)(uint8_t*, const uint8_t*, std::size_t, uint32_t);

struct Kernels {
  BlendBytesFn bytes;
  Blend565Fn words;
  KeyedCopyFn keyed32, keyed16;  // null: the scalar copy
};

Kernels ChooseKernels() {
#ifdef TAPWISE_X86
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return {BlendBytesAvx2, Blend565Avx2, KeyedCopy32Avx2, KeyedCopy16Avx2};
  if (__builtin_cpu_supports("ssse3")) return {BlendBytesSsse3, Blend565Sse2, nullptr, nullptr};
  return {BlendBytesSse2, Blend565Sse2, nullptr, nullptr};
#else
  return {BlendBytesScalar, Blend565Scalar, nullptr, nullptr};
#endif
}

const Kernels Blend = ChooseKernels();

// ---- Surfaces --------------------------------------------------------------

// The rectangle cut to the screen; false when nothing of it is left.
bool CutToScreen(CornerRect& r) {
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right > ScreenWidth) r.right = ScreenWidth;
  if (r.bottom > ScreenHeight) r.bottom = ScreenHeight;
  return r.left < r.right && r.top < r.bottom;
}

// Lock with waiting: a busy surface is asked again, a lost one restored. A
// failed restore or any other lock error releases the display.
bool LockSurfaceWaiting(plat::Surface* s, plat::LockedPixels* locked) {
  if (!s) return false;
  for (;;) {
    DisplayResult r = plat::LockSurface(s, locked);
    if (r == DisplayResult::Ok) return true;
    if (r == DisplayResult::StillDrawing) continue;
    if (r == DisplayResult::SurfaceLost && plat::RestoreSurface(s) == DisplayResult::Ok) continue;
    ReleaseDisplay();
    return false;
  }
}

// A blit repeated while still drawing, and after restoring `restore` when it
// reports a lost surface; a failed restore releases the display. Other errors end it.
template <typename Op>
void BlitWithRestore(plat::Surface* restore, Op op) {
  for (;;) {
    DisplayResult r = op();
    if (r == DisplayResult::StillDrawing) continue;
    if (r == DisplayResult::SurfaceLost) {
      if (plat::RestoreSurface(restore) != DisplayResult::Ok) {
        ReleaseDisplay();
        return;
      }
      continue;
    }
    return;
  }
}

bool IsKey(const uint8_t* p, int32_t bpp) {
  if (bpp == 2) return (p[0] | p[1] << 8) == 0xF81F;
  return p[0] == 0xFF && p[1] == 0x00 && p[2] == 0xFF;
}

// Copies the rectangle of snapshot surface `number` into `store`, then brings
// B keyed up to date over it.
void Capture(uint8_t number, uint8_t* store, const ScreenRect* region) {
  CornerRect r;
  ToScreenRect(region, &r);
  if (!CutToScreen(r)) return;
  plat::LockedPixels locked;
  if (!LockSurfaceWaiting(SnapshotSurface[number], &locked)) return;
  if (plat::DrawingDisabled()) {  // the simulator: no pixels to keep
    plat::UnlockSurface(SnapshotSurface[number]);
    return;
  }
  const int32_t bpp = locked.depth / 8;
  const std::size_t rowBytes = std::size_t(r.right - r.left) * bpp;
  for (int32_t y = r.top; y < r.bottom; ++y)
    std::memcpy(StoreAt(store, bpp, r.left, y), locked.pixels + std::size_t(y) * locked.pitch + std::size_t(r.left) * bpp,
                rowBytes);
  plat::UnlockSurface(SnapshotSurface[number]);
  for (int32_t y = r.top; y < r.bottom; ++y) {
    const uint8_t* a = StoreAt(FadeStoreA, bpp, r.left, y);
    const uint8_t* b = StoreAt(FadeStoreB, bpp, r.left, y);
    uint8_t* k = StoreAt(FadeStoreBKeyed, bpp, r.left, y);
    for (int32_t x = r.left; x < r.right; ++x, a += bpp, b += bpp, k += bpp)
      std::memcpy(k, IsKey(a, bpp) ? a : b, bpp);
  }
}

}  // namespace

void ToScreenRect(const ScreenRect* r, CornerRect* out) {
  *out = r ? CornerRect{r->left, r->top, r->right, r->bottom} : CornerRect{0, 0, ScreenWidth, ScreenHeight};
}

void SaveToSnapshot(uint8_t number, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (number > 2 || !SnapshotSurface[number] || !BackBuffer) return;
  const plat::Rect rect{left, top, right, bottom};
  BlitWithRestore(SnapshotSurface[number],
                  [&] { return plat::FastBlit(SnapshotSurface[number], left, top, BackBuffer, &rect, false); });
}

void CopySnapshotToBack(uint8_t number, int32_t shiftX, int32_t shiftY, int32_t keyed, int32_t left, int32_t top,
                        int32_t right, int32_t bottom) {
  if (number > 2 || !SnapshotSurface[number] || !BackBuffer) return;
  // Sums and products in 64 bits: far-off rectangles must not overflow.
  int64_t dl = left, dt = top, dr = right, db = bottom;
  int64_t sl = dl - shiftX, st = dt - shiftY, sr = dr - shiftX, sb = db - shiftY;
  auto nonZero = [](int64_t v) { return v == 0 ? 1 : v; };
  const int64_t dw = nonZero(dr - dl), dh = nonZero(db - dt), sw = nonZero(sr - sl), sh = nonZero(sb - st);
  // Cut S to the screen, moving D's matching edge in proportion, then D, moving S's.
  if (sl < 0) dl += (-sl * dw) / sw, sl = 0;
  if (st < 0) dt += (-st * dh) / sh, st = 0;
  if (sr > ScreenWidth) dr -= ((sr - ScreenWidth) * dw) / sw, sr = ScreenWidth;
  if (sb > ScreenHeight) db -= ((sb - ScreenHeight) * dh) / sh, sb = ScreenHeight;
  if (dl < 0) sl += (-dl * sw) / dw, dl = 0;
  if (dt < 0) st += (-dt * sh) / dh, dt = 0;
  if (dr > ScreenWidth) sr -= ((dr - ScreenWidth) * sw) / dw, dr = ScreenWidth;
  if (db > ScreenHeight) sb -= ((db - ScreenHeight) * sh) / dh, db = ScreenHeight;
  // Empty or inverted rectangles are refused by the blit itself.
  const plat::Rect s{int32_t(sl), int32_t(st), int32_t(sr), int32_t(sb)};
  const plat::Rect d{int32_t(dl), int32_t(dt), int32_t(dr), int32_t(db)};
  // A lost back buffer is restored; unlike the other restores of the fade a
  // failed one here also releases the display, as every failed restore does.
  BlitWithRestore(BackBuffer, [&] {
    return plat::BlitWithKey(BackBuffer, &d, SnapshotSurface[number], &s, keyed != 0, ColourKey);
  });
}

void CaptureFadeTarget(const ScreenRect* region) { Capture(0, FadeStoreA, region); }

void CaptureFadeSource(const ScreenRect* region) { Capture(1, FadeStoreB, region); }

void CrossfadeStep(int32_t percent, const ScreenRect* region, int32_t keyed) {
  if (percent < 0 || percent > 100) return;
  CornerRect r;
  ToScreenRect(region, &r);
  if (!CutToScreen(r)) return;
  // The blended picture goes to the same place on the back buffer, keyed or
  // not: CopySnapshotToBack(0, 0, 0, keyed, the rectangle), whose cuts at the
  // screen's edges are the ones above. It is done row by row, each row copied
  // while it is still in the cache, so both surfaces are locked together.
  plat::LockedPixels back, locked;
  if (!LockSurfaceWaiting(BackBuffer, &back)) return;
  if (!LockSurfaceWaiting(SnapshotSurface[0], &locked)) {
    if (BackBuffer) plat::UnlockSurface(BackBuffer);
    return;
  }
  if (!plat::DrawingDisabled() && back.depth == locked.depth) {
    const int32_t bpp = locked.depth / 8;
    uint8_t* const from = keyed ? FadeStoreBKeyed : FadeStoreB;
    const std::size_t n = std::size_t(r.right - r.left);
    const KeyedCopyFn keyedCopy = bpp == 4 ? Blend.keyed32 : bpp == 2 ? Blend.keyed16 : nullptr;
    for (int32_t y = r.top; y < r.bottom; ++y) {
      uint8_t* out = locked.pixels + std::size_t(y) * locked.pitch + std::size_t(r.left) * bpp;
      uint8_t* to = back.pixels + std::size_t(y) * back.pitch + std::size_t(r.left) * bpp;
      const uint8_t* a = StoreAt(FadeStoreA, bpp, r.left, y);
      const uint8_t* b = StoreAt(from, bpp, r.left, y);
      if (bpp == 2)
        Blend.words(reinterpret_cast<uint16_t*>(out), reinterpret_cast<const uint16_t*>(a),
                    reinterpret_cast<const uint16_t*>(b), n, percent);
      else
        Blend.bytes(out, a, b, n * bpp, percent, bpp == 4);
      if (!keyed)
        std::memcpy(to, out, n * bpp);
      else if (keyedCopy)
        keyedCopy(to, out, n, ColourKey);
      else
        KeyedCopyScalar(to, out, n, bpp, ColourKey);
    }
  }
  plat::UnlockSurface(SnapshotSurface[0]);
  plat::UnlockSurface(BackBuffer);
}

void SaveQuestionArea() {
  SaveToSnapshot(2, QuestionArea.left, QuestionArea.top, QuestionArea.right, QuestionArea.bottom);
}

void DrawQuestionAreaSlidUp(int32_t v) {
  CopySnapshotToBack(2, 0, -v, 0, QuestionArea.left, QuestionArea.top, QuestionArea.right, QuestionArea.bottom - v);
}
