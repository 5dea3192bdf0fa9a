// The headless backend's sound: buffers that play for their length in
// virtual time, MP3 streams whose position follows the virtual clock, and
// the faults of headless/Audio.h.
#include "platform/headless/Audio.h"

#include "platform/Clock.h"
#include "platform/Sound.h"
#include "platform/common/AudioInternal.h"
#include "platform/headless/Headless.h"

namespace plat {

struct SoundBuffer {
  uint32_t lengthMs = 0;
  bool playing = false;
  uint32_t startedAt = 0;
};

namespace {
bool failDevice = false;
bool failCooperativeLevel = false;
bool deviceMade = false;
}  // namespace

bool SoundCreateDevice() {
  // A failed attempt also clears the mark of an earlier device, so SoundCreateBuffer answers null
  // until a later attempt succeeds.
  deviceMade = !failDevice;
  return deviceMade;
}
bool SoundSetCooperativeLevel() { return !failCooperativeLevel; }

SoundBuffer* SoundCreateBuffer(const WaveFormat& format, const uint8_t* data, std::size_t bytes) {
  if (!deviceMade || !data || bytes < format.blockAlign || SoundFormatProblem(format)) return nullptr;
  auto* b = new SoundBuffer;
  b->lengthMs = SoundLengthMs(format, bytes);
  return b;
}

void SoundPlay(SoundBuffer* b) {
  if (!b) return;
  b->playing = true;
  b->startedAt = headless::PeekClock();
}

void SoundStop(SoundBuffer* b) {
  if (b) b->playing = false;
}

bool SoundIsPlaying(SoundBuffer* b) {
  if (!b || !b->playing) return false;
  // Unsigned subtraction stays right when the clock wraps: started at 4294967290 and read at 4,
  // the buffer has played 10 ms.
  if (ClockMs() - b->startedAt >= b->lengthMs) b->playing = false;
  return b->playing;
}

void SoundReleaseBuffer(SoundBuffer* b) { delete b; }

namespace detail {

// Both are empty: sound here moves on inside the calls themselves, with no mixing thread to keep
// out.
void AudioLock() {}
void AudioUnlock() {}

void AudioCatchUp(Mp3Stream* s) {
  uint32_t now = headless::PeekClock();
  uint32_t elapsed = now - s->backendClock;
  // Updated before the state is checked, so time spent paused or stopped is used up here and not
  // skipped over when the stream plays again.
  s->backendClock = now;
  if (s->GetState() != Mp3Stream::State::Playing) {
    s->backendRemainder = 0;
    return;
  }
  // 44.1 frames a millisecond, the tenths carried over.
  uint64_t tenths = uint64_t(elapsed) * (MixRate / 100) + s->backendRemainder;
  // Three milliseconds from a remainder of 0 make 1323 tenths: 132 frames are skipped and 3 tenths
  // kept. Without the carry, frequent short calls would make the position fall behind the clock.
  s->backendRemainder = uint32_t(tenths % 10);
  s->Skip(tenths / 10);
}

void AudioAttachStream(Mp3Stream* s) { s->attached = true; }
void AudioDetachStream(Mp3Stream* s) { s->attached = false; }

}  // namespace detail
}  // namespace plat

namespace headless {

void ResetAudio() {
  plat::failDevice = false;
  plat::failCooperativeLevel = false;
}
void FailSoundDevice(bool fail) { plat::failDevice = fail; }
void FailSoundCooperativeLevel(bool fail) { plat::failCooperativeLevel = fail; }

}  // namespace headless
