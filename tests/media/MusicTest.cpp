// The MP3 player and the music tracks: sample-exact loops decoded for real,
// and the play/pause/stop states as the headless clock moves them on.
#include <gtest/gtest.h>

#include "media/MediaFixtures.h"
#include "media/Music.h"
#include "platform/Files.h"
#include "platform/Music.h"
#include "platform/common/AudioInternal.h"
#include "platform/headless/Audio.h"
#include "platform/headless/Headless.h"

using namespace fixtures;
using plat::detail::Mp3Stream;

namespace {

// One second of 44.1 kHz stereo, made once for the whole binary.
const std::string& SongPath() {
  // Declared before path because the initializer of path writes into this folder. Being static,
  // the folder and song last until the program ends, so later tests can read or copy the same
  // file.
  static TempDir dir;
  static std::string path = [] {
    std::string p = dir / "song.mp3";
    EXPECT_TRUE(MakeMp3(p, 44100, 2, 44100));
    return p;
  }();
  return path;
}

std::vector<uint8_t> SongBytes() {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(plat::ReadWholeFile(SongPath().c_str(), bytes));
  return bytes;
}

// Renders until the stream stops (or a bound), in callback-sized pieces.
uint64_t RenderAll(Mp3Stream& s, std::vector<int32_t>* keep = nullptr) {
  // Samples are interleaved stereo, two int32 values to a frame, so 512 frames need 1024 values.
  std::vector<int32_t> buffer(512 * 2);
  uint64_t total = 0;
  // The bound is 60 seconds of frames at 44.1 kHz; a loop that failed to stop then shows up as a
  // wrong total rather than a hang.
  while (s.GetState() == Mp3Stream::State::Playing && total < 44100 * 60) {
    // Cleared before each call so that the kept samples hold this call's output alone, even if
    // Render adds to what is in the buffer.
    std::fill(buffer.begin(), buffer.end(), 0);
    std::size_t n = s.Render(buffer.data(), 512);
    // Render returns frames, not values, hence n * 2; a short last piece keeps only the part that
    // was filled.
    if (keep) keep->insert(keep->end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(n * 2));
    total += n;
    // A stream that still says Playing but yields nothing would otherwise spin here forever, since
    // total no longer grows.
    if (n == 0) break;
  }
  return total;
}

// MP3 codes whole frames of 1152 samples, and 44100 is not a multiple of that, so the encoded
// stream is longer than the tone. Both the reported length and the rendered total must leave the
// surplus out.
TEST(Mp3Stream, LengthIsTheSamplesWithoutEncoderDelayAndPadding) {
  std::vector<uint8_t> bytes = SongBytes();
  Mp3Stream s;
  ASSERT_TRUE(s.Open(bytes.data(), bytes.size()));
  EXPECT_EQ(s.LengthFrames(), 44100u);
  s.PlayLoop(-5, -1, 1);
  EXPECT_EQ(RenderAll(s), 44100u);
  EXPECT_EQ(s.GetState(), Mp3Stream::State::Stopped);
}

TEST(Mp3Stream, LoopsAreSampleExact) {
  std::vector<uint8_t> bytes = SongBytes();
  struct Case {
    int32_t start, length;
    uint32_t repetitions;
    uint64_t frames;
  };
  // Start and length are in milliseconds, and 100 ms is 4410 frames at 44.1 kHz. For {900, 500, 2}
  // only 100 ms remain before the song's end, so each pass gives 4410 frames, not 22050.
  const Case cases[] = {
      {0, 100, 3, 3 * 4410},
      {250, 100, 4, 4 * 4410},
      {900, 500, 2, 2 * 4410},      // past the end: each loop ends at the song's end
      {-5, -1, 2, 2 * 44100},       // the whole song
      {1000, 100, 5, 0},            // starts at the end: nothing
      {0, 100, 0, 0},               // no repetitions
  };
  for (const Case& c : cases) {
    Mp3Stream s;
    ASSERT_TRUE(s.Open(bytes.data(), bytes.size()));
    s.PlayLoop(c.start, c.length, c.repetitions);
    EXPECT_EQ(RenderAll(s), c.frames) << c.start << " " << c.length;
  }
}

TEST(Mp3Stream, EachRepetitionSoundsTheSame) {
  std::vector<uint8_t> bytes = SongBytes();
  Mp3Stream s;
  ASSERT_TRUE(s.Open(bytes.data(), bytes.size()));
  s.PlayLoop(300, 50, 2);
  std::vector<int32_t> pcm;
  // 50 ms is 2205 frames; as pcm holds two values a frame, the first pass ends at index 4410,
  // where the vector is split below.
  ASSERT_EQ(RenderAll(s, &pcm), 2u * 2205);
  std::vector<int32_t> first(pcm.begin(), pcm.begin() + 2205 * 2), second(pcm.begin() + 2205 * 2, pcm.end());
  EXPECT_EQ(first, second);
  // Not silence: the tone is there.
  EXPECT_GT(*std::max_element(first.begin(), first.end()), 4000);
}

// One pass is 200 ms, or 8820 frames, so 10000 frames cross a loop boundary and both streams
// should stand 1180 frames into the second pass.
TEST(Mp3Stream, SkipMovesAsRenderWould) {
  std::vector<uint8_t> bytes = SongBytes();
  Mp3Stream a, b;
  ASSERT_TRUE(a.Open(bytes.data(), bytes.size()));
  ASSERT_TRUE(b.Open(bytes.data(), bytes.size()));
  a.PlayLoop(100, 200, 3);
  b.PlayLoop(100, 200, 3);
  std::vector<int32_t> buffer(10000 * 2);
  a.Render(buffer.data(), 10000);
  b.Skip(10000);
  EXPECT_EQ(a.Position(), b.Position());
  // The whole play is 26460 frames and 10000 are already gone, so this skip runs past the end and
  // has to stop the stream rather than wrap again.
  b.Skip(3 * 8820);
  EXPECT_EQ(b.GetState(), Mp3Stream::State::Stopped);
}

TEST(Mp3Stream, OtherDataIsRefused) {
  std::vector<uint8_t> wav = PcmWav(44100, 2, 44100);
  std::vector<uint8_t> text(4000, 'x');
  std::vector<uint8_t> cut = SongBytes();
  cut.resize(200);  // the tag frame and little else
  for (const std::vector<uint8_t>* data : {&wav, &text}) {
    Mp3Stream s;
    EXPECT_FALSE(s.Open(data->data(), data->size()));
  }
  Mp3Stream empty;
  EXPECT_FALSE(empty.Open(nullptr, 0));
  Mp3Stream c;
  EXPECT_FALSE(c.Open(cut.data(), cut.size()));
}

TEST(Mp3Stream, OtherRatesAndMonoComeOutAtTheMixRate) {
  TempDir dir;
  ASSERT_TRUE(MakeMp3(dir / "mono22.mp3", 22050, 1, 22050, 64000));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(plat::ReadWholeFile((dir / "mono22.mp3").c_str(), bytes));
  Mp3Stream s;
  ASSERT_TRUE(s.Open(bytes.data(), bytes.size()));
  // One second at 22050 Hz becomes 44100 frames at the mix rate. The tolerance of 50 frames, just
  // over 1 ms, leaves room for rounding in the rate conversion.
  EXPECT_NEAR(double(s.LengthFrames()), 44100.0, 50.0);
}

// --- The player in virtual time ---------------------------------------------

class Player : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    headless::ResetAudio();
    bytes_ = SongBytes();
    ASSERT_TRUE(player_.OpenMp3Stream(bytes_.data(), bytes_.size(), 2000));
  }
  plat::Mp3Status Status() {
    plat::Mp3Status s;
    player_.GetStatus(&s);
    return s;
  }
  // Declared before player_, so it is destroyed after it: the MP3 bytes outlive the player whether
  // or not it keeps a pointer to them.
  std::vector<uint8_t> bytes_;
  plat::WMp3 player_;
};

