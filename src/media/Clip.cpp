// The clip player and the drawing of a decoded frame onto a surface.
#include "media/Clip.h"

#include <algorithm>
#include <cstring>

#include "display/Display.h"
#include "platform/Clock.h"

// Plays AVI clips by taking decoded frames from the first video stream and copying them onto the
// back buffer. OpenClip gathers the streams and opens one decoder; the caller's loop then calls
// ShowClipFrame, which picks a frame by the clock and hands it to DrawDibFrame to be clipped and
// converted row by row. CloseClip resets the counts to 0, which OpenClipFile relies on when it
// fills the tables.
AviClipPlayer ClipPlayer;

AviClipPlayer::AviClipPlayer() { plat::AviFileInit(); }

AviClipPlayer::~AviClipPlayer() {
  CloseClip();
  plat::AviFileExit();
}

bool AviClipPlayer::OpenClipFile(const char* fileName) {
  file_ = plat::AviFileOpenRead(fileName);
  if (!file_) return false;
  // The limit is tested before the slot is written, so a sixth stream is never asked for; a null
  // answer ends the search.
  while (audioCount_ < MaxStreams && (audio_[audioCount_] = plat::AviFileGetStream(file_, plat::StreamTypeAudio, audioCount_)))
    ++audioCount_;
  while (videoCount_ < MaxStreams && (video_[videoCount_] = plat::AviFileGetStream(file_, plat::StreamTypeVideo, videoCount_)))
    ++videoCount_;
  auto readFormats = [](plat::AviStream** streams, int32_t count, uint8_t** formats) {
    for (int32_t i = 0; i < count; ++i) {
      int32_t size = 0;
      if (!plat::AviStreamReadFormatSize(streams[i], &size) || size <= 0) return false;
      // Stored in the member table before the read, so that CloseClip frees the buffer when the
      // read fails.
      formats[i] = new uint8_t[std::size_t(size)];
      if (!plat::AviStreamReadFormat(streams[i], formats[i], size)) return false;
    }
    return true;
  };
  if (!readFormats(audio_, audioCount_, audioFormats_) || !readFormats(video_, videoCount_, videoFormats_)) {
    CloseClip();
    return false;
  }
  return true;
}

int32_t AviClipPlayer::OpenClip(const char* fileName, uint16_t interval, int32_t) {
  // One clip at a time: a clip left open is closed first rather than leaked.
  if (file_) CloseClip();
  if (!OpenClipFile(fileName)) return -1;
  if (videoCount_ == 0) return -1;
  decoders_[0] = plat::AviStreamGetFrameOpen(video_[0]);
  state_ = Playing;
  currentFrame_ = 0;
  nextAdvance_ = 0;
  interval_ = interval;
  return 0;
}

int32_t AviClipPlayer::ShowClipFrame(int32_t step, int32_t x, int32_t y) {
  if (step < 0) {
    state_ = Playing;
    currentFrame_ = 0;
    nextAdvance_ = 0;
    step = 0;
  }
  uint32_t now = plat::ClockMs();
  if (state_ == Playing && now > nextAdvance_) {
    currentFrame_ += step;
    // Counted from now, not from the last due time, so a late call delays the clip instead of
    // skipping frames. With an interval of 40, a move at 1000 allows the next at 1041.
    nextAdvance_ = now + interval_;
  }
  const uint8_t* frame = plat::AviStreamGetFrame(decoders_[0], currentFrame_);
  if (!frame) {
    state_ = Finished;
    // With step 1 and frames 0 to 99, frame 100 gives null and 99 is drawn. The finished state
    // stops the count, so later calls with step 1 repeat this.
    frame = plat::AviStreamGetFrame(decoders_[0], currentFrame_ - step);
  }
  lastFrame_ = frame;
  if (frame) DrawDibFrame(BackBuffer, frame, x, y);
  return 0;
}

int32_t AviClipPlayer::CloseClip() {
  plat::AviStreamGetFrameClose(decoders_[0]);
  for (int i = 0; i < MaxStreams; ++i) {
    decoders_[i] = nullptr;
    plat::AviStreamRelease(audio_[i]);
    plat::AviStreamRelease(video_[i]);
    audio_[i] = video_[i] = nullptr;
    delete[] audioFormats_[i];
    delete[] videoFormats_[i];
    audioFormats_[i] = videoFormats_[i] = nullptr;
  }
  plat::AviFileRelease(file_);
  file_ = nullptr;
  audioCount_ = videoCount_ = 0;
  lastFrame_ = nullptr;
  state_ = Closed;
  return 0;
}

