// The clip player on small MS Video 1 clips: stepping in virtual time, the
// end of a clip, broken clips, and a frame drawn at each display depth.
#include <gtest/gtest.h>

#include "display/Display.h"
#include "media/Clip.h"
#include "media/MediaFixtures.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/Video.h"
#include "platform/headless/Headless.h"

using namespace fixtures;

namespace {

// Pixel (x, y) of a surface as blue, green, red.
void PixelAt(const plat::Surface* s, int x, int y, uint8_t* b, uint8_t* g, uint8_t* r) {
  const uint8_t* p = s->pixels + std::size_t(y) * s->pitch + std::size_t(x) * (s->depth / 8);
  if (s->depth == 16) {
    uint16_t v = uint16_t(p[0] | p[1] << 8);
    *r = uint8_t((v >> 11) << 3);
    *g = uint8_t(((v >> 5) & 63) << 2);
    *b = uint8_t((v & 31) << 3);
  } else {
    *b = p[0], *g = p[1], *r = p[2];
  }
}

// Which fixture frame the surface shows at (x, y); -1 for none.
int FrameShown(const plat::Surface* s, int x, int y, int frames) {
  uint8_t b, g, r;
  PixelAt(s, x, y, &b, &g, &r);
  for (int i = 0; i < frames; ++i) {
    uint8_t fb, fg, fr;
    FrameColour(i, &fb, &fg, &fr);
    // The clip's 5-bit channels come out widened by bit replication (248 as
    // 255); neighbouring frames differ by 16 or more in each channel.
    if (std::abs(fb - b) <= 7 && std::abs(fg - g) <= 7 && std::abs(fr - r) <= 7) return i;
  }
  return -1;
}

void DrawFrameFourAtEveryDepth(const std::string& clip);

class Clips : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    headless::SetClockStep(0);  // time moves only when a test says so
    ASSERT_EQ(plat::CreateMemorySurface(800, 600, 32, &surface_), plat::DisplayResult::Ok);
    saved_ = BackBuffer;
    BackBuffer = surface_;
  }
  void TearDown() override {
    ClipPlayer.CloseClip();
    BackBuffer = saved_;
    plat::ReleaseSurface(surface_);
  }
  std::string Make(const char* name, const AviSpec& avi) {
    std::string path = dir_ / name;
    EXPECT_TRUE(MakeAvi(path, avi));
    return path;
  }
  TempDir dir_;
  plat::Surface* surface_ = nullptr;
  plat::Surface* saved_ = nullptr;
};

TEST_F(Clips, TenFramesAtThirtyMsThenFinishedShowingTheLast) {
  std::string clip = Make("ten.avi", AviSpec{});
  ASSERT_EQ(ClipPlayer.OpenClip(clip.c_str(), 30, 0), 0);
  EXPECT_EQ(ClipPlayer.GetClipState(), AviClipPlayer::Playing);
  ClipPlayer.ShowClipFrame(-1, 0, 0);
  EXPECT_EQ(FrameShown(surface_, 5, 5, 10), 0);
  // The game's loop: one call a millisecond. Record which frame each call shows.
  std::vector<int> shownAt;
  int calls = 0;
  while (ClipPlayer.GetClipState() == AviClipPlayer::Playing && calls < 1000) {
    headless::AdvanceClock(1);
    ClipPlayer.ShowClipFrame(1, 0, 0);
    shownAt.push_back(FrameShown(surface_, 5, 5, 10));
    ++calls;
  }
  ASSERT_EQ(ClipPlayer.GetClipState(), AviClipPlayer::Finished);
  EXPECT_EQ(shownAt.back(), 9);  // the end shows frame 9 again
  EXPECT_EQ(ClipPlayer.CurrentFrame(), 10);
  // Every frame in order, each for 31 calls (more than 30 ms must pass).
  std::vector<int> counts(10, 0);
  for (std::size_t i = 0; i < shownAt.size(); ++i) {
    ASSERT_GE(shownAt[i], 0);
    if (i > 0) ASSERT_GE(shownAt[i], shownAt[i - 1]);
    ++counts[std::size_t(shownAt[i])];
  }
  EXPECT_EQ(counts[0], 30);  // frame 0 was already up for 1 ms before the loop
  for (int i = 1; i < 9; ++i) EXPECT_EQ(counts[std::size_t(i)], 31) << i;
  EXPECT_EQ(counts[9], 32);  // its 31 calls, then the call that finds no frame 10
  // Finished: later calls keep showing the last frame and do not advance.
  headless::AdvanceClock(100);
  ClipPlayer.ShowClipFrame(1, 0, 0);
  EXPECT_EQ(FrameShown(surface_, 5, 5, 10), 9);
  EXPECT_EQ(ClipPlayer.CurrentFrame(), 10);
  // A negative step brings it back to frame 0.
  ClipPlayer.ShowClipFrame(-1, 0, 0);
  EXPECT_EQ(ClipPlayer.GetClipState(), AviClipPlayer::Playing);
  EXPECT_EQ(FrameShown(surface_, 5, 5, 10), 0);
}

