// The 44 sound effects, synthesised to suit their names: 16-bit PCM WAV,
// mono, 22,050 Hz.
#include <algorithm>
#include <functional>

#include "MakeDraw.h"
#include "MakeParts.h"
#include "MakeSynth.h"
#include "Pack.h"

namespace pack {

// ---------------------------------------------------------------- synthesis

float Osc(Wave w, double ph) {
  // Keeping only the fractional part lets callers let the phase grow without limit: 3.25 cycles
  // reads the same point of the wave as 0.25.
  ph -= std::floor(ph);
  switch (w) {
    case Wave::Sine: return float(std::sin(2 * M_PI * ph));
    case Wave::Square: return ph < 0.5 ? 0.7f : -0.7f;
    case Wave::Saw: return float(2 * ph - 1) * 0.8f;
    // Rises from -1 at phase 0 to 1 at 0.5 and falls back. At phase 0 it is at its lowest point,
    // not at zero, so a triangle tone needs an attack to start without a click.
    case Wave::Triangle: return float(ph < 0.5 ? 4 * ph - 1 : 3 - 4 * ph);
  }
  // Reached only by a value outside the cases above, which gives silence.
  return 0;
}

// A hash rather than a running generator: the result depends only on n and seed, so samples can be
// computed in any order and each build of the pack gets the same noise.
float WhiteNoise(uint32_t n, uint32_t seed) {
  uint32_t h = n * 2654435761u ^ (seed + 0x9E3779B9u) * 40503u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  h *= 3266489917u;
  h ^= h >> 16;
  // The low 16 bits, 0 to 65535, map onto -1 to 1, both ends included.
  return float(h & 0xFFFF) / 32767.5f - 1;
}

namespace {
Biquad Make(double b0, double b1, double b2, double a0, double a1, double a2) {
  Biquad q;
  // Dividing through by a0 makes the leading feedback coefficient 1, which is why only five
  // numbers are kept.
  q.b0 = b0 / a0, q.b1 = b1 / a0, q.b2 = b2 / a0, q.a1 = a1 / a0, q.a2 = a2 / a0;
  return q;
}
}  // namespace

// The gain is 1 at freq and falls to 0 at both 0 Hz and half the sample rate. A higher q narrows
// the band: about freq / q wide, so 1800 Hz with q 2 passes roughly 900 Hz.
Biquad Biquad::BandPass(double rate, double freq, double q) {
  const double w = 2 * M_PI * freq / rate, alpha = std::sin(w) / (2 * q);
  return Make(alpha, 0, -alpha, 1 + alpha, -2 * std::cos(w), 1 - alpha);
}
// The feed-forward and feedback coefficients both sum to 2 - 2c, so very low frequencies pass at
// gain 1, while half the sample rate is cancelled.
Biquad Biquad::LowPass(double rate, double freq, double q) {
  const double w = 2 * M_PI * freq / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
  return Make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}
// The mirror of LowPass: the negative middle term cancels 0 Hz, and the gain reaches 1 at half the
// sample rate.
Biquad Biquad::HighPass(double rate, double freq, double q) {
  const double w = 2 * M_PI * freq / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
  return Make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

namespace {

// Gain at t seconds into a sound, the product of a linear attack, an exponential decay and a short
// release. An attack of 0 starts at full level.
double Envelope(double t, double length, double attack, double decay) {
  double e = attack > 0 && t < attack ? t / attack : 1;
  // The exponent stays 0 until the attack ends, so the decay starts from full level. The decay is
  // a time constant: after that many seconds 37% is left. A decay of 0 holds the level.
  if (decay > 0) e *= std::exp(-(t - std::min(t, attack)) / decay);
  // The release is 10 ms, or a quarter of sounds under 40 ms: 18 ms of noise gets 4.5 ms.
  const double release = std::min(0.01, length / 4);
  // An exponential never reaches zero, so without this fade a sound would end in a step, heard as
  // a click.
  if (t > length - release) e *= std::max(0.0, (length - t) / release);
  return e;
}

void Grow(Samples& out, std::size_t n) {
  // Only ever lengthens, and with silence, so layers can be added in any order and a short one
  // never cuts off a longer one.
  if (out.size() < n) out.resize(n, 0.0f);
}

}  // namespace

// Adds to what the buffer already holds, so calls layer. The start must not be negative, and f0
// and f1 must both be above zero because the sweep works on their ratio.
void AddTone(Samples& out, double rate, double start, double length, double f0, double f1, float amp, Wave w,
             double attack, double decay) {
  const std::size_t s0 = std::size_t(start * rate), n = std::size_t(length * rate);
  Grow(out, s0 + n);
  double ph = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = i / rate;
    // The sweep is geometric, covering equal musical intervals in equal times: from 300 to 900 Hz
    // the halfway pitch is about 520, not 600.
    const double f = f0 * std::pow(f1 / f0, t / length);
    out[s0 + i] += amp * float(Envelope(t, length, attack, decay)) * Osc(w, ph);
    // The phase is summed step by step because the frequency changes; multiplying the current
    // frequency by t would give the wrong pitch during a sweep.
    ph += f / rate;
  }
}

// A freq of 0 means plain white noise, and q is then ignored.
void AddNoise(Samples& out, double rate, double start, double length, double freq, double q, float amp,
              double attack, double decay, uint32_t seed) {
  const std::size_t s0 = std::size_t(start * rate), n = std::size_t(length * rate);
  Grow(out, s0 + n);
  Biquad f = freq > 0 ? Biquad::BandPass(rate, freq, q) : Biquad();
  for (std::size_t i = 0; i < n; ++i) {
    const double t = i / rate;
    // The index counts from the start of this sound, not of the buffer, so equal seeds give equal
    // noise wherever it is placed. Repeated hits therefore pass a different seed each time.
    float x = WhiteNoise(uint32_t(i), seed);
    if (freq > 0) x = f.Run(x);
    out[s0 + i] += amp * float(Envelope(t, length, attack, decay)) * x;
  }
}

// Sets the loudest sample to peak, raising quiet effects as well as lowering loud ones. The
// amplitudes in the table below therefore only balance the layers within one effect.
void Normalise(Samples& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::abs(v));
  // An empty or silent buffer is left alone, which also avoids dividing by zero.
  if (m <= 0) return;
  for (float& v : s) v *= peak / m;
}