TEST_F(Player, PlaysLoopsAndStopsAfterTheLastRepetition) {
  EXPECT_TRUE(Status().stopped);
  EXPECT_EQ(player_.GetSongLength(), 1000u);
  player_.PlayLoopM(200, 300, 2);
  EXPECT_TRUE(Status().playing);
  headless::AdvanceClock(100);
  EXPECT_EQ(player_.GetPosition(), 300u);
  headless::AdvanceClock(250);  // 350 ms in: the second time round, 50 ms into it
  EXPECT_EQ(player_.GetPosition(), 250u);
  // 600 ms in all, exactly two passes of 300 ms, so the player must have stopped by itself.
  headless::AdvanceClock(250);
  EXPECT_TRUE(Status().stopped);
}

TEST_F(Player, PauseResumeAndPlayWhilePlayingOrPaused) {
  // Length -1 runs to the song's end, and the large repetition count keeps the song from finishing
  // during the test.
  player_.PlayLoopM(0, -1, 10000);
  headless::AdvanceClock(300);
  EXPECT_TRUE(player_.Pause());
  EXPECT_TRUE(Status().paused);
  EXPECT_FALSE(Status().playing);
  headless::AdvanceClock(500);  // time passes, the song does not
  EXPECT_EQ(player_.GetPosition(), 300u);
  player_.PlayLoopM(0, -1, 10000);  // paused: resumes, no restart
  EXPECT_TRUE(Status().playing);
  // 300 ms before the pause plus 100 ms now gives 400; the 500 ms spent paused do not count.
  headless::AdvanceClock(100);
  EXPECT_EQ(player_.GetPosition(), 400u);
  player_.PlayLoopM(0, -1, 10000);  // playing: nothing changes
  EXPECT_EQ(player_.GetPosition(), 400u);
  EXPECT_FALSE(player_.Resume());   // not paused
  player_.Stop();
  EXPECT_TRUE(Status().stopped);
  EXPECT_FALSE(player_.Pause());    // not playing
  player_.PlayLoopM(50, 500, 1);    // from the loop start again
  EXPECT_EQ(player_.GetPosition(), 50u);
}

