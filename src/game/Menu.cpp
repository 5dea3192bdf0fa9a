// The menu between games, with the credit and the bank, and the rules screen.
// The menu is also the way out: its main-menu button, or 30 seconds without an
// accepted touch (the button poll's idle limit), end the program.
#include "credit/Money.h"
#include "display/Display.h"
#include "game/Game.h"
#include "media/Music.h"
#include "media/Sound.h"
#include "shell/Input.h"
#include "shell/Timing.h"

namespace {

// The press-flash regions, 188 x 135 from their top-left corners.
const ScreenRect FlashRegions[3] = {
    {33, 33 + 188, 465, 465 + 135},    // main menu
    {306, 306 + 188, 465, 465 + 135},  // rules
    {630, 630 + 188, 364, 364 + 135},  // start
};

const char* const PlayButton = "Graphic_resource//Menu//Play-Button.bmp";
const char* const InsertCoins = "Graphic_resource//Menu//InsertCoins.bmp";

Deadline MenuRedrawDeadline = 0;  // passed at first
Deadline AmbienceDeadline = 0;    // passed at start-up
uint32_t LastAmbience = 0;        // kept across rules screens

// Play when a game can be paid for, insert coins otherwise.
void DrawStartChoice() {
  if (uint32_t(GetCredit()) + uint32_t(GetBank()) < uint32_t(GameStake))
    DrawPicture(InsertCoins, 1, 630, 364, false);
  else
    DrawPicture(PlayButton, 0, 630, 364, false);
}

}  // namespace

void FlashMenuButton(int32_t action) {
  if (action < 0 || action > 2) return;
  BlitToBackBuffer(MenuBackground, 0, 0, 0, &FlashRegions[action], false);
  if (action == 2) {
    DrawPicture(PlayButton, 1, 630, 364, false);
    PresentFrame();
    WaitMs(200);
    DrawPicture(PlayButton, 0, 630, 364, false);
    PresentFrame();
    WaitMs(200);
  } else {
    PresentFrame();
    WaitMs(200);
    PresentFrame();
    WaitMs(200);
  }
}

void RulesAmbience() {
  if (!DeadlinePassed(AmbienceDeadline)) return;
  // Called on every pass of the rules loop: a short random delay after the deadline.
  if (RandomBelow(100) != 0) return;
  SetDeadline(AmbienceDeadline, int32_t(6000 + 1000 * RandomBelow(5)));
  uint32_t index;
  do {
    index = RandomBelow(8);
  } while (index == LastAmbience);
  LastAmbience = index;
  PlaySoundEffect(uint8_t(Effect::Toilet1 + index));
}

void ShowRules() {
  BlitToBackBuffer(RulesScreen, 0, 0, 0, nullptr, false);
  PresentFrame();
  BackgroundMusic.PauseMusic();
  RulesMusic.PlayMusicLoop(69, 30000);

  Deadline limit;
  SetDeadline(limit, 20000);
  // A touch closes the screen only inside a one-pixel margin; -1 (no touch) never does.
  auto touchedInside = [] {
    return LastTouch.x >= 1 && LastTouch.x <= 799 && LastTouch.y >= 1 && LastTouch.y <= 599;
  };
  do {
    PumpMessages();
    RulesAmbience();
  } while (!DeadlinePassed(limit) && !touchedInside());

  PlaySoundEffect(Effect::Button);
  BlitToBackBuffer(RulesScreen, 0, 0, 0, &FlashRegions[1], false);
  PresentFrame();
  WaitMs(200);
  PresentFrame();
  WaitMs(200);

  BlitToBackBuffer(MenuBackground, 0, 0, 0, nullptr, false);
  DrawStartChoice();
  DrawBankBox();
  DrawCreditBox();
  StopSounds();
  RulesMusic.StopMusic();
  BackgroundMusic.ResumeMusic();
  PresentFrame();
}

void RefreshMenu() {
  if (DeadlinePassed(MenuRedrawDeadline)) {
    SetDeadline(MenuRedrawDeadline, 500);
    const ScreenRect upper{0, 800, 0, 530};
    BlitToBackBuffer(MenuBackground, 0, 0, 0, &upper, false);
  }
  DrawCreditBox();
  DrawBankBox();
  const ScreenRect lower{0, 800, 425, 600};
  BlitToBackBuffer(MenuBackground, 0, 0, 0, &lower, false);
  DrawStartChoice();
}

bool RunMenu() {
  DrawStartChoice();
  DrawBankBox();
  DrawCreditBox();
  BackgroundMusic.PlayMusicLoop(86, 80001);
  for (;;) {
    PresentFrame();
    const int32_t index = WaitForMenuButton();
    if (index == 1) {
      PlaySoundEffect(Effect::Button);
      FlashMenuButton(1);
      ShowRules();
      continue;
    }
    if (index >= 2 && index <= 4) {
      if (!TakeStake()) continue;
      DrawBankBox();
      DrawCreditBox();
      PresentFrame();
      PlaySoundEffect(Effect::Button);
      FlashMenuButton(2);
      return true;
    }
    StopSounds();
    BackgroundMusic.StopMusic();
    PlaySoundEffect(Effect::Button);
    FlashMenuButton(0);
    WaitMs(500);
    return false;
  }
}