TEST_F(Clips, StepZeroNeverAdvances) {
  std::string clip = Make("ten.avi", AviSpec{});
  ASSERT_EQ(ClipPlayer.OpenClip(clip.c_str(), 30, 0), 0);
  ClipPlayer.ShowClipFrame(-1, 0, 0);
  for (int i = 0; i < 20; ++i) {
    headless::AdvanceClock(50);
    ClipPlayer.ShowClipFrame(0, 0, 0);
  }
  EXPECT_EQ(ClipPlayer.CurrentFrame(), 0);
  EXPECT_EQ(FrameShown(surface_, 5, 5, 10), 0);
  headless::AdvanceClock(50);
  ClipPlayer.ShowClipFrame(1, 0, 0);
  EXPECT_EQ(FrameShown(surface_, 5, 5, 10), 1);
}

TEST_F(Clips, FramePlacedAtXYAndClippedToTheTarget) {
  std::string clip = Make("ten.avi", AviSpec{});
  ASSERT_EQ(ClipPlayer.OpenClip(clip.c_str(), 30, 0), 0);
  ClipPlayer.ShowClipFrame(-1, 790, 100);  // 32 x 24, mostly off the right edge
  EXPECT_EQ(FrameShown(surface_, 790, 104, 10), 0);
  EXPECT_EQ(FrameShown(surface_, 799, 123, 10), 0);
  EXPECT_EQ(FrameShown(surface_, 789, 104, 10), -1);
  EXPECT_EQ(FrameShown(surface_, 790, 124, 10), -1);
  uint8_t b, g, r;
  PixelAt(surface_, 795, 100, &b, &g, &r);  // the black band: top rows on top
  EXPECT_EQ(b | g | r, 0);
  PixelAt(surface_, 789, 110, &b, &g, &r);  // left of the frame: untouched
  EXPECT_EQ(b | g | r, 0);
}

TEST_F(Clips, BrokenClipsAreNotOpenedAndTheLoopEndsAtOnce) {
  AviSpec audioOnly;
  audioOnly.videoStreams = 0;
  audioOnly.audioStreams = 2;
  std::string audio = Make("audio.avi", audioOnly);
  std::string junk = dir_ / "junk.avi";
  WriteFile(junk, std::vector<uint8_t>(1000, 0x55));
  for (const std::string& name : {audio, junk, dir_ / "missing.avi"}) {
    EXPECT_EQ(ClipPlayer.OpenClip(name.c_str(), 30, 0), -1) << name;
    // The game plays on regardless: the first frame call finds nothing.
    ClipPlayer.ShowClipFrame(-1, 0, 0);
    ClipPlayer.ShowClipFrame(1, 0, 0);
    EXPECT_EQ(ClipPlayer.GetClipState(), AviClipPlayer::Finished) << name;
    EXPECT_EQ(FrameShown(surface_, 5, 5, 10), -1);
    ClipPlayer.CloseClip();
  }
}

TEST_F(Clips, AFrameThatCannotBeReadEndsTheClip) {
  // The file cut off half way through its frames (between the start of the
  // "movi" list and the index); its headers still say ten.
  std::string clip = Make("cut.avi", AviSpec{});
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(plat::ReadWholeFile(clip.c_str(), bytes));
  std::string text(bytes.begin(), bytes.end());
  std::size_t movi = text.find("movi"), index = text.find("idx1");
  ASSERT_NE(movi, std::string::npos);
  ASSERT_NE(index, std::string::npos);
  std::filesystem::resize_file(clip, movi + (index - movi) / 2);
  ASSERT_EQ(ClipPlayer.OpenClip(clip.c_str(), 30, 0), 0);
  ClipPlayer.ShowClipFrame(-1, 0, 0);
  int last = FrameShown(surface_, 5, 5, 10);
  EXPECT_EQ(last, 0);
  for (int calls = 0; ClipPlayer.GetClipState() == AviClipPlayer::Playing && calls < 1000; ++calls) {
    headless::AdvanceClock(1);
    ClipPlayer.ShowClipFrame(1, 0, 0);
    last = FrameShown(surface_, 5, 5, 10);
  }
  EXPECT_EQ(ClipPlayer.GetClipState(), AviClipPlayer::Finished);
  EXPECT_GE(last, 1);
  EXPECT_LT(last, 9);
  EXPECT_EQ(ClipPlayer.CurrentFrame(), last + 1);  // the frame that could not be read
}

TEST_F(Clips, AtMostFiveStreamsOfEachKindAndOnlyTheFirstVideoShown) {
  AviSpec six;
  six.videoStreams = 6;
  six.audioStreams = 1;
  six.frames = 3;
  std::string clip = Make("six.avi", six);
  ASSERT_EQ(ClipPlayer.OpenClip(clip.c_str(), 30, 0), 0);
  EXPECT_EQ(ClipPlayer.VideoStreamCount(), 5);
  EXPECT_EQ(ClipPlayer.AudioStreamCount(), 1);
  ClipPlayer.ShowClipFrame(-1, 0, 0);
  EXPECT_EQ(FrameShown(surface_, 5, 5, 3), 0);
}

