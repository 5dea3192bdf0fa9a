// Sound synthesis for `make`: mono float buffers, oscillators, noise,
// filters and envelopes, deterministic (hash noise, no random source).
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace pack {

using Samples = std::vector<float>;

enum class Wave : uint8_t { Sine, Square, Saw, Triangle };

// One sample of a waveform at phase `ph` (in cycles).
float Osc(Wave w, double ph);
// Noise in [-1, 1] for sample n of stream `seed`.
float WhiteNoise(uint32_t n, uint32_t seed);

// A biquad band-pass (constant peak gain), low-pass or high-pass filter.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  static Biquad BandPass(double rate, double freq, double q);
  static Biquad LowPass(double rate, double freq, double q);
  static Biquad HighPass(double rate, double freq, double q);
  float Run(float x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return float(y);
  }
};

// Adds a tone to `out` from `start` seconds for `length` seconds, its pitch
// gliding exponentially from f0 to f1, with a linear attack and an
// exponential decay (`decay` seconds to fall by 1/e; 0 for none) and a short
// release at the end.
void AddTone(Samples& out, double rate, double start, double length, double f0, double f1, float amp, Wave w,
             double attack, double decay);
// Adds filtered noise (band-pass round `freq` with quality q; freq 0: white)
// with the same envelope shape.
void AddNoise(Samples& out, double rate, double start, double length, double freq, double q, float amp,
              double attack, double decay, uint32_t seed);

// Scales so that the loudest sample is `peak`.
void Normalise(Samples& s, float peak);

// 16-bit PCM WAV, mono or with `channels` interleaved channels.
std::vector<uint8_t> WavBytes(const Samples& s, int rate, int channels = 1);

}  // namespace pack
