// The two music tracks: short pub-piano loops, composed here, encoded to MP3
// with LAME.
//
// The menu loops the background track from 86 ms for 80,001 ms and the rules
// screen the rules track from 69 ms for 30,000 ms. Each track is rendered as
// one cycle of exactly its loop's length, every note's tail wrapped round to
// the cycle's start, and the file is that cycle from its loop start on, with
// a second of it again past the loop's end: the jump back is seamless and
// the song outlasts the loop.
#include <lame/lame.h>

#include <algorithm>
#include <cmath>

#include "MakeDraw.h"
#include "MakeParts.h"
#include "MakeSynth.h"

namespace pack {

namespace {

constexpr int Rate = 44100;

struct Cycle {
  Samples s;
  double beat;  // samples per beat
};

// Adds a note at `at` samples into the cycle, wrapping at its end.
void Note(Cycle& c, double at, double freq, double length, float amp, int voice) {
  const std::size_t n = c.s.size();
  const std::size_t count = std::size_t(length * Rate);
  const std::size_t start = std::size_t(std::llround(at)) % n;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = double(i) / Rate;
    double v = 0;
    switch (voice) {
      case 0: {  // piano: a few decaying harmonics, a soft hammer
        const double e = std::min(1.0, t / 0.004) * std::exp(-t / 0.55);
        v = e * (std::sin(2 * M_PI * freq * t) + 0.45 * std::sin(4 * M_PI * freq * t) * std::exp(-t / 0.25) +
                 0.2 * std::sin(6 * M_PI * freq * t) * std::exp(-t / 0.12));
        break;
      }
      case 1: {  // bass: a round plucked tone
        const double e = std::min(1.0, t / 0.006) * std::exp(-t / 0.35);
        v = e * (Osc(Wave::Triangle, freq * t) * 0.8 + 0.3 * std::sin(2 * M_PI * freq * t));
        break;
      }
      case 2: {  // melody: a mellow flute-like tone with slow vibrato
        const double e = std::min(1.0, t / 0.03) * std::min(1.0, std::max(0.0, (length - t) / 0.08));
        const double vib = 1 + 0.004 * std::sin(2 * M_PI * 5.5 * t) * std::min(1.0, t / 0.3);
        v = e * (std::sin(2 * M_PI * freq * vib * t) + 0.15 * std::sin(4 * M_PI * freq * vib * t));
        break;
      }
    }
    float& out = c.s[(start + i) % n];
    out += amp * float(v);
  }
}

void Drum(Cycle& c, double at, int kind, float amp) {
  const std::size_t n = c.s.size();
  const std::size_t start = std::size_t(std::llround(at)) % n;
  const double length = kind == 0 ? 0.25 : kind == 1 ? 0.18 : 0.05;
  const std::size_t count = std::size_t(length * Rate);
  Biquad hp = Biquad::HighPass(Rate, 7000, 0.8), bp = Biquad::BandPass(Rate, 1800, 0.9);
  double ph = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = double(i) / Rate;
    double v = 0;
    if (kind == 0) {  // kick
      ph += (45 + 70 * std::exp(-t / 0.03)) / Rate;
      v = std::sin(2 * M_PI * ph) * std::exp(-t / 0.09);
    } else if (kind == 1) {  // brushed snare
      v = bp.Run(WhiteNoise(uint32_t(i), uint32_t(start))) * std::exp(-t / 0.05) * 1.4;
    } else {  // hat
      v = hp.Run(WhiteNoise(uint32_t(i), uint32_t(start) + 7)) * std::exp(-t / 0.012);
    }
    c.s[(start + i) % n] += amp * float(v);
  }
}

double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A chord by its root (MIDI) and whether it is minor.
struct Chord {
  int root;
  bool minor;
};

// One bar: oom-pah piano (bass on the beats, the chord off them), brushes,
// and a melody of chord tones and passing notes chosen by hash.
// `motif` picks the tune: bars with the same motif play the same notes.
void Bar(Cycle& c, int bar, int motif, const Chord& ch, uint32_t seed, bool drums, float melodyLevel) {
  const double b0 = bar * 4 * c.beat;
  const int third = ch.minor ? 3 : 4;
  const int tones[3] = {ch.root, ch.root + third, ch.root + 7};
  for (int beat = 0; beat < 4; ++beat) {
    const double at = b0 + beat * c.beat;
    const int bass = beat % 2 == 0 ? ch.root - 12 : ch.root - 5;
    Note(c, at, Midi(bass), 0.6, 0.32f, 1);
    for (int t : tones) Note(c, at + c.beat / 2, Midi(t + 12), 0.35, 0.09f, 0);
    if (drums) {
      Drum(c, at, beat % 2 == 0 ? 0 : 1, beat % 2 == 0 ? 0.35f : 0.12f);
      Drum(c, at + c.beat / 2, 2, 0.05f);
    }
  }
  // The tune: eight eighth-note slots, some held, from chord tones an octave up.
  static const int rhythms[4][8] = {{2, 0, 1, 1, 2, 0, 2, 0},
                                    {1, 1, 1, 1, 2, 0, 1, 1},
                                    {3, 0, 0, 1, 2, 0, 1, 1},
                                    {2, 0, 2, 0, 1, 1, 2, 0}};
  const int* rhythm = rhythms[int(Noise(motif, 0, seed) * 4)];
  static const int scale[7] = {0, 2, 4, 5, 7, 9, 11};
  for (int slot = 0; slot < 8; ++slot) {
    if (rhythm[slot] == 0) continue;
    int pitch;
    if (slot % 2 == 0) {
      pitch = tones[int(Noise(motif, slot + 1, seed) * 3)] + 12;
    } else {
      // A passing note of the scale of G near the chord's third.
      pitch = 67 + scale[int(Noise(motif, slot + 20, seed) * 7)];
      if (pitch < tones[1] + 7) pitch += 12;
    }
    while (pitch > 88) pitch -= 12;
    Note(c, b0 + slot * c.beat / 2, Midi(pitch), rhythm[slot] * c.beat / 2 / Rate * 0.95, melodyLevel, 2);
  }
}