namespace {

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// One row of source pixels (24-bit blue-green-red, or 32-bit with a spare
// byte) to a row of the target's format. The 32-bit rows, what the frame
// decoder delivers, are read a word a pixel.
void ConvertRow(uint8_t* out, int32_t depth, const uint8_t* in, int32_t sourceBytes, int32_t count) {
  if (sourceBytes == 4) {
    if (depth == 32) {
      std::memcpy(out, in, std::size_t(count) * 4);
      return;
    }
    int32_t i = 0;
    if (depth == 24) {
      // Packs four pixels, 16 bytes, into three words. The first takes pixel 0 and the blue of
      // pixel 1, the second the rest of pixel 1 with blue and green of pixel 2, the third the red
      // of pixel 2 and all of pixel 3.
      for (; i + 4 <= count; i += 4, in += 16, out += 12) {
        uint32_t p[4], w[3];
        std::memcpy(p, in, 16);
        w[0] = (p[0] & 0xFFFFFFu) | p[1] << 24;
        w[1] = (p[1] >> 8 & 0xFFFFu) | p[2] << 16;
        w[2] = (p[2] >> 16 & 0xFFu) | p[3] << 8;
        std::memcpy(out, w, 12);
      }
      for (; i < count; ++i, in += 4, out += 3) out[0] = in[0], out[1] = in[1], out[2] = in[2];
      return;
    }
    for (; i < count; ++i, in += 4, out += 2) {
      uint32_t p;
      std::memcpy(&p, in, 4);
      // Keeps the top 5, 6 and 5 bits of red, green and blue: 0x00FF8040 gives 0xF800, 0x0400 and
      // 0x0008, together 0xFC08.
      uint16_t v = uint16_t((p >> 8 & 0xF800u) | (p >> 5 & 0x07E0u) | (p >> 3 & 0x001Fu));
      std::memcpy(out, &v, 2);
    }
    return;
  }
  for (int32_t i = 0; i < count; ++i, in += 3) {
    if (depth == 32) {
      out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 0;
      out += 4;
    } else if (depth == 24) {
      out[0] = in[0], out[1] = in[1], out[2] = in[2];
      out += 3;
    } else {
      uint16_t v = uint16_t((in[2] >> 3) << 11 | (in[1] >> 2) << 5 | in[0] >> 3);
      out[0] = uint8_t(v), out[1] = uint8_t(v >> 8);
      out += 2;
    }
  }
}

}  // namespace

void AviClipPlayer::DrawDibFrame(plat::Surface* target, const uint8_t* frame, int32_t x, int32_t y) {
  if (!target || !frame) return;
  plat::BitmapInfoHeader h;
  std::memcpy(&h, frame, sizeof h);
  // Plain RGB of 24 or 32 bits is what the frame decoder delivers.
  if (h.compression != 0 || (h.bitCount != 24 && h.bitCount != 32) || h.width <= 0 || h.height == 0) return;
  const int32_t width = h.width;
  const int32_t height = h.height < 0 ? -h.height : h.height;
  const bool bottomUp = h.height > 0;
  const int32_t sourceBytes = h.bitCount / 8;
  // Rows are padded to whole 4-byte words: 5 pixels of 24 bits are 15 bytes, and the pitch is 16.
  const int64_t pitch = ((int64_t(width) * h.bitCount + 31) / 32) * 4;
  if (int64_t(Le32(frame + 20)) < pitch * height) return;  // sizeImage too small for the picture
  const uint8_t* bits = frame + Le32(frame);
  if (plat::DrawingDisabled()) return;

  plat::LockedPixels locked;
  if (plat::LockSurface(target, &locked) != plat::DisplayResult::Ok) return;
  const int32_t left = std::max(x, 0), top = std::max(y, 0);
  // An x of -10 with width 100 gives left 0 and right 90, so reading starts at source pixel 10.
  const int32_t right = std::min(x + width, locked.width), bottom = std::min(y + height, locked.height);
  const int32_t bytesOut = locked.depth / 8;
  for (int32_t ty = top; ty < bottom; ++ty) {
    const int32_t sy = ty - y;
    const uint8_t* in = bits + (bottomUp ? height - 1 - sy : sy) * pitch + int64_t(left - x) * sourceBytes;
    uint8_t* out = locked.pixels + int64_t(ty) * locked.pitch + int64_t(left) * bytesOut;
    if (right > left) ConvertRow(out, locked.depth, in, sourceBytes, right - left);
  }
  plat::UnlockSurface(target);
}
