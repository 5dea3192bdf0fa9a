// An MP3 song decoded from memory by libmpg123, with a WMp3 player's loop:
// from a start for a length, a given number of times, sample-exact.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/common/AudioInternal.h"

namespace plat::detail {
namespace {

uint64_t MsToFrames(int64_t ms) { return (uint64_t(ms) * MixRate + 500) / 1000; }

bool LibraryReady() {
  // Needed by libmpg123 before 1.27, harmless after.
  static const bool ready = mpg123_init() == MPG123_OK;
  return ready;
}

}  // namespace

Mp3Stream::~Mp3Stream() {
  if (handle_) {
    mpg123_close(handle_);
    mpg123_delete(handle_);
  }
}

ssize_t Mp3Stream::ReadCallback(void* h, void* buffer, std::size_t count) {
  auto* s = static_cast<Mp3Stream*>(h);
  std::size_t n = std::min(count, s->size_ - s->cursor_);
  std::memcpy(buffer, s->data_ + s->cursor_, n);
  s->cursor_ += n;
  return ssize_t(n);
}

off_t Mp3Stream::SeekCallback(void* h, off_t offset, int whence) {
  auto* s = static_cast<Mp3Stream*>(h);
  off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(s->cursor_) : off_t(s->size_);
  off_t to = base + offset;
  if (to < 0 || to > off_t(s->size_)) return -1;
  s->cursor_ = std::size_t(to);
  return to;
}

// True when the stream's Xing/Info frame, if it has one, counts the frames the
// stream really has. Read at the song's own rate: libmpg123 turns a frame count
// into output samples frame by frame when it resamples, so a damaged count of
// billions of frames would hold the load up for minutes.
bool Mp3Stream::FrameCountHonest() {
  int error = 0;
  mpg123_handle* h = mpg123_new(nullptr, &error);
  if (!h) return false;
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
  bool honest = false;
  cursor_ = 0;
  if (mpg123_replace_reader_handle(h, ReadCallback, SeekCallback, nullptr) == MPG123_OK &&
      mpg123_open_handle(h, this) == MPG123_OK) {
    const off_t claimed = mpg123_framelength(h);
    honest = mpg123_scan(h) == MPG123_OK && mpg123_framelength(h) == claimed;
    mpg123_close(h);
  }
  mpg123_delete(h);
  cursor_ = 0;
  return honest;
}

bool Mp3Stream::Open(const uint8_t* data, std::size_t size) {
  if (handle_ || !data || size == 0 || !LibraryReady()) return false;
  data_ = data;
  size_ = size;
  cursor_ = 0;
  // A frame count that lies: the Info frame is read as plain audio (the
  // encoder's delay and padding are then not trimmed).
  const bool honest = FrameCountHonest();
  int error = 0;
  handle_ = mpg123_new(nullptr, &error);
  if (!handle_) return false;
  mpg123_param(handle_, MPG123_ADD_FLAGS,
               MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_QUIET | (honest ? 0 : MPG123_IGNORE_INFOFRAME), 0);
  // Every song comes out at the mixer's rate, resampled by libmpg123 if need be.
  mpg123_format_none(handle_);
  bool ok = mpg123_format(handle_, MixRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) == MPG123_OK &&
            mpg123_replace_reader_handle(handle_, ReadCallback, SeekCallback, nullptr) == MPG123_OK &&
            mpg123_open_handle(handle_, this) == MPG123_OK;
  // The whole stream is scanned once: the exact length (gapless: without the
  // encoder's delay and padding) and a seek index for sample-exact loops.
  if (ok) ok = mpg123_scan(handle_) == MPG123_OK;
  long rate = 0;
  int channels = 0, encoding = 0;
  if (ok) ok = mpg123_getformat(handle_, &rate, &channels, &encoding) == MPG123_OK && rate == MixRate &&
               channels == MPG123_STEREO && encoding == MPG123_ENC_SIGNED_16;
  off_t length = ok ? mpg123_length(handle_) : 0;
  // Something that merely looks like a frame header is not a song: the first
  // frame must decode.
  if (ok && length > 0) {
    int16_t probe[2 * 64];
    std::size_t done = 0;
    ok = mpg123_seek(handle_, 0, SEEK_SET) == 0 &&
         mpg123_read(handle_, reinterpret_cast<unsigned char*>(probe), sizeof probe, &done) != MPG123_ERR &&
         done > 0;
    decoderPos_ = ok ? int64_t(done / 4) : -1;
  }
  if (!ok || length <= 0) {
    if (handle_) {
      mpg123_close(handle_);
      mpg123_delete(handle_);
    }
    handle_ = nullptr;
    return false;
  }
  length_ = uint64_t(length);
  state_ = State::Stopped;
  pos_ = 0;
  return true;
}

void Mp3Stream::PlayLoop(int32_t startMs, int32_t lengthMs, uint32_t repetitions) {
  if (!handle_) return;
  if (state_ == State::Paused) {
    state_ = State::Playing;
    return;
  }
  if (state_ == State::Playing) return;
  uint64_t start = startMs < 0 ? 0 : MsToFrames(startMs);
  uint64_t span = lengthMs < 0 ? length_ : MsToFrames(lengthMs);
  loopStart_ = std::min(start, length_);
  loopEnd_ = std::min(loopStart_ + span, length_);
  repetitionsLeft_ = repetitions;
  pos_ = loopStart_;
  // An empty loop (a start at or past the song's end, no repetitions) plays nothing.
  if (loopEnd_ > loopStart_ && repetitionsLeft_ > 0) state_ = State::Playing;
}

void Mp3Stream::Stop() {
  state_ = State::Stopped;
  pos_ = loopStart_;
}

void Mp3Stream::Pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

void Mp3Stream::Resume() {
  if (state_ == State::Paused) state_ = State::Playing;
}

bool Mp3Stream::WrapIfAtLoopEnd() {
  if (pos_ < loopEnd_) return true;
  if (repetitionsLeft_ > 0) --repetitionsLeft_;
  if (repetitionsLeft_ == 0) {
    state_ = State::Stopped;
    pos_ = loopStart_;
    return false;
  }
  pos_ = loopStart_;
  return true;
}

std::size_t Mp3Stream::Render(int32_t* accumulator, std::size_t frames) {
  constexpr std::size_t Chunk = 2048;
  int16_t pcm[Chunk * 2];
  std::size_t produced = 0;
  while (produced < frames && state_ == State::Playing) {
    if (!WrapIfAtLoopEnd()) break;
    if (decoderPos_ != int64_t(pos_)) {
      if (mpg123_seek(handle_, off_t(pos_), SEEK_SET) < 0) {
        state_ = State::Stopped;
        break;
      }
      decoderPos_ = int64_t(pos_);
    }
    std::size_t want = std::min({frames - produced, std::size_t(loopEnd_ - pos_), Chunk});
    std::size_t done = 0;
    int rc = mpg123_read(handle_, reinterpret_cast<unsigned char*>(pcm), want * 4, &done);
    std::size_t got = done / 4;
    if (got == 0) {
      // The decoder ran dry (or failed) before the length it reported: this
      // repetition ends here.
      if (rc == MPG123_ERR || pos_ == loopStart_) {
        state_ = State::Stopped;
        pos_ = loopStart_;
        break;
      }
      loopEnd_ = pos_;
      continue;
    }
    int32_t* out = accumulator + produced * 2;
    for (std::size_t i = 0; i < got * 2; ++i) out[i] += pcm[i];
    pos_ += got;
    decoderPos_ += int64_t(got);
    produced += got;
  }
  return produced;
}

void Mp3Stream::Skip(uint64_t frames) {
  while (frames > 0 && state_ == State::Playing) {
    if (!WrapIfAtLoopEnd()) break;
    uint64_t n = std::min(frames, loopEnd_ - pos_);
    pos_ += n;
    frames -= n;
  }
  // A repetition that ended exactly now is seen as ended at once.
  if (state_ == State::Playing) WrapIfAtLoopEnd();
}

}  // namespace plat::detail
