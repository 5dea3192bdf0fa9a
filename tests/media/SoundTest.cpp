// Sound effects under the headless backend: effects play for their length in
// virtual time.
#include <gtest/gtest.h>
#include <unistd.h>

#include "media/MediaFixtures.h"
#include "media/Sound.h"
#include "platform/common/AudioInternal.h"
#include "platform/headless/Audio.h"
#include "platform/headless/Headless.h"

using namespace fixtures;

namespace {

// Plays effects from WAV files written into a temporary directory, then checks the effect table
// and the mixer's sample conversion directly. A Sounds test writes its files, sets up any forced
// failure, creates the manager, plays by id, moves the headless clock and asks whether the id
// still plays. Problems show up as recorded message boxes, so their count tells how often loading
// or set-up failed. The effect paths are relative, so the fixture makes the temporary directory
// current for each test. The conversion tests need no fixture: they build a format, pass raw bytes
// and compare interleaved left and right samples.
class Sounds : public ::testing::Test {
 protected:
  // The current directory has to be read before the switch, because TearDown goes back to it.
  // Sounds are forgotten on both sides of a test, so one loaded or failed earlier cannot stand in
  // for a load here.
  void SetUp() override {
    headless::Reset();
    headless::ResetAudio();
    ForgetSoundsForTest();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path);
  }
  // gtest runs this before the fixture's members are destroyed, so the process has left the
  // temporary directory by the time dir_ goes.
  void TearDown() override {
    ForgetSoundsForTest();
    std::filesystem::current_path(old_);
  }
  // sounds/<name> of `ms` milliseconds at 11,025 Hz mono.
  void MakeEffect(const char* name, uint32_t ms) {
    // Integer division drops a part sample: 200 ms gives 2205 samples exactly, while 100 ms gives
    // 1102 rather than 1102.5.
    WriteFile(dir_ / (std::string("sounds/") + name), PcmWav(11025, 1, 11025 * ms / 1000));
  }
  TempDir dir_;
  std::filesystem::path old_;
};

TEST_F(Sounds, PlaysForItsLengthThenStopsByItself) {
  MakeEffect("Button.wav", 200);
  ASSERT_TRUE(CreateSoundManager());
  EXPECT_FALSE(IsSoundPlaying(Effect::Button));  // never played
  PlaySoundEffect(Effect::Button);
  EXPECT_TRUE(IsSoundPlaying(Effect::Button));
  headless::AdvanceClock(150);
  EXPECT_TRUE(IsSoundPlaying(Effect::Button));
  // 150 + 60 = 210 ms, just past the effect's 200.
  headless::AdvanceClock(60);
  EXPECT_FALSE(IsSoundPlaying(Effect::Button));
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(Sounds, AskingRepeatedlyLetsTimePass) {
  // The question screen waits for Button by asking; each ask reads the clock.
  MakeEffect("Button.wav", 100);
  ASSERT_TRUE(CreateSoundManager());
  PlaySoundEffect(Effect::Button);
  uint32_t start = headless::PeekClock();
  // The cap on asks turns a clock that stands still into a failed check instead of an endless
  // loop.
  int asks = 0;
  while (IsSoundPlaying(Effect::Button) && asks < 100000) ++asks;
  EXPECT_FALSE(IsSoundPlaying(Effect::Button));
  EXPECT_GE(headless::PeekClock() - start, 100u);
  // The 10 ms of slack still catches asks that move the clock in coarse steps.
  EXPECT_LT(headless::PeekClock() - start, 110u);
}

TEST_F(Sounds, ReplayRestartsFromTheBeginningAndOthersMix) {
  MakeEffect("Button.wav", 200);
  MakeEffect("glass.wav", 300);
  MakeEffect("Pour.wav", 1000);
  ASSERT_TRUE(CreateSoundManager());
  PlaySoundEffect(Effect::Button);
  // The restart at 150 ms moves the end from 200 to 350. At 250 the effect therefore still plays,
  // and at 360 it is over.
  headless::AdvanceClock(150);
  PlaySoundEffect(Effect::Button);  // cuts the first, starts again
  headless::AdvanceClock(100);      // 250 ms after the first start
  EXPECT_TRUE(IsSoundPlaying(Effect::Button));
  headless::AdvanceClock(110);
  EXPECT_FALSE(IsSoundPlaying(Effect::Button));

  PlaySoundEffect(Effect::Pour);
  headless::AdvanceClock(100);
  // Pour is 100 ms into its 1000 here, so starting glass must not cut it off.
  PlaySoundEffect(Effect::glass);
  EXPECT_TRUE(IsSoundPlaying(Effect::Pour));
  EXPECT_TRUE(IsSoundPlaying(Effect::glass));
}

TEST_F(Sounds, StopSoundsSilencesEverythingAndPlayStartsAgain) {
  MakeEffect("glass.wav", 300);
  MakeEffect("Pour.wav", 1000);
  ASSERT_TRUE(CreateSoundManager());
  PlaySoundEffect(Effect::glass);
  PlaySoundEffect(Effect::Pour);
  StopSounds();
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int id = 0; id <= 255; ++id) EXPECT_FALSE(IsSoundPlaying(uint8_t(id))) << id;
  PlaySoundEffect(Effect::Pour);
  EXPECT_TRUE(IsSoundPlaying(Effect::Pour));
}

