// wav: the WAV chunk reader, through the first play of a sound effect (file
// read, chunk walk, buffer made), and the conversion to the mixer's format
// that the SDL backend makes of the same samples.
#include <vector>

#include "FuzzTarget.h"
#include "media/Sound.h"
#include "media/WaveFile.h"
#include "platform/Sound.h"
#include "platform/common/AudioInternal.h"
#include "platform/headless/Headless.h"

namespace {

int FuzzWav(const uint8_t* data, std::size_t size) {
  static const bool ready = (fuzz::EnterWorkFolder(), true);
  (void)ready;
  fuzz::WriteInput(SoundFiles[Effect::Button - 1], data, size);
  ForgetSoundsForTest();
  FUZZ_CHECK(CreateSoundManager());
  const std::size_t boxes = headless::MessageBoxes().size();
  PlaySoundEffect(Effect::Button);
  IsSoundPlaying(Effect::Button);
  StopSounds();
  FUZZ_CHECK(headless::MessageBoxes().size() == boxes);  // the file is there: no box, whatever it holds

  WaveData wave;
  if (ReadWave(data, size, &wave) != WaveResult::Ok) return 0;
  FUZZ_CHECK(wave.samples >= data && wave.samples + wave.sampleBytes <= data + size);
  std::vector<int16_t> mixed;
  if (plat::detail::ConvertToMix(wave.format, wave.samples, wave.sampleBytes, mixed))
    FUZZ_CHECK(mixed.size() % plat::detail::MixChannels == 0);
  return 0;
}

}  // namespace

TAPWISE_FUZZ_TARGET("wav", FuzzWav)
