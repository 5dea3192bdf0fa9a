// The WMp3 player: the operations the music tracks call, on an Mp3Stream
// that the backend's mixer plays.
#include "platform/Music.h"
#include "platform/common/AudioInternal.h"

namespace plat {

using detail::Mp3Stream;

namespace {

// Runs one operation on the stream with the mixer held off and the stream
// brought up to date first.
template <typename F>
auto Locked(Mp3Stream* s, F f) {
  // The order matters: the catch-up runs under the lock and before f, so f sees the current
  // position and state. The result is held in a local until the lock is released.
  detail::AudioLock();
  detail::AudioCatchUp(s);
  auto result = f();
  detail::AudioUnlock();
  return result;
}

}  // namespace

WMp3::WMp3() = default;

WMp3::~WMp3() {
  if (!stream_) return;
  // Detaching needs a live stream, so it comes before the delete.
  detail::AudioDetachStream(stream_);
  delete stream_;
}

// One player opens one song; a second call fails. The stream keeps the data pointer and decodes
// from it, so the caller's buffer must outlive the player.
bool WMp3::OpenMp3Stream(const uint8_t* data, std::size_t size, uint32_t waveBufferMs) {
  if (stream_ || waveBufferMs < 200) return false;
  auto* s = new Mp3Stream;
  if (!s->Open(data, size)) {
    delete s;
    return false;
  }
  stream_ = s;
  return true;
}

bool WMp3::PlayLoopM(int32_t startMs, int32_t lengthMs, uint32_t repetitions) {
  if (!stream_) return false;
  // A paused stream carries on from where it was and a playing one is left alone; in both cases
  // the new loop arguments are ignored.
  detail::AudioAttachStream(stream_);
  return Locked(stream_, [&] {
    stream_->PlayLoop(startMs, lengthMs, repetitions);
    return true;
  });
}

bool WMp3::Stop() {
  if (!stream_) return false;
  return Locked(stream_, [&] {
    stream_->Stop();
    return true;
  });
}

bool WMp3::Pause() {
  if (!stream_) return false;
  return Locked(stream_, [&] {
    // Read before the change, so the result says whether there was anything to pause.
    bool playing = stream_->GetState() == Mp3Stream::State::Playing;
    stream_->Pause();
    return playing;
  });
}

bool WMp3::Resume() {
  if (!stream_) return false;
  return Locked(stream_, [&] {
    bool paused = stream_->GetState() == Mp3Stream::State::Paused;
    stream_->Resume();
    return paused;
  });
}

void WMp3::GetStatus(Mp3Status* status) {
  Mp3Stream::State state = stream_ ? Locked(stream_, [&] { return stream_->GetState(); }) : Mp3Stream::State::Stopped;
  status->playing = state == Mp3Stream::State::Playing;
  status->paused = state == Mp3Stream::State::Paused;
  status->stopped = state == Mp3Stream::State::Stopped;
}

uint32_t WMp3::GetSongLength() {
  // Adding half the rate rounds to the nearest millisecond: at a rate of 48000, 72 frames give
  // (72000 + 24000) / 48000 = 2.
  return stream_ ? uint32_t((stream_->LengthFrames() * 1000 + detail::MixRate / 2) / detail::MixRate) : 0;
}

uint32_t WMp3::GetPosition() {
  if (!stream_) return 0;
  uint64_t pos = Locked(stream_, [&] { return stream_->Position(); });
  return uint32_t((pos * 1000 + detail::MixRate / 2) / detail::MixRate);
}

}  // namespace plat
