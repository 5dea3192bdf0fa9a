// One full-screen cross-fade step at 50 per cent beside FrameCopy of the same
// depth (bench/display_present.cpp): the blend of the two stores into snapshot
// surface 0 and its copy to the back buffer.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "display/Display.h"
#include "display/Transitions.h"

namespace {

// The surfaces the fade works on, system-memory surfaces made directly at the
// depth asked for (no display device: the fade never touches the screen).
bool MakeSurfaces(int32_t depth) {
  DisplayDepth = depth;
  ColourKey = depth == 16 ? 0xF81Fu : 0xFF00FFu;
  for (int i = 0; i < 3; ++i)
    if (plat::CreateMemorySurface(ScreenWidth, ScreenHeight, depth, &SnapshotSurface[i]) != plat::DisplayResult::Ok)
      return false;
  if (plat::CreateMemorySurface(ScreenWidth, ScreenHeight, depth, &BackBuffer) != plat::DisplayResult::Ok) return false;
  // Two different pictures, with some of the key in the target.
  for (int s = 0; s < 2; ++s) {
    plat::Surface* surface = SnapshotSurface[s];
    uint32_t v = 12345u + uint32_t(s) * 777u;
    for (int32_t y = 0; y < ScreenHeight; ++y)
      for (int32_t i = 0; i < surface->pitch; ++i) {
        v = v * 1664525u + 1013904223u;
        surface->pixels[std::size_t(y) * surface->pitch + i] = uint8_t(v >> 24);
      }
  }
  CaptureFadeSource(nullptr);
  CaptureFadeTarget(nullptr);
  return true;
}

void ReleaseSurfaces() {
  for (plat::Surface*& s : SnapshotSurface) {
    plat::ReleaseSurface(s);
    s = nullptr;
  }
  plat::ReleaseSurface(BackBuffer);
  BackBuffer = nullptr;
}

void Crossfade(benchmark::State& state, int32_t keyed) {
  const int32_t depth = int32_t(state.range(0));
  if (!MakeSurfaces(depth)) {
    state.SkipWithError("no surfaces at this depth");
    ReleaseSurfaces();
    return;
  }
  for (auto _ : state) {
    CrossfadeStep(50, nullptr, keyed);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * ScreenWidth * ScreenHeight * (depth / 8));
  ReleaseSurfaces();
}

void CrossfadeStepBench(benchmark::State& state) { Crossfade(state, 0); }
BENCHMARK(CrossfadeStepBench)->Name("CrossfadeStep")->Arg(32)->Arg(24)->Arg(16);

// As the start-up and the bonus game call it: the copy to the back buffer skips the key.
void CrossfadeStepKeyedBench(benchmark::State& state) { Crossfade(state, 1); }
BENCHMARK(CrossfadeStepKeyedBench)->Name("CrossfadeStepKeyed")->Arg(32)->Arg(24)->Arg(16);

}  // namespace