TEST_F(Clips, CloseTwiceLeavesItClosed) {
  std::string clip = Make("ten.avi", AviSpec{});
  ASSERT_EQ(ClipPlayer.OpenClip(clip.c_str(), 30, 0), 0);
  EXPECT_EQ(ClipPlayer.CloseClip(), 0);
  EXPECT_EQ(ClipPlayer.GetClipState(), AviClipPlayer::Closed);
  EXPECT_EQ(ClipPlayer.CloseClip(), 0);
  EXPECT_EQ(ClipPlayer.GetClipState(), AviClipPlayer::Closed);
  EXPECT_EQ(ClipPlayer.VideoStreamCount(), 0);
  // The next clip opens as usual.
  ASSERT_EQ(ClipPlayer.OpenClip(clip.c_str(), 30, 0), 0);
  EXPECT_EQ(ClipPlayer.GetClipState(), AviClipPlayer::Playing);
}

TEST_F(Clips, DrawnAtEveryDepth) {
  AviSpec raw;
  raw.raw = true;  // frames through the scaler's general path
  for (const std::string& clip : {Make("ten.avi", AviSpec{}), Make("raw.avi", raw)}) {
    SCOPED_TRACE(clip);
    DrawFrameFourAtEveryDepth(clip);
  }
}

void DrawFrameFourAtEveryDepth(const std::string& clip) {
  plat::AviFile* file = plat::AviFileOpenRead(clip.c_str());
  ASSERT_NE(file, nullptr);
  plat::AviStream* video = plat::AviFileGetStream(file, plat::StreamTypeVideo, 0);
  plat::AviFrameDecoder* decoder = plat::AviStreamGetFrameOpen(video);
  ASSERT_NE(decoder, nullptr);
  const uint8_t* frame = plat::AviStreamGetFrame(decoder, 4);
  ASSERT_NE(frame, nullptr);
  for (int32_t depth : {32, 24, 16}) {
    plat::Surface* s = nullptr;
    ASSERT_EQ(plat::CreateMemorySurface(64, 48, depth, &s), plat::DisplayResult::Ok);
    ClipPlayer.DrawDibFrame(s, frame, 10, 20);
    uint8_t b = 1, g = 1, r = 1;
    PixelAt(s, 10, 23, &b, &g, &r);  // the black band at the top
    EXPECT_EQ(b | g | r, 0) << depth;
    EXPECT_EQ(FrameShown(s, 10, 24, 10), 4) << depth;
    EXPECT_EQ(FrameShown(s, 41, 43, 10), 4) << depth;
    EXPECT_EQ(FrameShown(s, 42, 20, 10), -1) << depth;
    EXPECT_EQ(FrameShown(s, 9, 20, 10), -1) << depth;
    plat::ReleaseSurface(s);
  }
  plat::AviStreamGetFrameClose(decoder);
  plat::AviStreamRelease(video);
  plat::AviFileRelease(file);
}

TEST_F(Clips, FramesByNumberInAnyOrder) {
  AviSpec avi;
  avi.frames = 40;  // key frames every 5
  std::string clip = Make("forty.avi", avi);
  plat::AviFile* file = plat::AviFileOpenRead(clip.c_str());
  plat::AviStream* video = plat::AviFileGetStream(file, plat::StreamTypeVideo, 0);
  plat::AviFileRelease(file);  // the stream keeps the file open
  EXPECT_EQ(plat::AviStreamLength(video), 40);
  int32_t size = 0;
  ASSERT_TRUE(plat::AviStreamReadFormatSize(video, &size));
  ASSERT_GE(size, 40);
  std::vector<uint8_t> format(static_cast<std::size_t>(size));
  ASSERT_TRUE(plat::AviStreamReadFormat(video, format.data(), size));
  plat::BitmapInfoHeader h;
  std::memcpy(&h, format.data(), sizeof h);
  EXPECT_EQ(h.width, 32);
  EXPECT_EQ(h.height, 24);
  EXPECT_EQ(h.compression, 0x4356534Du);  // "MSVC"
  plat::AviFrameDecoder* decoder = plat::AviStreamGetFrameOpen(video);
  ASSERT_NE(decoder, nullptr);
  plat::Surface* s = nullptr;
  ASSERT_EQ(plat::CreateMemorySurface(32, 24, 32, &s), plat::DisplayResult::Ok);
  for (int32_t n : {0, 1, 2, 39, 7, 3, 3, 22, 21, 38}) {
    const uint8_t* frame = plat::AviStreamGetFrame(decoder, n);
    ASSERT_NE(frame, nullptr) << n;
    ClipPlayer.DrawDibFrame(s, frame, 0, 0);
    EXPECT_EQ(FrameShown(s, 3, 10, 32), n % 32) << n;  // the fixture's colours repeat every 32 frames
  }
  EXPECT_EQ(plat::AviStreamGetFrame(decoder, 40), nullptr);
  EXPECT_EQ(plat::AviStreamGetFrame(decoder, -1), nullptr);
  plat::ReleaseSurface(s);
  plat::AviStreamGetFrameClose(decoder);
  plat::AviStreamRelease(video);
}

}  // namespace
