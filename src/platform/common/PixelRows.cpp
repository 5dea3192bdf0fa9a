// Rows of 24-bit and 16-bit pixels widened to XRGB8888, for presenting a frame
// through a texture that does not take the display's own format.
#include <emmintrin.h>
#include <tmmintrin.h>

#include "platform/common/Internal.h"

namespace plat::detail {

// Three bytes blue, green, red to four; four pixels a step with SSSE3's byte shuffle.
__attribute__((target("ssse3"))) void WidenRow24Ssse3(const uint8_t* src, uint32_t* dst, int32_t width) {
  const __m128i shuffle = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  int32_t x = 0;
  // Each load reads 16 bytes of which 12 are used: stop while 16 are inside the row.
  for (; (x + 4) * 3 + 4 <= width * 3; x += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x * 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_shuffle_epi8(v, shuffle));
  }
  for (; x < width; ++x) dst[x] = uint32_t(src[x * 3]) | uint32_t(src[x * 3 + 1]) << 8 | uint32_t(src[x * 3 + 2]) << 16;
}

void WidenRow24(const uint8_t* src, uint32_t* dst, int32_t width) {
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) return WidenRow24Ssse3(src, dst, width);
  for (int32_t x = 0; x < width; ++x)
    dst[x] = uint32_t(src[x * 3]) | uint32_t(src[x * 3 + 1]) << 8 | uint32_t(src[x * 3 + 2]) << 16;
}

// 5-6-5 to 8-8-8 by bit replication, eight pixels a step (SSE2).
void WidenRow16(const uint8_t* src, uint32_t* dst, int32_t width) {
  int32_t x = 0;
  const __m128i m5 = _mm_set1_epi16(0x1F), m6 = _mm_set1_epi16(0x3F);
  for (; x + 8 <= width; x += 8) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x * 2));
    __m128i r = _mm_and_si128(_mm_srli_epi16(p, 11), m5);
    __m128i g = _mm_and_si128(_mm_srli_epi16(p, 5), m6);
    __m128i b = _mm_and_si128(p, m5);
    r = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
    g = _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4));
    b = _mm_or_si128(_mm_slli_epi16(b, 3), _mm_srli_epi16(b, 2));
    __m128i lo = _mm_or_si128(b, _mm_slli_epi16(g, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_unpacklo_epi16(lo, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 4), _mm_unpackhi_epi16(lo, r));
  }
  for (; x < width; ++x) {
    uint32_t p = uint32_t(src[x * 2] | src[x * 2 + 1] << 8);
    uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    dst[x] = (b << 3 | b >> 2) | (g << 2 | g >> 4) << 8 | (r << 3 | r >> 2) << 16;
  }
}

}  // namespace plat::detail
