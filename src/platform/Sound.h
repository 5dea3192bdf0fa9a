// One-shot sound buffers played by the program's mixer: the sound effects'
// device. A buffer holds the whole sample data of one WAV file; playing it
// starts it from its first sample and it stops by itself at its end.
//
// The mixer runs 44,100 Hz stereo at 16 bits; every buffer is converted to
// that once, when it is made. All calls come from the game thread while the
// mixing runs on the audio thread (SDL), or in virtual time (headless: a
// buffer "plays" for its length on the virtual clock and nothing is heard).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

// A wave format as a WAV file's "fmt " chunk holds it: the 16 fixed bytes,
// then, for a format other than PCM, the extra format bytes.
struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  std::vector<uint8_t> extra;
};

constexpr uint16_t WaveFormatPcm = 1;
constexpr uint16_t WaveFormatIeeeFloat = 3;
constexpr uint16_t WaveFormatExtensible = 0xFFFE;  // the sub-format's tag is in extra bytes 6-7

// Sets up the audio output on the default device. False when there is none.
bool SoundCreateDevice();
// The device's sharing mode for the program's window. False when refused (only
// the headless backend can be made to refuse: there is nothing to set under SDL).
bool SoundSetCooperativeLevel();

// Why the mixer cannot play sample data of this format, or null when it can:
// PCM of 8, 16, 24 or 32 bits and IEEE float of 32 or 64 bits, 1 to 8 channels
// (more than two are folded to stereo), 1,000 to 384,000 samples a second,
// plainly or under the extensible format tag.
const char* SoundFormatProblem(const WaveFormat& format);
// Length in ms of `bytes` of sample data in this format (whole frames only).
uint32_t SoundLengthMs(const WaveFormat& format, std::size_t bytes);

struct SoundBuffer;
// A buffer of the sample data, converted for the mixer. Null without a device,
// for a format SoundFormatProblem rejects, or for no data.
SoundBuffer* SoundCreateBuffer(const WaveFormat& format, const uint8_t* data, std::size_t bytes);
// Starts the buffer from its first sample, once (no looping). A buffer that is
// already playing starts again from the beginning.
void SoundPlay(SoundBuffer* buffer);
// Stops it where it is.
void SoundStop(SoundBuffer* buffer);
// True from SoundPlay until its last sample has been mixed or SoundStop.
bool SoundIsPlaying(SoundBuffer* buffer);
// The game keeps its buffers for the whole run; tests release theirs.
void SoundReleaseBuffer(SoundBuffer* buffer);

}  // namespace plat
