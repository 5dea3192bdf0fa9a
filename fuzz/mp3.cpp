// mp3: a music track's load (the whole file read, the player opened on it)
// and a few seconds of playback: the player's looping on the virtual clock,
// and the decoding the SDL backend's mixer does of the same bytes.
#include <cstdint>
#include <vector>

#include "FuzzTarget.h"
#include "media/Music.h"
#include "platform/Files.h"
#include "platform/common/AudioInternal.h"
#include "platform/headless/Headless.h"

namespace {

constexpr const char* TrackName = "sounds//Background.mp3";
constexpr std::size_t PlayFrames = 3 * plat::detail::MixRate;  // three seconds

int FuzzMp3(const uint8_t* data, std::size_t size) {
  static const bool ready = (fuzz::EnterWorkFolder(), true);
  (void)ready;
  fuzz::WriteInput(TrackName, data, size);
  {
    MusicTrack track(TrackName);
    if (!track.Player()) return 0;
    const uint32_t length = track.Player()->GetSongLength();
    // The menu's loop, paused and resumed as the rules screen does, then the
    // whole song looped.
    track.PlayMusicLoop(86, 80001);
    headless::AdvanceClock(1500);
    track.PauseMusic();
    track.ResumeMusic();
    headless::AdvanceClock(1500);
    FUZZ_CHECK(track.Player()->GetPosition() <= length);
    track.StopMusic();
    track.PlayMusicLoop(-5, -1);
    headless::AdvanceClock(2000);
    FUZZ_CHECK(track.Player()->GetPosition() <= length);
    track.StopMusic();
  }
  // The same bytes decoded as the mixer plays them: a loop of 1 s from 0.2 s.
  plat::detail::Mp3Stream stream;
  if (!stream.Open(data, size)) return 0;
  stream.PlayLoop(200, 1000, 3);
  std::vector<int32_t> mix(2 * 4096);
  std::size_t done = 0;
  while (done < PlayFrames && stream.GetState() == plat::detail::Mp3Stream::State::Playing) {
    std::size_t n = stream.Render(mix.data(), 4096);
    if (n == 0) break;
    done += n;
  }
  FUZZ_CHECK(stream.Position() <= stream.LengthFrames());
  return 0;
}

}  // namespace

TAPWISE_FUZZ_TARGET("mp3", FuzzMp3)