// The cycle, then the file's samples: from the loop start through the loop,
// and one more second.
Samples Track(Cycle& c, double loopStartMs) {
  // A gentle compressor-free level: normalise the cycle, soften the peaks.
  Normalise(c.s, 1);
  for (float& v : c.s) v = 0.62f * float(std::tanh(1.3 * v));
  const std::size_t n = c.s.size();
  const std::size_t lead = std::size_t(std::llround(loopStartMs * Rate / 1000));
  const std::size_t total = lead + n + Rate;
  Samples out(total);
  for (std::size_t i = 0; i < total; ++i) out[i] = c.s[(i + n - lead % n) % n];
  // The very start fades in from silence (it is heard only before the loop
  // start, which the game skips).
  for (std::size_t i = 0; i < std::min(lead, total); ++i) out[i] *= float(i) / float(lead);
  return out;
}

bool EncodeMp3(const std::string& path, const Samples& s) {
  lame_global_flags* gf = lame_init();
  lame_set_num_channels(gf, 1);
  lame_set_mode(gf, MONO);
  lame_set_in_samplerate(gf, Rate);
  lame_set_out_samplerate(gf, Rate);
  lame_set_brate(gf, 96);
  lame_set_quality(gf, 5);
  lame_set_bWriteVbrTag(gf, 1);  // the LAME tag carries the delay and padding, for exact loops
  if (lame_init_params(gf) < 0) {
    lame_close(gf);
    return false;
  }
  std::vector<short> pcm(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) pcm[i] = short(std::lround(std::clamp(s[i], -1.0f, 1.0f) * 32767));
  std::vector<uint8_t> mp3;
  std::vector<unsigned char> buf(1 << 16);
  constexpr int Chunk = 8192;
  for (std::size_t at = 0; at < pcm.size(); at += Chunk) {
    const int count = int(std::min<std::size_t>(Chunk, pcm.size() - at));
    const int got = lame_encode_buffer(gf, &pcm[at], nullptr, count, buf.data(), int(buf.size()));
    if (got < 0) {
      lame_close(gf);
      return false;
    }
    mp3.insert(mp3.end(), buf.begin(), buf.begin() + got);
  }
  const int got = lame_encode_flush(gf, buf.data(), int(buf.size()));
  if (got > 0) mp3.insert(mp3.end(), buf.begin(), buf.begin() + got);
  // The tag frame goes over the empty first frame LAME left for it.
  const std::size_t tag = lame_get_lametag_frame(gf, buf.data(), buf.size());
  if (tag > 0 && tag <= mp3.size()) std::copy(buf.begin(), buf.begin() + tag, mp3.begin());
  lame_close(gf);
  return WriteBytes(path, mp3);
}

bool Compose(const std::string& path, double loopMs, double loopStartMs, int bars, const Chord* progression,
             int progressionLength, uint32_t seed, bool drums) {
  Cycle c;
  c.s.assign(std::size_t(std::llround(loopMs * Rate / 1000)), 0.0f);
  c.beat = double(c.s.size()) / (bars * 4);
  for (int bar = 0; bar < bars; ++bar) {
    // Every fourth pass through the progression the tune rests for a bar pair.
    const int pass = bar / progressionLength;
    const float melody = (pass % 4 == 2 && bar % progressionLength < 2) ? 0.0f : 0.16f;
    // Sections A A B A: the B section has its own tune.
    const int motif = bar % progressionLength + (pass % 4 == 2 ? 50 : 0);
    Bar(c, bar, motif, progression[bar % progressionLength], seed, drums, melody);
  }
  return EncodeMp3(path, Track(c, loopStartMs));
}

}  // namespace

bool MakeMusic(const std::string& dir) {
  // G, Em, C, D, G, C, D, G in MIDI roots.
  static const Chord background[8] = {{55, false}, {52, true}, {48, false}, {50, false},
                                      {55, false}, {48, false}, {50, false}, {55, false}};
  // The rules: a calmer walk, C, Am, F, G, C, F, G, C, Am, Dm, G, C.
  static const Chord rules[12] = {{48, false}, {45, true}, {53, false}, {55, false}, {48, false}, {53, false},
                                  {55, false}, {48, false}, {45, true}, {50, true},  {55, false}, {48, false}};
  bool ok = Compose(dir + "/sounds/Background.mp3", 80001, 86, 32, background, 8, 1, true);
  ok = Compose(dir + "/sounds/Rules.mp3", 30000, 69, 12, rules, 12, 2, false) && ok;
  return ok;
}

}  // namespace pack
