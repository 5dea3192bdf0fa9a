// Wave formats the mixer takes, and their conversion to its 44.1 kHz stereo
// 16-bit samples. Effects are converted once, when their buffer is made.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Sound.h"
#include "platform/common/AudioInternal.h"

namespace plat {
namespace {

// The tag that says how samples are stored: the sub-format's for the
// extensible tag (the first two bytes of its GUID, at extra bytes 6-7).
uint16_t SampleTag(const WaveFormat& f) {
  if (f.formatTag != WaveFormatExtensible) return f.formatTag;
  if (f.extra.size() < 22) return 0;
  return uint16_t(f.extra[6] | f.extra[7] << 8);
}

// One sample at `p` as a float in [-1, 1).
float ReadSample(const uint8_t* p, uint16_t tag, uint16_t bits) {
  if (tag == WaveFormatIeeeFloat) {
    if (bits == 32) {
      float v;
      std::memcpy(&v, p, 4);
      // Float files may hold samples beyond full scale; kept inside [-1, 1] so
      // that folding channels and interpolating never makes inf - inf (NaN).
      return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    }
    double v;
    std::memcpy(&v, p, 8);
    return std::isfinite(v) ? float(std::clamp(v, -1.0, 1.0)) : 0.0f;
  }
  switch (bits) {
    case 8:  // unsigned, centred on 128
      return float(int(p[0]) - 128) / 128.0f;
    case 16:
      return float(int16_t(p[0] | p[1] << 8)) / 32768.0f;
    case 24: {
      int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
      return float(v) / 8388608.0f;
    }
    default: {
      int32_t v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
      return float(double(v) / 2147483648.0);
    }
  }
}

int16_t ToSample16(float v) {
  float s = std::round(v * 32768.0f);
  return int16_t(std::clamp(s, -32768.0f, 32767.0f));
}

}  // namespace

const char* SoundFormatProblem(const WaveFormat& f) {
  if (f.formatTag == WaveFormatExtensible && f.extra.size() < 22) return "extensible format without its sub-format";
  uint16_t tag = SampleTag(f);
  if (tag == WaveFormatPcm) {
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16 && f.bitsPerSample != 24 && f.bitsPerSample != 32)
      return "PCM of a sample size other than 8, 16, 24 or 32 bits";
  } else if (tag == WaveFormatIeeeFloat) {
    if (f.bitsPerSample != 32 && f.bitsPerSample != 64) return "IEEE float of a sample size other than 32 or 64 bits";
  } else {
    return "format is neither PCM nor IEEE float";
  }
  if (f.channels < 1 || f.channels > 8) return "channel count outside 1 to 8";
  if (f.samplesPerSec < 1000 || f.samplesPerSec > 384000) return "sample rate outside 1,000 to 384,000 Hz";
  if (f.blockAlign != f.channels * (f.bitsPerSample / 8)) return "block align does not match channels and sample size";
  return nullptr;
}

uint32_t SoundLengthMs(const WaveFormat& f, std::size_t bytes) {
  if (f.blockAlign == 0 || f.samplesPerSec == 0) return 0;
  uint64_t frames = bytes / f.blockAlign;
  return uint32_t(frames * 1000 / f.samplesPerSec);
}

namespace detail {

bool ConvertToMix(const WaveFormat& f, const uint8_t* data, std::size_t bytes, std::vector<int16_t>& out) {
  out.clear();
  if (SoundFormatProblem(f)) return false;
  const uint16_t tag = SampleTag(f);
  const std::size_t frames = bytes / f.blockAlign;
  const std::size_t width = f.bitsPerSample / 8;

  // Stereo floats at the file's rate: mono to both sides; more than two
  // channels folded, even-numbered ones to the left, odd-numbered to the right.
  std::vector<float> stereo(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const uint8_t* frame = data + i * f.blockAlign;
    float left = 0, right = 0;
    if (f.channels == 1) {
      left = right = ReadSample(frame, tag, f.bitsPerSample);
    } else {
      int nl = 0, nr = 0;
      for (int c = 0; c < f.channels; ++c) {
        float v = ReadSample(frame + c * width, tag, f.bitsPerSample);
        if (c % 2 == 0) left += v, ++nl;
        else right += v, ++nr;
      }
      left /= float(nl);
      right /= float(nr);
    }
    stereo[i * 2] = left;
    stereo[i * 2 + 1] = right;
  }

  if (f.samplesPerSec == uint32_t(MixRate)) {
    out.resize(frames * 2);
    for (std::size_t i = 0; i < frames * 2; ++i) out[i] = ToSample16(stereo[i]);
    return true;
  }
  // Output frame j sits at input position j * rate / MixRate.
  const std::size_t outFrames = std::size_t((uint64_t(frames) * MixRate + f.samplesPerSec - 1) / f.samplesPerSec);
  out.resize(outFrames * 2);
  for (std::size_t j = 0; j < outFrames; ++j) {
    double at = double(j) * f.samplesPerSec / MixRate;
    std::size_t i = std::min(std::size_t(at), frames - 1);
    std::size_t k = std::min(i + 1, frames - 1);
    float t = float(at - double(i));
    for (int c = 0; c < 2; ++c)
      out[j * 2 + c] = ToSample16(stereo[i * 2 + c] + (stereo[k * 2 + c] - stereo[i * 2 + c]) * t);
  }
  return true;
}

}  // namespace detail
}  // namespace plat
