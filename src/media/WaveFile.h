// The WAV reader of the sound effects: a walk of the file's RIFF chunks for
// the "fmt " and "data" chunks, on the file's bytes in memory.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/Sound.h"

enum class WaveResult : uint8_t {
  Ok,
  NotRiff,         // the first chunk is not a RIFF chunk
  NoFormat,        // no "fmt " chunk, or one shorter than its 16 fixed bytes
  FormatPastEnd,   // the extra format bytes run past the "fmt " chunk
  NoData,          // no "data" chunk
  ChunkPastEnd,    // a chunk that runs past the end of the file
};

struct WaveData {
  plat::WaveFormat format;
  const uint8_t* samples = nullptr;  // inside the caller's bytes
  uint32_t sampleBytes = 0;          // the "data" chunk's size
};

// Reads the wave format and finds the sample data of a WAV file held whole in
// `bytes`. `out->samples` points into `bytes`.
WaveResult ReadWave(const uint8_t* bytes, std::size_t size, WaveData* out);
// A few words for a result, for tools and logs.
const char* WaveResultText(WaveResult result);
