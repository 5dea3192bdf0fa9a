// Shared by the audio code of both backends: the mixer's format, the
// conversion of sample data to it, the MP3 stream behind a WMp3 player, and
// the hooks each backend defines. Never included by game code.
#pragma once
#include <mpg123.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Sound.h"

namespace plat::detail {

constexpr int MixRate = 44100;  // frames a second
constexpr int MixChannels = 2;  // interleaved left, right; 16-bit samples

// The sample data converted to the mixer's format: channels folded to
// stereo, the rate changed by linear interpolation. False for a format that
// SoundFormatProblem rejects.
bool ConvertToMix(const WaveFormat& format, const uint8_t* data, std::size_t bytes, std::vector<int16_t>& out);

// One MP3 song decoded from memory with libmpg123 at the mixer's rate, with
// the loop and play state of a WMp3 player. Position and lengths are frames
// at MixRate. Not thread-safe: the backend serialises calls with AudioLock.
class Mp3Stream {
 public:
  enum class State { Stopped, Playing, Paused };

  Mp3Stream() = default;
  ~Mp3Stream();
  Mp3Stream(const Mp3Stream&) = delete;
  Mp3Stream& operator=(const Mp3Stream&) = delete;

  // False when the bytes hold no MPEG audio that decodes to at least one frame.
  bool Open(const uint8_t* data, std::size_t size);
  uint64_t LengthFrames() const { return length_; }
  uint64_t Position() const { return pos_; }
  State GetState() const { return state_; }

  // The WMp3 operations (see platform/Music.h).
  void PlayLoop(int32_t startMs, int32_t lengthMs, uint32_t repetitions);
  void Stop();
  void Pause();
  void Resume();

  // Adds up to `frames` stereo frames of the song into `accumulator` (two
  // int32 a frame), following the loop; fewer when playback ends. Only while
  // playing.
  std::size_t Render(int32_t* accumulator, std::size_t frames);
  // Moves the play position on as Render would, without decoding.
  void Skip(uint64_t frames);

  // Backend bookkeeping (the headless clock of the last catch-up, its remainder).
  uint32_t backendClock = 0;
  uint32_t backendRemainder = 0;
  bool attached = false;

 private:
  bool FrameCountHonest();
  static ssize_t ReadCallback(void* handle, void* buffer, std::size_t count);
  static off_t SeekCallback(void* handle, off_t offset, int whence);
  // At the loop's end: back to its start, or stopped after the last repetition.
  bool WrapIfAtLoopEnd();

  mpg123_handle* handle_ = nullptr;
  const uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t cursor_ = 0;  // the reader's offset in data_
  uint64_t length_ = 0;
  State state_ = State::Stopped;
  uint64_t loopStart_ = 0, loopEnd_ = 0;
  uint32_t repetitionsLeft_ = 0;
  uint64_t pos_ = 0;
  int64_t decoderPos_ = -1;  // where the decoder's next sample is, -1 unknown
};

// --- Backend hooks: each backend defines these ---------------------------
// Serialise the game thread against the mixer (SDL: the audio device lock).
void AudioLock();
void AudioUnlock();
// Brings a stream up to date before it is looked at or changed (headless:
// moves it on by the virtual time since the last catch-up). Under AudioLock.
void AudioCatchUp(Mp3Stream* stream);
// A stream is about to play: the backend mixes it from now on (SDL: opens the
// audio device if need be). Under AudioLock is not required.
void AudioAttachStream(Mp3Stream* stream);
// The stream is going away: the mixer must not touch it after this returns.
void AudioDetachStream(Mp3Stream* stream);

}  // namespace plat::detail