TEST_F(Sounds, IdsOutsideTheListAreIgnored) {
  MakeEffect("teletype.wav", 100);
  MakeEffect("TryAgain.wav", 100);
  ASSERT_TRUE(CreateSoundManager());
  // Playable ids run from 1 to 44, so 0 and 45 are the nearest ones outside and 255 is the largest
  // a uint8_t holds.
  for (int id : {0, 45, 46, 255}) {
    PlaySoundEffect(uint8_t(id));
    EXPECT_FALSE(IsSoundPlaying(uint8_t(id)));
  }
  EXPECT_TRUE(headless::MessageBoxes().empty());  // nothing was even looked for
  // The first and last playable ids are given as plain numbers and then asked for by name, which
  // pins teletype to 1 and TryAgain to 44.
  PlaySoundEffect(1);
  PlaySoundEffect(44);
  EXPECT_TRUE(IsSoundPlaying(Effect::teletype));
  EXPECT_TRUE(IsSoundPlaying(Effect::TryAgain));
}

TEST_F(Sounds, MissingFileShowsItsBoxOnceThenStaysSilent) {
  ASSERT_TRUE(CreateSoundManager());
  EXPECT_TRUE(headless::MessageBoxes().empty());  // effects are read on first play only
  PlaySoundEffect(Effect::Pour);
  // ASSERT rather than EXPECT: the next lines index the first box, which must exist.
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  // The title shows the path with a backslash, although MakeEffect writes the file under a forward
  // slash; the loader has to bridge the two.
  EXPECT_EQ(headless::MessageBoxes()[0].title, "Couldn't open WAV file sounds\\Pour.wav!");
  EXPECT_EQ(headless::MessageBoxes()[0].text, "Game Failed.");
  EXPECT_FALSE(IsSoundPlaying(Effect::Pour));
  MakeEffect("Pour.wav", 1000);  // too late: loading was attempted once
  PlaySoundEffect(Effect::Pour);
  EXPECT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_FALSE(IsSoundPlaying(Effect::Pour));
}

