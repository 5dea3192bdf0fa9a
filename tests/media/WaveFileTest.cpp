// The WAV chunk walk on fixture bytes.
#include <gtest/gtest.h>

#include "media/MediaFixtures.h"
#include "media/WaveFile.h"

using namespace fixtures;

namespace {

// Assembles WAV files in memory, runs ReadWave over them and checks the result code, the parsed
// format and the sample bytes. PutChunk appends chunks to a buffer and Riff wraps them, so a test
// can put chunks in odd orders, declare false sizes or add bytes after the end. Samples fills data
// chunks with bytes that step by 7, so a read from a wrong offset shows up as a mismatch.
std::vector<uint8_t> Samples(std::size_t n) {
  std::vector<uint8_t> s(n);
  for (std::size_t i = 0; i < n; ++i) s[i] = uint8_t(i * 7);
  return s;
}

TEST(WaveFile, PcmFormatAndDataAfterOtherChunks) {
  std::vector<uint8_t> chunks;
  PutChunk(chunks, "LIST", {'I', 'N', 'F', 'O', 'x'});  // odd size: a pad byte follows
  // Reached only if the walk skips the five bytes and the pad; without the pad, this header would
  // be read one byte early.
  PutChunk(chunks, "fmt ", FmtContents(1, 2, 22050, 16));
  PutChunk(chunks, "fact", {1, 2, 3, 4});
  PutChunk(chunks, "data", Samples(40));
  std::vector<uint8_t> file = Riff(chunks);
  WaveData w;
  ASSERT_EQ(ReadWave(file.data(), file.size(), &w), WaveResult::Ok);
  EXPECT_EQ(w.format.formatTag, 1);
  EXPECT_EQ(w.format.channels, 2);
  EXPECT_EQ(w.format.samplesPerSec, 22050u);
  // 22,050 frames of 4 bytes each.
  EXPECT_EQ(w.format.avgBytesPerSec, 88200u);
  EXPECT_EQ(w.format.blockAlign, 4);
  EXPECT_EQ(w.format.bitsPerSample, 16);
  EXPECT_TRUE(w.format.extra.empty());
  // This has to stop the test on a wrong size, because the next line reads 40 bytes through the
  // pointer.
  ASSERT_EQ(w.sampleBytes, 40u);
  EXPECT_EQ(std::vector<uint8_t>(w.samples, w.samples + 40), Samples(40));
}

TEST(WaveFile, PcmIgnoresBytesAfterTheSixteen) {
  // A PCM "fmt " chunk of 18 bytes (a zero count) is common; nothing of it is kept.
  std::vector<uint8_t> extra;
  std::vector<uint8_t> chunks;
  PutChunk(chunks, "fmt ", FmtContents(1, 1, 8000, 8, &extra));
  PutChunk(chunks, "data", Samples(3));
  std::vector<uint8_t> file = Riff(chunks);
  WaveData w;
  ASSERT_EQ(ReadWave(file.data(), file.size(), &w), WaveResult::Ok);
  EXPECT_TRUE(w.format.extra.empty());
  // The size is the declared 3, without the pad byte that evens out the chunk.
  EXPECT_EQ(w.sampleBytes, 3u);
}

TEST(WaveFile, NonPcmKeepsItsExtraFormatBytes) {
  // IMA ADPCM: two extra bytes (samples per block).
  std::vector<uint8_t> extra = {0xF9, 0x01};
  std::vector<uint8_t> chunks;
  PutChunk(chunks, "fmt ", FmtContents(0x11, 1, 22050, 4, &extra));
  PutChunk(chunks, "data", Samples(256));
  std::vector<uint8_t> file = Riff(chunks);
  WaveData w;
  ASSERT_EQ(ReadWave(file.data(), file.size(), &w), WaveResult::Ok);
  EXPECT_EQ(w.format.formatTag, 0x11);
  // Only the bytes after the count are kept, not the two-byte count itself.
  EXPECT_EQ(w.format.extra, extra);
  // The mixer takes neither PCM nor float only.
  EXPECT_NE(plat::SoundFormatProblem(w.format), nullptr);
}

TEST(WaveFile, FloatWithSixteenByteFormatHasNoExtraBytes) {
  // The count is not read from the next chunk's header.
  std::vector<uint8_t> chunks;
  // The format ends at 16 bytes, so a count read there would take the 'd' and 'a' of the next
  // chunk's name as 0x6164, or 24,932 extra bytes.
  PutChunk(chunks, "fmt ", FmtContents(3, 1, 44100, 32));
  PutChunk(chunks, "data", Samples(8));
  std::vector<uint8_t> file = Riff(chunks);
  WaveData w;
  ASSERT_EQ(ReadWave(file.data(), file.size(), &w), WaveResult::Ok);
  EXPECT_TRUE(w.format.extra.empty());
  EXPECT_EQ(w.sampleBytes, 8u);
}

TEST(WaveFile, BrokenFiles) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    WaveResult expected;
  };
  std::vector<uint8_t> fmtOnly, dataOnly, dataPastEnd, fmtPastEnd, shortFmt, extraPastFmt, riffTooLong;
  PutChunk(fmtOnly, "fmt ", FmtContents(1, 1, 8000, 16));
  PutChunk(dataOnly, "data", Samples(4));
  PutChunk(dataPastEnd, "fmt ", FmtContents(1, 1, 8000, 16));
  // The last argument is the size written in the header: 400 bytes declared, 4 present.
  PutChunk(dataPastEnd, "data", Samples(4), 400);
  PutChunk(fmtPastEnd, "fmt ", FmtContents(1, 1, 8000, 16), 100);
  // 14 bytes are fewer than the 16 a format needs. The data chunk that follows is sound, so
  // NoFormat can only come from the short one.
  PutChunk(shortFmt, "fmt ", std::vector<uint8_t>(14, 1));
  PutChunk(shortFmt, "data", Samples(4));
  // The chunk's own size is right here; it is the count inside that runs past the chunk, hence
  // FormatPastEnd and not ChunkPastEnd.
  std::vector<uint8_t> fmt = FmtContents(0x11, 1, 8000, 4);
  Put16(fmt, 10);  // ten extra bytes announced, none there
  PutChunk(extraPastFmt, "fmt ", fmt);
  PutChunk(extraPastFmt, "data", Samples(4));
  std::vector<Case> cases = {
      {"empty", {}, WaveResult::NotRiff},
      {"not RIFF", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, WaveResult::NotRiff},
      {"no fmt", Riff(dataOnly), WaveResult::NoFormat},
      {"no data", Riff(fmtOnly), WaveResult::NoData},
      {"data past end", Riff(dataPastEnd), WaveResult::ChunkPastEnd},
      {"fmt past end", Riff(fmtPastEnd), WaveResult::ChunkPastEnd},
      {"fmt short", Riff(shortFmt), WaveResult::NoFormat},
      {"extra past fmt", Riff(extraPastFmt), WaveResult::FormatPastEnd},
  };
  for (const Case& c : cases) {
    // A new WaveData for each case, so nothing parsed earlier can affect the next result.
    WaveData w;
    EXPECT_EQ(ReadWave(c.file.data(), c.file.size(), &w), c.expected) << c.what;
  }
}

