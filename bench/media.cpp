// Media decoding beside its real-time budget: ten seconds of MP3 decoded to
// the mixer's samples (Mp3Decode10s, against ten seconds), and one 800 x 600
// MS Video 1 frame decoded and drawn in the back buffer's format (AviFrame,
// against the clip player's 30 ms frame interval). The counter
// "budget_pct" is the time as a percentage of that budget.
#include <benchmark/benchmark.h>

#include <chrono>

#include "../tests/media/MediaFixtures.h"
#include "display/Display.h"
#include "media/Clip.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/Video.h"
#include "platform/common/AudioInternal.h"

namespace {

// Times two decoders against playback speed. Each benchmark generates its input file once, in a
// temporary folder that lives until the process exits, and opens it before the timed loop. Inside
// the loop each pass adds its own steady_clock reading to a sum, and the mean pass divided by the
// length of media it covers gives the percentage.
fixtures::TempDir& Folder() {
  static fixtures::TempDir dir;
  return dir;
}

void Mp3Decode10s(benchmark::State& state) {
  // Static because the library may enter this function several times while it settles the
  // iteration count; the encoding then runs once, and the bytes outlive each stream opened on
  // them.
  static const std::vector<uint8_t> bytes = [] {
    std::string path = Folder() / "ten.mp3";
    fixtures::MakeMp3(path, 44100, 2, 441000, 128000);
    std::vector<uint8_t> b;
    plat::ReadWholeFile(path.c_str(), b);
    return b;
  }();
  plat::detail::Mp3Stream stream;
  if (!stream.Open(bytes.data(), bytes.size())) {
    state.SkipWithError("no MP3");
    return;
  }
  // Room for 512 stereo frames, two samples each, the most one Render call below is asked for.
  std::vector<int32_t> accumulator(512 * 2);
  double seconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    // The previous pass ran the stream until it left Playing, so each pass stops and starts it
    // again.
    stream.Stop();
    stream.PlayLoop(0, -1, 1);
    uint64_t frames = 0;
    while (stream.GetState() == plat::detail::Mp3Stream::State::Playing)
      frames += stream.Render(accumulator.data(), 512);
    benchmark::DoNotOptimize(accumulator.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // 441000 frames are ten seconds at 44100 Hz; another total means the time measured was not for
    // the whole clip.
    if (frames != 441000) state.SkipWithError("wrong length");
  }
  // A mean pass of 0.05 s gives 0.05 / 10 * 100 = 0.5 per cent.
  state.counters["budget_pct"] = seconds / double(state.iterations()) / 10.0 * 100.0;
}
BENCHMARK(Mp3Decode10s)->Unit(benchmark::kMillisecond);

void AviFrame(benchmark::State& state) {
  constexpr int Frames = 30;
  static const std::string clip = [] {
    std::string path = Folder() / "frames.avi";
    fixtures::AviSpec avi;
    avi.frames = Frames;
    avi.width = 800;
    avi.height = 600;
    avi.noise = true;
    fixtures::MakeAvi(path, avi);
    return path;
  }();
  plat::AviFile* file = plat::AviFileOpenRead(clip.c_str());
  plat::AviStream* video = plat::AviFileGetStream(file, plat::StreamTypeVideo, 0);
  plat::AviFrameDecoder* decoder = plat::AviStreamGetFrameOpen(video);
  plat::Surface* target = nullptr;
  plat::CreateMemorySurface(800, 600, int32_t(state.range(0)), &target);
  if (!decoder || !target) {
    state.SkipWithError("no clip");
    return;
  }
  int32_t n = 0;
  double seconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    const uint8_t* frame = plat::AviStreamGetFrame(decoder, n);
    ClipPlayer.DrawDibFrame(target, frame, 0, 0);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!frame) state.SkipWithError("no frame");
    // Steps through frames 0 to 29 and then returns to 0, so any number of iterations stays inside
    // the clip.
    n = (n + 1) % Frames;
  }
  // A mean of 3 ms a frame gives 0.003 / 0.030 * 100 = 10 per cent.
  state.counters["budget_pct"] = seconds / double(state.iterations()) / 0.030 * 100.0;
  plat::ReleaseSurface(target);
  plat::AviStreamGetFrameClose(decoder);
  plat::AviStreamRelease(video);
  plat::AviFileRelease(file);
}
BENCHMARK(AviFrame)->Arg(32)->Arg(24)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