TEST_F(Sounds, FileIsReadOnFirstPlayAndKept) {
  MakeEffect("Correct.wav", 500);
  ASSERT_TRUE(CreateSoundManager());
  PlaySoundEffect(Effect::Correct);
  std::filesystem::remove(dir_ / "sounds/Correct.wav");
  // 600 ms outlasts the 500 ms effect, so what plays at the end is the second start. With the file
  // removed, its samples can only come from memory.
  headless::AdvanceClock(600);
  PlaySoundEffect(Effect::Correct);
  EXPECT_TRUE(IsSoundPlaying(Effect::Correct));
  EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(Sounds, UnplayableFilesAreSilentWithoutABox) {
  std::vector<uint8_t> noData, adpcm;
  // Three ways to be unplayable: a format with no data chunk, a compressed format the mixer
  // refuses, and bytes that are not RIFF at all. Each file exists, which is what separates these
  // cases from the missing file and its box.
  PutChunk(noData, "fmt ", FmtContents(1, 1, 8000, 16));
  WriteFile(dir_ / "sounds/Bell.wav", Riff(noData));
  std::vector<uint8_t> extra = {0xF9, 0x01};
  PutChunk(adpcm, "fmt ", FmtContents(0x11, 1, 8000, 4, &extra));
  PutChunk(adpcm, "data", std::vector<uint8_t>(256, 0));
  WriteFile(dir_ / "sounds/Whistle.wav", Riff(adpcm));
  WriteFile(dir_ / "sounds/Bloop.wav", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'});
  MakeEffect("Gulp.wav", 100);
  ASSERT_TRUE(CreateSoundManager());
  for (uint8_t id : {Effect::Bell, Effect::Whistle, Effect::Bloop}) {
    PlaySoundEffect(id);
    EXPECT_FALSE(IsSoundPlaying(id)) << int(id);
  }
  EXPECT_TRUE(headless::MessageBoxes().empty());
  PlaySoundEffect(Effect::Gulp);  // the run goes on
  EXPECT_TRUE(IsSoundPlaying(Effect::Gulp));
}

TEST_F(Sounds, FileNamesAreFoundWhateverTheirCase) {
  // Asset packs come from case-blind file systems.
  MakeEffect("GULP.WAV", 100);
  ASSERT_TRUE(CreateSoundManager());
  PlaySoundEffect(Effect::Gulp);
  EXPECT_TRUE(IsSoundPlaying(Effect::Gulp));
}

TEST_F(Sounds, NoDeviceShowsCodeOneAndEveryEffectStaysSilent) {
  MakeEffect("Button.wav", 100);
  // The failure must be set before the manager is created, since that call is what opens the
  // device.
  headless::FailSoundDevice(true);
  EXPECT_TRUE(CreateSoundManager());  // start-up goes on
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].title, "Couldn't init DirectSound");
  EXPECT_EQ(headless::MessageBoxes()[0].text, "Game Failed.");
  PlaySoundEffect(Effect::Button);
  PlaySoundEffect(Effect::Pour);  // missing, but no second box
  EXPECT_FALSE(IsSoundPlaying(Effect::Button));
  EXPECT_EQ(headless::MessageBoxes().size(), 1u);
}

TEST_F(Sounds, RefusedCooperativeLevelShowsCodeTwoAndEffectsStillPlay) {
  MakeEffect("Button.wav", 100);
  headless::FailSoundCooperativeLevel(true);
  EXPECT_TRUE(CreateSoundManager());
  ASSERT_EQ(headless::MessageBoxes().size(), 1u);
  EXPECT_EQ(headless::MessageBoxes()[0].title, "Couldn't init DirectSound Cooperative level!");
  // A refused level leaves the device usable, unlike a missing device, so the effect must be heard
  // after the box.
  PlaySoundEffect(Effect::Button);
  EXPECT_TRUE(IsSoundPlaying(Effect::Button));
}

TEST_F(Sounds, OnlyTheFirstManagerSetsUpTheDevice) {
  // The forced failure makes set-ups countable: a second attempt would add a second box.
  headless::FailSoundDevice(true);
  EXPECT_TRUE(CreateSoundManager());
  EXPECT_TRUE(CreateSoundManager());
  EXPECT_EQ(headless::MessageBoxes().size(), 1u);
}

TEST(SoundList, TableMatchesTheNamedIds) {
  // Ids start at 1 and the table at 0, hence the - 1 in each lookup.
  EXPECT_STREQ(SoundFiles[Effect::teletype - 1], "sounds\\teletype.wav");
  EXPECT_STREQ(SoundFiles[Effect::Correct - 1], "sounds\\Correct.wav");
  EXPECT_STREQ(SoundFiles[Effect::shhhh - 1], "sounds\\shhhh.wav");
  EXPECT_STREQ(SoundFiles[Effect::Toilet1 - 1], "sounds\\Toilet1.wav");
  EXPECT_STREQ(SoundFiles[Effect::Toilet8 - 1], "sounds\\Toilet8.wav");
  EXPECT_STREQ(SoundFiles[Effect::GameOver - 1], "sounds\\GameOver.wav");
  EXPECT_STREQ(SoundFiles[Effect::TryAgain - 1], "sounds\\TryAgain.wav");
  // This checks that no other id is in the list, 29 included; it does not require all four to
  // appear.
  for (uint8_t id : PintReactionSounds) EXPECT_TRUE(id == 26 || id == 27 || id == 28 || id == 30);
  for (int i = 0; i < 8; ++i) EXPECT_STREQ(SoundFiles[ToiletSounds[i] - 1], ("sounds\\Toilet" + std::to_string(i + 1) + ".wav").c_str());
}

// --- The mixer's conversion ------------------------------------------------

