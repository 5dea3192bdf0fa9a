// Sound effects: the sound manager and the 44 one-shot effects of the sound
// list, addressed by sound id 1 to 44. Each effect's file is read the first
// time it is played and kept for the rest of the run.
#pragma once
#include <cstdint>

// Made once by the start-up, after the main window. A missing sound device or
// a refused cooperative level is reported by message box (the game then goes
// on, silent or not); false only when the manager itself cannot be allocated.
bool CreateSoundManager();

// Loads the effect on its first play (attempted once), then plays it from its
// beginning: an effect still playing restarts, different effects mix. Ids
// outside 1 to 44 are ignored.
void PlaySoundEffect(uint8_t id);
// True while the effect plays; false for an effect never played, one that
// failed to load, and ids outside 1 to 44.
bool IsSoundPlaying(uint8_t id);
// Stops every loaded effect where it is.
void StopSounds();

// The sound ids, named as the game's screens refer to them.
namespace Effect {
enum : uint8_t {
  teletype = 1,
  InCorrect = 2,
  Button = 3,
  AnimationSpin = 4,
  Timer = 5,
  TimerUp = 6,
  AddPoints = 7,
  Correct = 8,
  SmallPoints = 9,
  BigPoints = 10,
  CashWinplan = 11,
  DoubleOrQuits = 12,
  ExtraReveal = 13,
  TrueOrFalse = 14,
  LosePoints = 15,
  Bell = 16,
  YourOut = 17,
  Whistle = 18,
  LeftUn = 19,
  RightUn = 20,
  Bloop = 21,
  GridStop = 22,
  QuestionPop = 23,
  glass = 24,
  GlassDown = 25,
  burp = 26,
  ah = 27,
  smacky = 28,
  Gulp = 29,
  hohohoho = 30,
  shhhh = 31,
  Toilet1 = 32,
  Toilet8 = 39,
  GameOver = 40,
  Pour = 41,
  Up = 42,
  Down = 43,
  TryAgain = 44,
};
}  // namespace Effect

constexpr int SoundCount = 44;

// The sound list: entry id - 1 is the file of sound id, relative to the
// working folder, with the backslash the game writes.
extern const char* const SoundFiles[SoundCount];

// The random groups (the callers do the picking): the pint reactions, picked
// with RandomBelow(4), and the toilet sounds, picked with RandomBelow(8),
// never the same twice running.
extern const uint8_t PintReactionSounds[4];
extern const uint8_t ToiletSounds[8];

// Tests only: forgets every loaded effect and the manager, as at program start.
void ForgetSoundsForTest();