// 199 is refused and 200 accepted on the same object, which fixes the lower limit and shows that a
// failed open does not prevent a later one. In between, the unopened player reports itself stopped
// with length 0.
TEST(PlayerOpen, RefusesShortWaveBuffersAndClosedPlayersDoNothing) {
  std::vector<uint8_t> bytes = SongBytes();
  plat::WMp3 p;
  EXPECT_FALSE(p.OpenMp3Stream(bytes.data(), bytes.size(), 199));
  EXPECT_FALSE(p.PlayLoopM(0, -1, 1));
  EXPECT_EQ(p.GetSongLength(), 0u);
  plat::Mp3Status s;
  p.GetStatus(&s);
  EXPECT_TRUE(s.stopped);
  EXPECT_TRUE(p.OpenMp3Stream(bytes.data(), bytes.size(), 200));
}

// --- The music tracks --------------------------------------------------------

class Tracks : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    headless::ResetAudio();
    old_ = std::filesystem::current_path();
    // The tracks are named relative to the game's folder ("sounds//..."), so the temporary folder
    // has to be the current one before a MusicTrack is constructed.
    std::filesystem::current_path(dir_.path);
    std::filesystem::create_directories(dir_.path / "sounds");
    std::filesystem::copy_file(SongPath(), dir_.path / "sounds" / "Background.mp3");
  }
  // Runs before the members are destroyed, so the process has left the temporary folder by the
  // time dir_ removes it.
  void TearDown() override { std::filesystem::current_path(old_); }
  // Only for a track that has loaded: Player() is null for an empty track and is dereferenced here
  // unchecked.
  static plat::Mp3Status Status(MusicTrack& t) {
    plat::Mp3Status s;
    t.Player()->GetStatus(&s);
    return s;
  }
  TempDir dir_;
  std::filesystem::path old_;
};

