// The two screens that end every game: the game-over clip, and the
// congratulations clip with the win frame, the prize picture and the payment
// of the win. Both are called only by PlayGame and leave their last picture
// on the screen; the menu music they stop starts again on the next menu.
#include "credit/Money.h"
#include "display/Display.h"
#include "game/Game.h"
#include "media/Clip.h"
#include "media/Music.h"
#include "media/Sound.h"
#include "shell/Input.h"
#include "shell/Timing.h"

namespace {

const char* const CongratulationsClip = "Graphic_resource/avis/congratulations.avi";
const char* const GameOverClip = "Graphic_resource/avis/gameover.avi";

// Plays a clip from its first frame at (0, 0), one frame further every 30 ms,
// with the screen's sound. Touches are not looked at. A clip that cannot be
// opened has no first frame: the state turns finished at once and the loop
// draws nothing.
void PlayEndClip(const char* clip, uint8_t sound) {
  ClipPlayer.OpenClip(clip, 30, 0);
  ClipPlayer.ShowClipFrame(-1, 0, 0);
  PlaySoundEffect(sound);
  while (ClipPlayer.GetClipState() == AviClipPlayer::Playing) {
    ClipPlayer.ShowClipFrame(1, 0, 0);
    FlipAndPace();
  }
}

}  // namespace

int32_t PrizePictureFrame(int32_t win) {
  // The prize pictures are the rung values of the win plan without its
  // blank frame 0 (PrizeFrame gives 0 for every amount without a picture).
  return PrizeFrame(win) - 1;
}

void ShowCongratulations(int32_t win) {
  FlushInput();
  StopSounds();
  BackgroundMusic.StopMusic();
  PlayEndClip(CongratulationsClip, Effect::Pour);
  ClipPlayer.CloseClip();

  DrawPicture("Graphic_resource//Main//Winframe.bmp", 0, 0, 0, false);
  PresentFrame();
  const int32_t frame = PrizePictureFrame(win);
  if (frame >= 0) DrawPicture("Graphic_resource//Main//prizeamounts.tga", frame, 213, 195, true);
  PlaySoundEffect(Effect::CashWinplan);
  PresentFrame();

  // Paid before the wait: the bank box of the next menu shows it.
  PayWinnings(int16_t(win));
  WaitForTouch(5000);  // forgets the touches made during the clip
  ClipPlayer.CloseClip();  // already closed; changes nothing
}

void ShowGameOver() {
  FlushInput();
  StopSounds();
  BackgroundMusic.StopMusic();
  PlayEndClip(GameOverClip, Effect::GameOver);
  WaitForTouch(1000);
  ClipPlayer.CloseClip();
}
