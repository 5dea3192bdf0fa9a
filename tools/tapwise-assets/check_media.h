// The media part of `tapwise-assets check`: every sound effect, music track
// and clip of an asset pack, read through the game's own code (the WAV chunk
// reader and the mixer's format rules, the MP3 player, the clip reader), with
// what was found or why it fails. Names are relative to the working folder,
// which must be the asset pack's folder.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct MediaCheck {
  std::string kind;    // "sound", "music" or "clip"
  std::string file;    // the name as the game uses it
  bool ok = false;
  std::string detail;  // what was found: format and length, song length, frames and size; or the reason it fails
  // The figures behind the words, -1 where they do not apply.
  long long ms = -1;    // effects: playing length; tracks: song length
  int frames = -1;      // clips: frames that decode
  int width = -1, height = -1;
};

// The 44 effects of the sound list, in id order: format and length in ms.
std::vector<MediaCheck> CheckSoundEffects();
// The two music tracks: song length in ms (decoded samples, without the
// encoder's delay and padding).
std::vector<MediaCheck> CheckMusicTracks();
// The two end-of-game clips: frame count, width and height of video stream 0.
std::vector<MediaCheck> CheckClips();
// All three, in that order.
std::vector<MediaCheck> CheckMedia();
// One line an entry: "ok   sound  sounds\Button.wav  PCM 16-bit mono 22050 Hz, 180 ms".
// Returns the number of failures.
int PrintMediaChecks(const std::vector<MediaCheck>& checks, std::FILE* out);