TEST(WaveFile, RiffSizeLargerThanTheFileIsReadToTheEnd) {
  std::vector<uint8_t> file = PcmWav(8000, 1, 10);
  // Bytes 4 to 7 hold the RIFF size, low byte first, so this declares 0x7FFFFFFF bytes. Reading
  // must stop at the real end and still find all 10 samples of 2 bytes.
  file[4] = 0xFF, file[5] = 0xFF, file[6] = 0xFF, file[7] = 0x7F;
  WaveData w;
  ASSERT_EQ(ReadWave(file.data(), file.size(), &w), WaveResult::Ok);
  EXPECT_EQ(w.sampleBytes, 20u);
}

TEST(WaveFile, ChunksOutsideTheRiffChunkAreNotSearched) {
  // The "data" chunk comes after the RIFF chunk's declared end.
  std::vector<uint8_t> chunks;
  PutChunk(chunks, "fmt ", FmtContents(1, 1, 8000, 16));
  std::vector<uint8_t> file = Riff(chunks);
  // Appended after Riff has fixed the size, so the chunk is in the buffer but not inside the
  // declared RIFF chunk.
  PutChunk(file, "data", Samples(4));
  WaveData w;
  EXPECT_EQ(ReadWave(file.data(), file.size(), &w), WaveResult::NoData);
}

}  // namespace
