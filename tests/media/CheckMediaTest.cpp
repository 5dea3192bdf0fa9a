// The media part of `tapwise-assets check` on a small pack. The tool's file is
// compiled in here: the test binary does not link the tool.
#include <gtest/gtest.h>

#include "../../tools/tapwise-assets/check_media.cpp"
#include "media/MediaFixtures.h"
#include "platform/headless/Headless.h"

using namespace fixtures;

namespace {

// Builds a small pack of playable, damaged and absent sounds, music and clips in a temporary
// folder, runs CheckMedia with that folder as the current directory, and holds the returned list
// against a table of expected results. Find looks up a row by its exact file string, separators
// included, and gives null when no entry has it, so the test asserts on the pointer before reading
// through it. That pointer points into the vector and is good only while the list is left
// unchanged.
const MediaCheck* Find(const std::vector<MediaCheck>& checks, const std::string& file) {
  for (const MediaCheck& c : checks)
    if (c.file == file) return &c;
  return nullptr;
}

TEST(CheckMedia, ListsEveryEffectTrackAndClipWithItsResult) {
  headless::Reset();
  TempDir dir;
  std::filesystem::path old = std::filesystem::current_path();
  // CheckMedia takes no folder argument, so the pack must be the current directory for its
  // relative names to resolve.
  std::filesystem::current_path(dir.path);
  // 22050 / 5 = 4410 frames at 22050 Hz, which is the 200 ms in the table.
  WriteFile(dir / "sounds/Button.wav", PcmWav(22050, 1, 22050 / 5));
  std::vector<uint8_t> adpcm, noData;
  std::vector<uint8_t> extra = {0xF9, 0x01};
  PutChunk(adpcm, "fmt ", FmtContents(0x11, 1, 22050, 4, &extra));
  PutChunk(adpcm, "data", std::vector<uint8_t>(256, 0));
  WriteFile(dir / "sounds/Bell.wav", Riff(adpcm));
  PutChunk(noData, "fmt ", FmtContents(1, 1, 8000, 16));
  WriteFile(dir / "sounds/Gulp.wav", Riff(noData));
  ASSERT_TRUE(MakeMp3(dir / "sounds/Background.mp3", 44100, 2, 44100 * 2));
  // WAV bytes under an MP3 name: the file opens but does not decode, unlike Pour.wav, which is
  // absent.
  WriteFile(dir / "sounds/Rules.mp3", PcmWav(44100, 1, 100));
  std::filesystem::create_directories(dir.path / "Graphic_resource/avis");
  ASSERT_TRUE(MakeAvi(dir / "Graphic_resource/avis/gameover.avi", AviSpec{}));
  AviSpec audioOnly;
  audioOnly.videoStreams = 0;
  audioOnly.audioStreams = 1;
  ASSERT_TRUE(MakeAvi(dir / "Graphic_resource/avis/congratulations.avi", audioOnly));

  std::vector<MediaCheck> checks = CheckMedia();
  std::filesystem::current_path(old);
  // 44 sounds, then 2 music tracks, then 2 clips, which is why the kinds are read at 0, 44 and 46
  // below.
  ASSERT_EQ(checks.size(), 44u + 2 + 2);

  struct Expect {
    const char* file;
    bool ok;
    const char* detail;
  };
  const Expect expected[] = {
      {"sounds\\Button.wav", true, "PCM 16-bit, 1 channel, 22050 Hz, 200 ms"},
      {"sounds\\Bell.wav", false, "tag 0x0011 format 4-bit, 1 channel, 22050 Hz: format is neither PCM nor IEEE float"},
      {"sounds\\Gulp.wav", false, "no \"data\" chunk"},
      {"sounds\\Pour.wav", false, "cannot be opened"},
      {"sounds//Background.mp3", true, "song length 2000 ms"},
      {"sounds//Rules.mp3", false, "not playable MPEG audio"},
      {"Graphic_resource/avis/gameover.avi", true, "10 frames, 32 x 24"},
      {"Graphic_resource/avis/congratulations.avi", false, "no video stream"},
  };
  for (const Expect& e : expected) {
    const MediaCheck* c = Find(checks, e.file);
    ASSERT_NE(c, nullptr) << e.file;
    EXPECT_EQ(c->ok, e.ok) << e.file;
    EXPECT_EQ(c->detail, e.detail) << e.file;
  }
  EXPECT_EQ(checks[0].kind, "sound");
  EXPECT_EQ(checks[44].kind, "music");
  EXPECT_EQ(checks[46].kind, "clip");
  std::FILE* sink = std::tmpfile();
  // The expected return counts failures: every sound but Button.wav (43), Rules.mp3 and the clip
  // without video, 45 together.
  EXPECT_EQ(PrintMediaChecks(checks, sink), 44 - 1 + 1 + 1);
  std::fclose(sink);
}

}  // namespace
