// The two looping music tracks. Each reads its whole MP3 file into memory
// when it is created (before the start-up code runs) and drives an MP3
// player that plays from those bytes. Every operation answers false when the
// track has no player (its file was missing or not MPEG audio).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/Music.h"

class MusicTrack {
 public:
  explicit MusicTrack(const char* fileName);
  // The player goes first (it stops playback), then the bytes it played from.
  ~MusicTrack();
  MusicTrack(const MusicTrack&) = delete;
  MusicTrack& operator=(const MusicTrack&) = delete;

  // Part of creation: reads the file and opens a player on it.
  bool LoadMusic(const char* fileName);
  // A negative start is 0, a negative length the whole song; the loop is
  // repeated 10000 times. Paused: resumes; playing: changes nothing.
  bool PlayMusicLoop(int32_t startMs, int32_t lengthMs);
  bool StopMusic();
  // Only when playing and not paused.
  bool PauseMusic();
  // Only when paused.
  bool ResumeMusic();

  // For tools and tests: the open player, or null.
  plat::WMp3* Player() { return player_; }

 private:
  void Discard();

  plat::WMp3* player_ = nullptr;
  std::vector<uint8_t>* data_ = nullptr;
};

// Started by the menu with (86, 80001) and kept playing through a game.
extern MusicTrack BackgroundMusic;
// The rules screen's music, started with (69, 30000).
extern MusicTrack RulesMusic;
