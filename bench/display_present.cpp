// The present beside a plain copy of one frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "display/Display.h"
#include "platform/common/Internal.h"
#include "shell/Input.h"

namespace {

void FrameCopy(benchmark::State& state) {
  const std::size_t bytes = std::size_t(ScreenWidth) * ScreenHeight * (state.range(0) / 8);
  std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(FrameCopy)->Arg(32)->Arg(24)->Arg(16);

// Flip, copy back and texture upload; the pacing wait is taken out by moving
// the frame deadline back before each present, and the texture's drawing to
// the window (the renderer's work, on the GPU on a cabinet) is left out.
void PresentFrameBench(benchmark::State& state) {
  static bool windowMade = false;
  if (!windowMade) windowMade = CreateMainWindow();
  if (!windowMade) {
    state.SkipWithError("no window");
    return;
  }
  // The flip chain at the depth asked for, made directly (the program itself
  // takes the deepest mode the screen offers).
  const int32_t depth = int32_t(state.range(0));
  if (!plat::CreateDisplayDevice() || plat::SetDisplayMode(ScreenWidth, ScreenHeight, depth) != plat::DisplayResult::Ok ||
      plat::CreateFlipChain(&PrimarySurface) != plat::DisplayResult::Ok ||
      plat::GetAttachedBackBuffer(PrimarySurface, &BackBuffer) != plat::DisplayResult::Ok) {
    state.SkipWithError("no display at this depth");
    return;
  }
  DisplayDepth = depth;
  plat::detail::renderOnPresent = false;
  for (auto _ : state) {
    FrameDeadline = 0;
    PresentFrame();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * ScreenWidth * ScreenHeight * (state.range(0) / 8));
  plat::detail::renderOnPresent = true;
  ReleaseDisplay();
}
BENCHMARK(PresentFrameBench)->Name("PresentFrame")->Arg(32)->Arg(24)->Arg(16);

}  // namespace