// Samples for more than one channel must already be interleaved, since they are written in the
// order given.
std::vector<uint8_t> WavBytes(const Samples& s, int rate, int channels) {
  std::vector<uint8_t> b;
  auto put16 = [&](uint32_t v) {
    // Low byte first, as WAV requires, whatever the byte order of the machine.
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  const uint32_t data = uint32_t(s.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The size counts everything after this field: 36 header bytes plus the samples. One second of
  // mono at 22,050 Hz has 44,100 bytes of data, so this holds 44,136.
  put32(36 + data);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  put16(1);  // PCM
  put16(uint32_t(channels));
  put32(uint32_t(rate));
  // Bytes per second, then below it bytes per frame; both assume two bytes per sample.
  put32(uint32_t(rate * channels * 2));
  put16(uint32_t(channels * 2));
  put16(16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(data);
  for (float v : s) {
    // Clamping comes before the conversion, as a value beyond full scale would wrap round to the
    // opposite sign. Scaling by 32767 keeps both directions equal, so -1 gives -32767.
    const int q = int(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
    put16(uint32_t(uint16_t(int16_t(q))));
  }
  return b;
}

// ---------------------------------------------------------------- the effects

namespace {

// A double, so that dividing a sample index by it gives fractional seconds.
constexpr double R = 22050;

// A vowel: a buzzing source through two formants, pitch p0 to p1.
void Vowel(Samples& s, double start, double length, double p0, double p1, double f1, double f2, float amp,
           double attack, double decay) {
  // The source gets a buffer of its own, because the filters must shape this voice only and not
  // the layers already in s.
  Samples src;
  AddTone(src, R, 0, length, p0, p1, 1, Wave::Saw, attack, decay);
  // Unfiltered noise at 8% adds breath to the buzz.
  AddNoise(src, R, 0, length, 0, 1, 0.08f, attack, decay, 5);
  Biquad a = Biquad::BandPass(R, f1, 5), b = Biquad::BandPass(R, f2, 7);
  const std::size_t s0 = std::size_t(start * R);
  Grow(s, s0 + src.size());
  // The filters run side by side on the same input, not one after the other, with the second
  // formant at 60%. They stay fixed while the pitch slides, so the vowel keeps its character.
  for (std::size_t i = 0; i < src.size(); ++i) s[s0 + i] += amp * (a.Run(src[i]) + 0.6f * b.Run(src[i]));
}

// A struck glass or bell: inharmonic partials with their own decays.
void Strike(Samples& s, double start, double f, const std::vector<double>& ratios, double decay, float amp) {
  // Partial i has 1/(i + 1) of the amplitude and decays faster: the third has a third of the level
  // and half the decay time. Each lasts five decay times, by when the first is below 1%.
  for (std::size_t i = 0; i < ratios.size(); ++i)
    AddTone(s, R, start, decay * 5, f * ratios[i], f * ratios[i], amp / float(i + 1), Wave::Sine, 0.001,
            decay / (1 + 0.5 * i));
}

void Arpeggio(Samples& s, double start, const std::vector<double>& notes, double step, Wave w, float amp) {
  // A note lasts three steps but the next starts after one, so up to three ring together.
  for (std::size_t i = 0; i < notes.size(); ++i)
    AddTone(s, R, start + i * step, step * 3, notes[i], notes[i], amp, w, 0.005, step * 1.2);
}

void Whoosh(Samples& s, double length, double f0, double f1, uint32_t seed) {
  const std::size_t n = std::size_t(length * R);
  Grow(s, n);
  // One filter, retuned every 64 samples as the sweep goes.
  Biquad f = Biquad::BandPass(R, f0, 2);
  for (std::size_t i = 0; i < n; ++i) {
    // A fraction of the whole length, not seconds as in the other loops.
    const double t = double(i) / n;
    if (i % 64 == 0) {
      Biquad g = Biquad::BandPass(R, f0 * std::pow(f1 / f0, t), 2.5);
      // Only the coefficients are copied. Assigning the whole filter would also replace its
      // running state and put a click at every retuning.
      f.b0 = g.b0, f.b1 = g.b1, f.b2 = g.b2, f.a1 = g.a1, f.a2 = g.a2;
    }
    // Squared below, this swells smoothly from nothing to full at the middle and back, so no
    // separate attack or release is needed.
    const double env = std::sin(M_PI * t);
    s[i] += float(env * env) * f.Run(WhiteNoise(uint32_t(i), seed)) * 1.5f;
  }
}

// Liquid: bubbles of falling pitch at hashed times.
void Gurgle(Samples& s, double start, double length, double rate, double f, uint32_t seed, float amp) {
  // Rounded down; a length of 1.6 at a rate of 25 gives 40 bubbles, each placed from its own slot
  // of the length.
  const int count = int(length * rate);
  for (int i = 0; i < count; ++i) {
    const double t = start + length * (i + 0.6 * Noise(i, 1, seed)) / count;
    const double pitch = f * (0.7 + 0.6 * Noise(i, 2, seed));
    // The tone sweeps up to 1.8 times its starting pitch, so a bubble starting at 400 Hz ends at
    // 720.
    AddTone(s, R, t, 0.06, pitch, pitch * 1.8, amp * float(0.5 + 0.5 * Noise(i, 3, seed)), Wave::Sine, 0.004, 0.02);
  }
}

using Maker = std::function<void(Samples&)>;

struct Effect {
  // The file name without folder or extension. It must match the sound list in make_list.cpp,
  // capitals included.
  const char* name;
  Maker make;
};

// Each maker receives an empty buffer and sizes it through the helpers. Files are found by name,
// so the order here does not affect the output.
const Effect Effects[] = {
    {"teletype",
     [](Samples& s) {
       for (int i = 0; i < 40; ++i) {
         const double t = i * 0.038 + 0.01 * Noise(i, 0, 1);
         // Seeding with the stroke number makes each key strike sound slightly different.
         AddNoise(s, R, t, 0.018, 3200, 2, 0.9f, 0.0005, 0.004, uint32_t(i));
         AddTone(s, R, t, 0.02, 900, 700, 0.25f, Wave::Square, 0.0005, 0.005);
       }
     }},
    {"InCorrect",
     [](Samples& s) {
       AddTone(s, R, 0, 0.28, 233, 220, 0.6f, Wave::Square, 0.005, 0);
       AddTone(s, R, 0.3, 0.45, 208, 185, 0.6f, Wave::Square, 0.005, 0.3);
     }},
    {"Button",
     [](Samples& s) {
       AddTone(s, R, 0, 0.07, 1400, 900, 0.8f, Wave::Sine, 0.001, 0.015);
       AddNoise(s, R, 0, 0.01, 4000, 1, 0.5f, 0.0005, 0.003, 3);
     }},
    {"AnimationSpin",
     [](Samples& s) {
       Whoosh(s, 0.7, 300, 2500, 4);
       // Ten pips climb from 600 to 1410 Hz and end at 0.59 s, inside the 0.7 s whoosh.
       for (int i = 0; i < 10; ++i) AddTone(s, R, i * 0.06, 0.05, 600 + i * 90, 600 + i * 90, 0.15f, Wave::Triangle, 0.002, 0.02);
     }},
    {"Timer", [](Samples& s) { AddNoise(s, R, 0, 0.05, 2500, 6, 1, 0.0005, 0.01, 6); }},
    {"TimerUp",
     [](Samples& s) {
       AddTone(s, R, 0, 0.8, 180, 175, 0.5f, Wave::Square, 0.005, 0.6);
       AddTone(s, R, 0, 0.8, 271, 265, 0.3f, Wave::Saw, 0.005, 0.6);
     }},
    {"AddPoints", [](Samples& s) { Arpeggio(s, 0, {523, 659, 784, 1047, 1319}, 0.05, Wave::Triangle, 0.5f); }},
    {"Correct",
     [](Samples& s) {
       Arpeggio(s, 0, {523.25, 659.25, 783.99, 1046.5}, 0.09, Wave::Triangle, 0.5f);
       // Starts at 0.27 s, together with the fourth note of the arpeggio and at the same pitch.
       Strike(s, 0.27, 1046.5, {1, 2.0, 3.0}, 0.25, 0.4f);
     }},
    {"SmallPoints", [](Samples& s) { Arpeggio(s, 0, {880, 1175}, 0.07, Wave::Sine, 0.6f); }},
    {"BigPoints",
     [](Samples& s) {
       Arpeggio(s, 0, {392, 523, 659, 784, 1047, 784, 1047, 1319}, 0.07, Wave::Square, 0.25f);
     }},
    {"CashWinplan",
     [](Samples& s) {
       AddNoise(s, R, 0, 0.12, 1800, 1.5, 0.7f, 0.001, 0.05, 11);
       AddNoise(s, R, 0.05, 0.2, 5000, 3, 0.4f, 0.001, 0.08, 12);
       Strike(s, 0.14, 2093, {1, 2.76, 5.4}, 0.3, 0.6f);
       Strike(s, 0.24, 2637, {1, 2.76, 5.4}, 0.35, 0.5f);
     }},
    {"DoubleOrQuits",
     [](Samples& s) {
       AddTone(s, R, 0, 0.3, 196, 196, 0.5f, Wave::Saw, 0.01, 0.4);
       AddTone(s, R, 0.3, 0.6, 294, 294, 0.5f, Wave::Saw, 0.01, 0.5);
     }},
    {"ExtraReveal",
     [](Samples& s) {
       for (int i = 0; i < 16; ++i) AddTone(s, R, i * 0.03, 0.3, 1200 + 140 * i, 1200 + 140 * i, 0.12f, Wave::Sine, 0.002, 0.1);
     }},
    {"TrueOrFalse",
     [](Samples& s) {
       AddTone(s, R, 0, 0.16, 660, 660, 0.5f, Wave::Triangle, 0.003, 0.1);
       AddTone(s, R, 0.18, 0.22, 495, 495, 0.5f, Wave::Triangle, 0.003, 0.12);
     }},
    {"LosePoints", [](Samples& s) { Arpeggio(s, 0, {784, 659, 523, 392}, 0.08, Wave::Square, 0.3f); }},
    {"Bell",
     [](Samples& s) {
       // Each strike rings for 2.25 s, so the three overlap.
       for (int r = 0; r < 3; ++r) Strike(s, r * 0.35, 1318, {1, 2.4, 3.9, 5.4, 6.8}, 0.45, 0.5f);
     }},
    {"YourOut",
     [](Samples& s) {
       Vowel(s, 0, 0.35, 196, 185, 600, 1000, 0.8f, 0.02, 0);
       Vowel(s, 0.38, 0.35, 175, 165, 600, 1000, 0.8f, 0.02, 0);
       // The last syllable is longer and dies away; the decay of 0 holds the first two level.
       Vowel(s, 0.76, 0.9, 156, 140, 600, 1000, 0.8f, 0.02, 0.5);
     }},
    {"Whistle",
     [](Samples& s) {
       const std::size_t n = std::size_t(0.7 * R);
       Grow(s, n);
       double ph = 0;
       for (std::size_t i = 0; i < n; ++i) {
         // The pitch jumps between 2680 and 3120 Hz, 28 times a second each way. The running phase
         // keeps the wave continuous across the jumps.
         const double t = i / R, f = 2900 + 220 * (std::sin(2 * M_PI * 28 * t) > 0 ? 1 : -1);
         ph += f / R;
         const double env = std::min(1.0, t / 0.02) * std::min(1.0, (0.7 - t) / 0.05);
         s[i] += float(env) * (0.7f * Osc(Wave::Sine, ph) + 0.1f * WhiteNoise(uint32_t(i), 18));
       }
     }},
    {"LeftUn", [](Samples& s) { Whoosh(s, 0.35, 2500, 400, 19); }},
    {"RightUn", [](Samples& s) { Whoosh(s, 0.35, 400, 2500, 20); }},
    {"Bloop", [](Samples& s) { AddTone(s, R, 0, 0.15, 300, 900, 0.8f, Wave::Sine, 0.003, 0.06); }},
    {"GridStop",
     [](Samples& s) {
       AddTone(s, R, 0, 0.2, 110, 60, 0.9f, Wave::Sine, 0.001, 0.05);
       AddNoise(s, R, 0, 0.04, 1200, 1, 0.5f, 0.0005, 0.01, 22);
     }},
    {"QuestionPop",
     [](Samples& s) {
       AddTone(s, R, 0, 0.12, 500, 1300, 0.8f, Wave::Sine, 0.002, 0.04);
       AddNoise(s, R, 0, 0.015, 3000, 1, 0.3f, 0.0005, 0.004, 23);
     }},
    {"glass", [](Samples& s) { Strike(s, 0, 3150, {1, 1.49, 2.04, 2.61}, 0.12, 0.7f); }},
    {"GlassDown",
     [](Samples& s) {
       AddTone(s, R, 0, 0.18, 140, 90, 0.9f, Wave::Sine, 0.001, 0.04);
       AddNoise(s, R, 0, 0.05, 700, 1.5, 0.5f, 0.0005, 0.015, 25);
       Strike(s, 0.005, 2650, {1, 1.53, 2.2}, 0.06, 0.3f);
     }},
    {"burp", [](Samples& s) { Vowel(s, 0, 0.7, 92, 68, 420, 900, 1, 0.03, 0.45); }},
    {"ah", [](Samples& s) { Vowel(s, 0, 0.9, 150, 120, 780, 1200, 1, 0.06, 0.55); }},
    {"smacky",
     [](Samples& s) {
       for (int i = 0; i < 3; ++i) {
         AddNoise(s, R, i * 0.14, 0.04, 1800, 2, 0.9f, 0.001, 0.01, uint32_t(28 + i));
         AddTone(s, R, i * 0.14, 0.03, 500, 250, 0.4f, Wave::Sine, 0.001, 0.01);
       }
       Vowel(s, 0.45, 0.4, 160, 140, 700, 1100, 0.5f, 0.03, 0.2);
     }},
    {"Gulp",
     [](Samples& s) {
       for (int i = 0; i < 3; ++i) {
         const double t = i * 0.3;
         AddTone(s, R, t, 0.16, 320, 110, 0.9f, Wave::Sine, 0.005, 0.06);
         AddNoise(s, R, t, 0.08, 500, 2, 0.3f, 0.003, 0.03, uint32_t(29 + i));
       }
     }},
    {"hohohoho",
     [](Samples& s) {
       for (int i = 0; i < 4; ++i) {
         AddNoise(s, R, i * 0.24, 0.05, 1500, 1, 0.4f, 0.005, 0.02, uint32_t(30 + i));
         // Each syllable is 4 Hz lower than the one before and ends 20 ms before the next puff of
         // breath.
         Vowel(s, i * 0.24 + 0.02, 0.2, 125 - i * 4, 115 - i * 4, 450, 800, 1, 0.01, 0.12);
       }
     }},
    {"shhhh", [](Samples& s) { AddNoise(s, R, 0, 1.1, 4500, 1.2, 1, 0.1, 0, 31); }},
    // The ambience of the rules screen, heard from the gents.
    {"Toilet1",
     [](Samples& s) {  // the flush
       AddNoise(s, R, 0, 2.6, 600, 0.7, 1, 0.15, 1.0, 32);
       Gurgle(s, 0.8, 1.6, 25, 250, 32, 0.25f);
     }},
    {"Toilet2",
     [](Samples& s) {  // the hand dryer
       AddNoise(s, R, 0, 2.2, 1400, 0.5, 0.8f, 0.15, 0, 33);
       AddTone(s, R, 0, 2.2, 120, 120, 0.2f, Wave::Saw, 0.15, 0);
     }},
    {"Toilet3",
     [](Samples& s) {  // the door creaks and bangs
       const std::size_t n = std::size_t(1.0 * R);
       Grow(s, n);
       Biquad f = Biquad::BandPass(R, 900, 12);
       for (std::size_t i = 0; i < n; ++i) {
         // The phase t * rate is 28t + 20t², so the clicks speed up from 28 to 68 a second, 48 in
         // all.
         const double t = i / R, rate = 28 + 20 * t;
         const double pulse = std::fmod(t * rate, 1.0) < 0.15 ? 1 : 0;
         // The filter runs on every sample, even while the gate is shut, so its ringing carries on
         // between clicks.
         s[i] += float(pulse * std::sin(M_PI * t)) * f.Run(WhiteNoise(uint32_t(i), 34)) * 2;
       }
       AddTone(s, R, 1.0, 0.3, 90, 50, 1, Wave::Sine, 0.001, 0.07);
       AddNoise(s, R, 1.0, 0.08, 600, 1, 0.6f, 0.0005, 0.02, 35);
     }},
    {"Toilet4",
     [](Samples& s) {  // the tap
       AddNoise(s, R, 0, 1.8, 2200, 0.9, 0.7f, 0.05, 0, 36);
       Gurgle(s, 0, 1.8, 30, 900, 36, 0.15f);
     }},
    {"Toilet5",
     [](Samples& s) {  // drips
       for (int i = 0; i < 6; ++i) {
         const double t = i * 0.32 + 0.08 * Noise(i, 0, 37);
         AddTone(s, R, t, 0.12, 900, 1900, 0.7f, Wave::Sine, 0.002, 0.03);
       }
     }},
    {"Toilet6",
     [](Samples& s) {  // the cistern filling
       const std::size_t n = std::size_t(2.4 * R);
       Grow(s, n);
       Biquad f = Biquad::BandPass(R, 500, 4);
       for (std::size_t i = 0; i < n; ++i) {
         const double t = i / R;
         if (i % 64 == 0) {
           // Rises in a straight line from 500 to 1700 Hz over 2.4 s, unlike the geometric sweep
           // in Whoosh.
           Biquad g = Biquad::BandPass(R, 500 + 500 * t, 4);
           f.b0 = g.b0, f.b1 = g.b1, f.b2 = g.b2, f.a1 = g.a1, f.a2 = g.a2;
         }
         const double env = std::min(1.0, t / 0.1) * std::min(1.0, (2.4 - t) / 0.3);
         s[i] += float(env) * f.Run(WhiteNoise(uint32_t(i), 38)) * 2;
       }
     }},
    {"Toilet7",
     [](Samples& s) {  // the bolt and the door
       AddNoise(s, R, 0, 0.05, 2500, 3, 0.8f, 0.0005, 0.01, 39);
       AddTone(s, R, 0.02, 0.06, 1500, 1100, 0.4f, Wave::Square, 0.0005, 0.01);
       AddNoise(s, R, 0.4, 0.05, 2800, 3, 0.8f, 0.0005, 0.01, 40);
       AddTone(s, R, 0.9, 0.35, 80, 45, 1, Wave::Sine, 0.001, 0.08);
       AddNoise(s, R, 0.9, 0.1, 500, 1, 0.5f, 0.0005, 0.03, 41);
     }},
    {"Toilet8",
     [](Samples& s) {  // washing hands
       // Splashes last 0.22 s and start every 0.18 s, so they overlap into a continuous wash.
       for (int i = 0; i < 8; ++i)
         AddNoise(s, R, i * 0.18, 0.22, 1800 + 400 * Noise(i, 1, 42), 1, 0.6f, 0.03, 0.1, uint32_t(42 + i));
       Gurgle(s, 0, 1.5, 20, 700, 42, 0.2f);
     }},
    {"GameOver",
     [](Samples& s) {
       const double notes[4] = {233, 220, 208, 196};
       for (int i = 0; i < 4; ++i) {
         const double len = i == 3 ? 1.1 : 0.38;
         // Three held notes leave 40 ms gaps; the fourth sags by 6%, from 196 to about 184 Hz, as
         // it fades.
         Vowel(s, i * 0.42, len, notes[i], i == 3 ? notes[i] * 0.94 : notes[i], 550, 900, 0.9f, 0.02, i == 3 ? 0.7 : 0);
       }
     }},
    {"Pour",
     [](Samples& s) {  // a pint pulled from the tap
       AddNoise(s, R, 0, 2.4, 1100, 0.8, 0.6f, 0.1, 0, 50);
       Gurgle(s, 0.1, 2.2, 40, 400, 50, 0.35f);
     }},
    {"Up", [](Samples& s) { Whoosh(s, 0.8, 300, 3000, 51); }},
    {"Down", [](Samples& s) { Whoosh(s, 0.8, 3000, 300, 52); }},
    {"TryAgain",
     [](Samples& s) {
       AddTone(s, R, 0, 0.18, 700, 420, 0.6f, Wave::Triangle, 0.003, 0.1);
       // Takes over at the moment and pitch where the first tone ends.
       AddTone(s, R, 0.18, 0.28, 420, 700, 0.6f, Wave::Triangle, 0.003, 0.15);
     }},
};
// Checks the number only; a misspelt name would still compile.
static_assert(sizeof Effects / sizeof Effects[0] == 44);

}  // namespace

bool MakeEffects(const std::string& dir) {
  bool ok = true;
  for (const Effect& e : Effects) {
    Samples s;
    e.make(s);
    Normalise(s, 0.8f);
    // The write stands before `&& ok` so that one failure does not stop the remaining files from
    // being written; the other way round, they would be skipped.
    ok = WriteBytes(dir + "/sounds/" + e.name + ".wav", WavBytes(s, int(R))) && ok;
  }
  return ok;
}

}  // namespace pack