std::vector<int16_t> Convert(const plat::WaveFormat& f, const std::vector<uint8_t>& data) {
  std::vector<int16_t> out;
  // EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a function
  // that returns one.
  EXPECT_TRUE(plat::detail::ConvertToMix(f, data.data(), data.size(), out));
  return out;
}

// The block size comes from whole bytes: 24-bit stereo gives 2 * 24 / 8 = 6, while 4-bit mono
// truncates to 0.
plat::WaveFormat Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  plat::WaveFormat f;
  f.formatTag = tag;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.bitsPerSample = bits;
  f.blockAlign = uint16_t(channels * bits / 8);
  f.avgBytesPerSec = rate * f.blockAlign;
  return f;
}

// Every format here is at 44,100 Hz, so no rate change blurs the values. An 8-bit 255 becomes (255
// - 128) * 256 = 32512, and the 24-bit 0x400000 loses its low byte to become 16384.
TEST(MixConversion, SampleSizesAndChannels) {
  // 8-bit unsigned mono: 128 is silence, 255 near full scale, to both sides.
  EXPECT_EQ(Convert(Format(1, 1, 44100, 8), {128, 255, 0}), (std::vector<int16_t>{0, 0, 32512, 32512, -32768, -32768}));
  // 24-bit stereo.
  EXPECT_EQ(Convert(Format(1, 2, 44100, 24), {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}),
            (std::vector<int16_t>{16384, -16384}));
  // 32-bit float, clamped at full scale.
  std::vector<uint8_t> floats(8);
  // 0.5 * 32768 is 16384; -2.0 lies beyond full scale and must stop at -32768 instead of wrapping.
  float a = 0.5f, b = -2.0f;
  std::memcpy(floats.data(), &a, 4);
  std::memcpy(floats.data() + 4, &b, 4);
  EXPECT_EQ(Convert(Format(3, 2, 44100, 32), floats), (std::vector<int16_t>{16384, -32768}));
  // Four channels: even ones to the left, odd ones to the right, averaged.
  std::vector<uint8_t> quad;
  for (int16_t v : {1000, 2000, 3000, 4000}) Put16(quad, uint16_t(v));
  // Left is (1000 + 3000) / 2 = 2000 and right is (2000 + 4000) / 2 = 3000.
  EXPECT_EQ(Convert(Format(1, 4, 44100, 16), quad), (std::vector<int16_t>{2000, 3000}));
}

TEST(MixConversion, RateChangeKeepsTheLength) {
  std::vector<uint8_t> data;
  for (int i = 0; i < 11025; ++i) Put16(data, uint16_t(int16_t(i % 2 ? 1000 : -1000)));
  std::vector<int16_t> out = Convert(Format(1, 1, 11025, 16), data);
  // One second in, one second out: 11,025 frames become 44,100, with two samples each.
  EXPECT_EQ(out.size(), 44100u * 2);
  // Linear steps between the input's samples.
  EXPECT_EQ(out[0], -1000);
  // Four output frames cover one input step, so frame 2 is halfway from -1000 to 1000 and frame 4
  // is the second input sample. The * 2 picks the left side.
  EXPECT_EQ(out[2 * 2], 0);
  EXPECT_EQ(out[4 * 2], 1000);
}

TEST(MixConversion, FormatsTheMixerRefuses) {
  plat::WaveFormat adpcm = Format(2, 1, 22050, 4);
  plat::WaveFormat pcm12 = Format(1, 1, 22050, 12);
  plat::WaveFormat badAlign = Format(1, 2, 22050, 16);
  // Two 16-bit channels need 4 bytes a frame, so 3 contradicts the other fields.
  badAlign.blockAlign = 3;
  plat::WaveFormat noChannels = Format(1, 0, 22050, 16);
  plat::WaveFormat extensibleShort = Format(0xFFFE, 2, 44100, 16);
  for (const plat::WaveFormat* f : {&adpcm, &pcm12, &badAlign, &noChannels, &extensibleShort})
    EXPECT_NE(plat::SoundFormatProblem(*f), nullptr);
  plat::WaveFormat extensiblePcm = Format(0xFFFE, 2, 44100, 16);
  // An extensible format carries 22 extra bytes, and its sub-format starts at byte 6, after the
  // valid bits and the channel mask. The same format without them is refused above.
  extensiblePcm.extra.assign(22, 0);
  extensiblePcm.extra[6] = 1;  // the PCM sub-format
  EXPECT_EQ(plat::SoundFormatProblem(extensiblePcm), nullptr);
}

}  // namespace
