// The clip player: AVI clips shown frame by frame onto the back buffer by
// the caller's loop, one frame further each time the frame interval has
// passed. The clip's own frame rate and its sound are not used.
#pragma once
#include <cstdint>

#include "platform/Display.h"
#include "platform/Video.h"

class AviClipPlayer {
 public:
  enum : int32_t { Playing = 0, Finished = 1, Closed = 2 };
  static constexpr int MaxStreams = 5;

  AviClipPlayer();   // starts the AVI library
  ~AviClipPlayer();  // closes any clip, ends the library

  // 0 when the clip is ready, -1 when it cannot be opened, a stream's format
  // cannot be read or it has no video stream. `interval` is in ms; `flag`
  // has no effect.
  int32_t OpenClip(const char* fileName, uint16_t interval, int32_t flag);
  // Draws the current frame at (x, y) on the back buffer. Step -1 restarts at
  // frame 0; step 1 moves one frame on once the interval has passed; step 0
  // never moves. Past the last frame the state becomes finished and the last
  // frame is shown again. Returns 0.
  int32_t ShowClipFrame(int32_t step, int32_t x, int32_t y);
  int32_t GetClipState() const { return state_; }
  // Closes the clip (closing a closed one only sets the state again). Returns 0.
  int32_t CloseClip();
  // Copies a decoded frame (a packed bitmap: header, then pixels) unscaled to
  // (x, y) of `target`, in the target's pixel format; what falls outside the
  // target is left out.
  void DrawDibFrame(plat::Surface* target, const uint8_t* frame, int32_t x, int32_t y);

  // For tools and tests.
  int32_t AudioStreamCount() const { return audioCount_; }
  int32_t VideoStreamCount() const { return videoCount_; }
  int32_t CurrentFrame() const { return currentFrame_; }

 private:
  bool OpenClipFile(const char* fileName);

  plat::AviFile* file_ = nullptr;
  plat::AviStream* audio_[MaxStreams] = {};
  plat::AviStream* video_[MaxStreams] = {};
  int32_t audioCount_ = 0, videoCount_ = 0;
  uint8_t* audioFormats_[MaxStreams] = {};
  uint8_t* videoFormats_[MaxStreams] = {};
  plat::AviFrameDecoder* decoders_[MaxStreams] = {};

  int32_t currentFrame_ = 0;
  uint32_t nextAdvance_ = 0;
  uint16_t interval_ = 0;
  int32_t state_ = Playing;
  const uint8_t* lastFrame_ = nullptr;
};

// The one clip player, for the end-of-game clips.
extern AviClipPlayer ClipPlayer;
