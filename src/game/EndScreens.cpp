// Stand-in until the end screens land: no clips yet. Each screen keeps the
// order the game relies on: input forgotten, the sounds and the menu music
// stopped, a win paid, then the short wait for a touch.
#include "credit/Money.h"
#include "game/Game.h"
#include "media/Music.h"
#include "media/Sound.h"
#include "shell/Input.h"
#include "shell/Timing.h"

void ShowGameOver() {
  FlushInput();
  StopSounds();
  BackgroundMusic.StopMusic();
  WaitForTouch(1000);
}

void ShowCongratulations(int32_t win) {
  FlushInput();
  StopSounds();
  BackgroundMusic.StopMusic();
  PayWinnings(int16_t(win));
  WaitForTouch(5000);
}
