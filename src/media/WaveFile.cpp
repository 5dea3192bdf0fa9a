// RIFF walk of a WAV file: descend into the first chunk (the RIFF chunk),
// find "fmt " among its children and read the format, then go back to just
// after the form type and find "data". Chunks are padded to even sizes.
#include "media/WaveFile.h"

#include <cstring>

namespace {

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

struct Chunk {
  std::size_t start;  // offset of the chunk's contents
  uint32_t size;
};

// Finds the child chunk `id` in [from, end) of the file. A chunk header that
// does not fit ends the search; `pastEnd` is set when the found chunk's
// contents run past the end of the file.
bool FindChunk(const uint8_t* bytes, std::size_t fileSize, std::size_t from, std::size_t end, const char* id,
               Chunk* out, bool* pastEnd) {
  std::size_t at = from;
  while (at + 8 <= end) {
    uint32_t size = Le32(bytes + at + 4);
    if (std::memcmp(bytes + at, id, 4) == 0) {
      out->start = at + 8;
      out->size = size;
      *pastEnd = uint64_t(out->start) + size > fileSize;
      return true;
    }
    at += 8 + uint64_t(size) + (size & 1);
  }
  return false;
}

}  // namespace

WaveResult ReadWave(const uint8_t* bytes, std::size_t size, WaveData* out) {
  *out = WaveData{};
  if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0) return WaveResult::NotRiff;
  // The RIFF chunk's contents: the form type, then the child chunks. A RIFF
  // size larger than the file (a file cut short, or written by a streaming
  // recorder) is taken as running to the end of the file.
  uint64_t riffEnd = 8 + uint64_t(Le32(bytes + 4));
  const std::size_t childrenEnd = riffEnd < size ? std::size_t(riffEnd) : size;
  const std::size_t children = 12;

  Chunk fmt;
  bool pastEnd = false;
  if (!FindChunk(bytes, size, children, childrenEnd, "fmt ", &fmt, &pastEnd)) return WaveResult::NoFormat;
  if (pastEnd) return WaveResult::ChunkPastEnd;
  if (fmt.size < 16) return WaveResult::NoFormat;
  const uint8_t* f = bytes + fmt.start;
  plat::WaveFormat& wf = out->format;
  wf.formatTag = Le16(f);
  wf.channels = Le16(f + 2);
  wf.samplesPerSec = Le32(f + 4);
  wf.avgBytesPerSec = Le32(f + 8);
  wf.blockAlign = Le16(f + 12);
  wf.bitsPerSample = Le16(f + 14);
  // A format other than PCM carries a count of extra bytes and the bytes.
  // A "fmt " chunk of only the 16 fixed bytes has none (rather than taking
  // the next chunk's header for a count).
  if (wf.formatTag != plat::WaveFormatPcm && fmt.size >= 18) {
    uint16_t extra = Le16(f + 16);
    if (18u + extra > fmt.size) return WaveResult::FormatPastEnd;
    wf.extra.assign(f + 18, f + 18 + extra);
  }

  Chunk data;
  if (!FindChunk(bytes, size, children, childrenEnd, "data", &data, &pastEnd)) return WaveResult::NoData;
  if (pastEnd) return WaveResult::ChunkPastEnd;
  out->samples = bytes + data.start;
  out->sampleBytes = data.size;
  return WaveResult::Ok;
}

const char* WaveResultText(WaveResult result) {
  switch (result) {
    case WaveResult::Ok: return "ok";
    case WaveResult::NotRiff: return "not a RIFF file";
    case WaveResult::NoFormat: return "no \"fmt \" chunk";
    case WaveResult::FormatPastEnd: return "extra format bytes run past the \"fmt \" chunk";
    case WaveResult::NoData: return "no \"data\" chunk";
    case WaveResult::ChunkPastEnd: return "a chunk runs past the end of the file";
  }
  return "?";
}
