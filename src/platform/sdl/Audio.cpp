// The real backend's sound: one SDL audio device at 44.1 kHz stereo 16-bit
// (SDL converts to the hardware's format if it differs), whose callback mixes
// every playing effect and every playing MP3 stream into a 32-bit
// accumulator and clamps once.
//
// The effect table and the stream table are plain arrays of pointers, so that
// nothing here is destroyed at program end while the audio thread still runs.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/Sound.h"
#include "platform/common/AudioInternal.h"

namespace plat {

struct SoundBuffer {
  std::vector<int16_t> samples;  // interleaved stereo at MixRate
  std::size_t frames = 0;
  std::size_t position = 0;          // next frame to mix; audio thread, under the device lock
  std::atomic<bool> playing{false};  // read by the game thread without the lock
};

namespace {

constexpr int CallbackFrames = 512;  // about 11.6 ms a callback
constexpr int MaxBuffers = 256;
constexpr int MaxStreams = 8;

SDL_AudioDeviceID device = 0;
bool deviceTried = false;
SoundBuffer* buffers[MaxBuffers];
detail::Mp3Stream* streams[MaxStreams];

void Mix(void*, Uint8* out, int bytes) {
  int32_t accumulator[CallbackFrames * 2];
  const int frames = bytes / 4;
  for (int done = 0; done < frames;) {
    const int n = std::min(frames - done, CallbackFrames);
    std::memset(accumulator, 0, sizeof(int32_t) * std::size_t(n) * 2);
    for (SoundBuffer* b : buffers) {
      if (!b || !b->playing.load(std::memory_order_relaxed)) continue;
      std::size_t count = std::min<std::size_t>(std::size_t(n), b->frames - b->position);
      const int16_t* in = b->samples.data() + b->position * 2;
      for (std::size_t i = 0; i < count * 2; ++i) accumulator[i] += in[i];
      b->position += count;
      if (b->position >= b->frames) b->playing.store(false, std::memory_order_relaxed);
    }
    for (detail::Mp3Stream* s : streams)
      if (s && s->GetState() == detail::Mp3Stream::State::Playing) s->Render(accumulator, std::size_t(n));
    int16_t* o = reinterpret_cast<int16_t*>(out) + std::size_t(done) * 2;
    for (int i = 0; i < n * 2; ++i) o[i] = int16_t(std::clamp(accumulator[i], -32768, 32767));
    done += n;
  }
}

// Opens the device the first time anything needs it; later calls answer
// whether that worked.
bool EnsureDevice() {
  if (deviceTried) return device != 0;
  deviceTried = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = detail::MixRate;
  want.format = AUDIO_S16SYS;
  want.channels = detail::MixChannels;
  want.samples = CallbackFrames;
  want.callback = Mix;
  SDL_AudioSpec have{};
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) return false;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void Lock() {
  if (device) SDL_LockAudioDevice(device);
}
void Unlock() {
  if (device) SDL_UnlockAudioDevice(device);
}

}  // namespace

bool SoundCreateDevice() { return EnsureDevice(); }
bool SoundSetCooperativeLevel() { return true; }

SoundBuffer* SoundCreateBuffer(const WaveFormat& format, const uint8_t* data, std::size_t bytes) {
  if (!device || !data || bytes == 0) return nullptr;
  auto* b = new SoundBuffer;
  if (!detail::ConvertToMix(format, data, bytes, b->samples) || b->samples.empty()) {
    delete b;
    return nullptr;
  }
  b->frames = b->samples.size() / 2;
  Lock();
  SoundBuffer** slot = std::find(std::begin(buffers), std::end(buffers), nullptr);
  if (slot != std::end(buffers)) *slot = b;
  Unlock();
  if (slot == std::end(buffers)) {
    delete b;
    return nullptr;
  }
  return b;
}

void SoundPlay(SoundBuffer* b) {
  if (!b) return;
  Lock();
  b->position = 0;
  b->playing.store(true, std::memory_order_relaxed);
  Unlock();
}

void SoundStop(SoundBuffer* b) {
  if (b) b->playing.store(false, std::memory_order_relaxed);
}

bool SoundIsPlaying(SoundBuffer* b) { return b && b->playing.load(std::memory_order_relaxed); }

void SoundReleaseBuffer(SoundBuffer* b) {
  if (!b) return;
  Lock();
  std::replace(std::begin(buffers), std::end(buffers), b, static_cast<SoundBuffer*>(nullptr));
  Unlock();
  delete b;
}

namespace detail {

void AudioLock() { Lock(); }
void AudioUnlock() { Unlock(); }
void AudioCatchUp(Mp3Stream*) {}

void AudioAttachStream(Mp3Stream* s) {
  if (s->attached || !EnsureDevice()) return;
  Lock();
  Mp3Stream** slot = std::find(std::begin(streams), std::end(streams), nullptr);
  if (slot != std::end(streams)) {
    *slot = s;
    s->attached = true;
  }
  Unlock();
}

void AudioDetachStream(Mp3Stream* s) {
  if (!s->attached) return;
  Lock();
  std::replace(std::begin(streams), std::end(streams), s, static_cast<Mp3Stream*>(nullptr));
  s->attached = false;
  Unlock();
}

}  // namespace detail
}  // namespace plat
