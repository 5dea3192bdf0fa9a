// Sprite drawing beside its references: the alpha path beside pixman's OVER on
// the same pixels, the keyed path beside a plain frame copy (FrameCopy/32).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "display/Display.h"
#include "sprites/SpriteLibrary.h"

namespace {

constexpr int32_t W = ScreenWidth, H = ScreenHeight;

struct Pixels {
  std::vector<uint32_t> argb;  // straight alpha, 0xAARRGGBB
};

// Random colours with random straight alpha, every value 0 .. 255 equally likely.
const Pixels& RandomAlpha() {
  static Pixels p = [] {
    Pixels out;
    std::mt19937 rng(12345);
    out.argb.resize(std::size_t(W) * H);
    for (uint32_t& v : out.argb) v = rng();
    return out;
  }();
  return p;
}

plat::Surface* PictureOf(const std::vector<uint32_t>& argb) {
  plat::Surface* s = CreateImageSurface(W, H);
  for (int32_t y = 0; y < H; ++y) std::memcpy(s->pixels + std::size_t(y) * s->pitch, &argb[std::size_t(y) * W], W * 4);
  return s;
}

plat::Surface* Target() {
  plat::Surface* t = nullptr;
  plat::CreateMemorySurface(W, H, 32, &t);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) reinterpret_cast<uint32_t*>(t->pixels + std::size_t(y) * t->pitch)[x] = 0xFF406080u;
  return t;
}

void DrawSpriteAlpha(benchmark::State& state) {
  plat::Surface* picture = PictureOf(RandomAlpha().argb);
  plat::Surface* target = Target();
  InitSpriteLibrary(target);
  for (auto _ : state) {
    benchmark::DoNotOptimize(DrawSprite(picture, nullptr, target, 0, 0, 1.0f, 1.0f, 0.0f, true, 1.0f, 0.0f));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
  plat::ReleaseSurface(picture);
  plat::ReleaseSurface(target);
}
BENCHMARK(DrawSpriteAlpha);

// The same pixels, premultiplied as pixman wants them, composited OVER an
// opaque (x8r8g8b8) frame.
void PixmanOver(benchmark::State& state) {
  std::vector<uint32_t> pre(RandomAlpha().argb);
  for (uint32_t& v : pre) {
    const uint32_t a = v >> 24;
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    v = a << 24 | mul((v >> 16) & 0xFF) << 16 | mul((v >> 8) & 0xFF) << 8 | mul(v & 0xFF);
  }
  std::vector<uint32_t> frame(std::size_t(W) * H, 0xFF406080u);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, pre.data(), W * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H, frame.data(), W * 4);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, W, H);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}
BENCHMARK(PixmanOver);

// A sprite-like picture: random colours inside an ellipse, magenta around it
// (about a fifth of the pixels), drawn with the key as the game draws BMP
// sprites (opacity 1 takes the compositing path).
void DrawSpriteKeyed(benchmark::State& state) {
  std::vector<uint32_t> argb(RandomAlpha().argb);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const double dx = (x - W / 2.0) / (W / 2.0), dy = (y - H / 2.0) / (H / 2.0);
      if (dx * dx + dy * dy > 1.0) argb[std::size_t(y) * W + x] = 0xFFFF00FFu;
    }
  plat::Surface* picture = PictureOf(argb);
  plat::Surface* target = Target();
  InitSpriteLibrary(target);
  for (auto _ : state) {
    benchmark::DoNotOptimize(DrawSprite(picture, nullptr, target, 0, 0, 1.0f, 1.0f, 0.0f, false, 1.0f, 0.0f));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
  plat::ReleaseSurface(picture);
  plat::ReleaseSurface(target);
}
BENCHMARK(DrawSpriteKeyed);

}  // namespace