TEST_F(Tracks, StateTable) {
  MusicTrack music("sounds//Background.mp3");
  ASSERT_NE(music.Player(), nullptr);
  EXPECT_FALSE(music.PauseMusic());   // stopped
  EXPECT_FALSE(music.ResumeMusic());  // stopped
  EXPECT_TRUE(music.PlayMusicLoop(86, 500));
  EXPECT_EQ(music.Player()->GetPosition(), 86u);
  headless::AdvanceClock(100);
  EXPECT_FALSE(music.ResumeMusic());  // playing, not paused
  EXPECT_TRUE(music.PlayMusicLoop(86, 500));  // playing: no restart
  // 86 + 100 = 186: a restart by the second PlayMusicLoop would have put it back at 86.
  EXPECT_EQ(music.Player()->GetPosition(), 186u);
  EXPECT_TRUE(music.PauseMusic());
  EXPECT_FALSE(music.PauseMusic());   // already paused
  // A full second passes while paused, yet the position after resuming is still 186.
  headless::AdvanceClock(1000);
  EXPECT_TRUE(music.ResumeMusic());
  EXPECT_TRUE(Status(music).playing);
  EXPECT_EQ(music.Player()->GetPosition(), 186u);
  EXPECT_TRUE(music.StopMusic());
  EXPECT_TRUE(Status(music).stopped);
  EXPECT_TRUE(music.PlayMusicLoop(86, 500));  // the next menu visit: from 86 ms again
  EXPECT_EQ(music.Player()->GetPosition(), 86u);
}

TEST_F(Tracks, NegativeStartAndLengthLoopTheWholeSong) {
  MusicTrack music("sounds//Background.mp3");
  ASSERT_TRUE(music.PlayMusicLoop(-5, -1));
  EXPECT_EQ(music.Player()->GetPosition(), 0u);
  // The last millisecond before the 1000 ms song wraps; two more make 1001, which is position 1 of
  // the next pass.
  headless::AdvanceClock(999);
  EXPECT_EQ(music.Player()->GetPosition(), 999u);
  headless::AdvanceClock(2);  // round again from the start
  EXPECT_EQ(music.Player()->GetPosition(), 1u);
  EXPECT_TRUE(Status(music).playing);
}

TEST_F(Tracks, MissingOrUnplayableFilesLeaveTheTrackEmpty) {
  WriteFile(dir_ / "sounds/Rules.mp3", PcmWav(44100, 2, 1000));
  // Three ways to end up empty: no such file, a file that is not MPEG audio, and a null name. Each
  // leaves a null Player, and every call returns false instead of crashing.
  MusicTrack missing("sounds//Nothing.mp3"), notMp3("sounds//Rules.mp3"), noName(nullptr);
  for (MusicTrack* t : {&missing, &notMp3, &noName}) {
    EXPECT_EQ(t->Player(), nullptr);
    EXPECT_FALSE(t->PlayMusicLoop(69, 30000));
    EXPECT_FALSE(t->PauseMusic());
    EXPECT_FALSE(t->ResumeMusic());
    EXPECT_FALSE(t->StopMusic());
  }
}

TEST_F(Tracks, RulesScreenWithoutRulesMusicStillPausesAndResumesTheBackground) {
  MusicTrack background("sounds//Background.mp3"), rules("sounds//Rules.mp3");
  // The length reaches far past the 1000 ms song, so the loop really runs from 86 ms to the song's
  // end.
  ASSERT_TRUE(background.PlayMusicLoop(86, 80001));
  headless::AdvanceClock(200);
  // On entry to the rules screen.
  EXPECT_TRUE(background.PauseMusic());
  // SetUp copies only Background.mp3, so the rules track is empty; its failure must not disturb
  // the paused background.
  EXPECT_FALSE(rules.PlayMusicLoop(69, 30000));
  headless::AdvanceClock(5000);
  // On leaving it.
  EXPECT_FALSE(rules.StopMusic());
  EXPECT_TRUE(background.ResumeMusic());
  // 86 + 200 = 286: the 5000 ms on the rules screen leave the background where it was paused.
  EXPECT_EQ(background.Player()->GetPosition(), 286u);
}

TEST_F(Tracks, FileIsReadOnceAtCreation) {
  MusicTrack music("sounds//Background.mp3");
  // Removed after construction but before the first play, so a track that opened its file by name
  // only when played would fail here.
  std::filesystem::remove(dir_.path / "sounds" / "Background.mp3");
  ASSERT_TRUE(music.PlayMusicLoop(0, -1));
  EXPECT_TRUE(Status(music).playing);
}

}  // namespace
