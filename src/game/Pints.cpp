// The pints on the shelf, one a round: full and labelled while the round is to
// be played, a beer mat with an empty glass once it is done; the end of a
// main-game round with its pint-tip show and the extra help.
#include "display/Display.h"
#include "display/Transitions.h"
#include "game/Game.h"
#include "media/Sound.h"
#include "meters/Payout.h"
#include "platform/Display.h"
#include "platform/Text.h"
#include "shell/Input.h"
#include "shell/Timing.h"

namespace {

struct PintPlace {
  int32_t pintX, pintY;    // the full pint
  int32_t matX, matY;      // the beer mat
  int32_t glassX, glassY;  // the empty glass on its mat
  int32_t handX, handY;    // the hand of the pint tip
};
// clang-format off
const PintPlace PintPlaces[7] = {
    // full pint    beer mat     empty glass   hand
    { 237, 414,    236, 518,    244, 417,     75, 370 },  // round 1
    { 354, 415,    353, 519,    361, 418,    192, 371 },  // round 2
    { 468, 414,    467, 517,    475, 417,    306, 370 },  // round 3
    { 222, 414,    221, 518,    229, 417,     60, 370 },  // round 4
    { 319, 424,    318, 528,    326, 427,    157, 380 },  // round 5
    { 413, 430,    412, 534,    420, 433,    251, 386 },  // round 6
    { 496, 416,    495, 520,    503, 419,    334, 372 },  // round 7
};
// clang-format on

const char* const PintOn = "Graphic_resource//Main//PintOn.tga";
const char* const BeerMat = "Graphic_resource//Main//Pinttips//beer-mat.tga";
const char* const EmptyGlass = "Graphic_resource//Main//Pinttips//empty-glass.tga";

const ScreenRect ShelfArea{184, 605, 412, 600};
const ScreenRect TipStrip{60, 800, 412, 600};

struct ShelfInfo {
  int32_t first, last;  // pint indexes
  BitmapRecord* background;
  int32_t winPlanMode;
};
ShelfInfo Info(Shelf shelf) {
  if (shelf == Shelf::Bonus) return {3, 6, &BonusBackground, 1};
  return {0, 2, &GameBackground, 0};
}

void DrawFullPint(int32_t i, bool labelled) {
  DrawPicture(PintOn, labelled ? PintFrame(PrizeLadder[i]) : 0, PintPlaces[i].pintX, PintPlaces[i].pintY, true);
}
void DrawMat(int32_t i) { DrawPicture(BeerMat, 0, PintPlaces[i].matX, PintPlaces[i].matY, true); }
void DrawGlass(int32_t i) { DrawPicture(EmptyGlass, 0, PintPlaces[i].glassX, PintPlaces[i].glassY, true); }

// Steps 1, 2 and 4 of both shelf drawings around the pints of step 3.
template <typename DrawPint>
void DrawShelf(Shelf shelf, DrawPint drawPint) {
  const ShelfInfo s = Info(shelf);
  FlushInput();
  BlitToBackBuffer(*s.background, 0, 0, 0, &ShelfArea, false);
  for (int32_t i = s.first; i <= s.last; ++i) drawPint(i);
  DrawWinPlan(s.winPlanMode);
  UpdateTryAgainBox(0, false);
  UpdatePassBox(0, false);
}

// The frame of an n-frame phase: the tween's value capped at n - 1.
int32_t PhaseFrame(int32_t n) {
  const int32_t f = TweenValue(n);
  return f > n - 1 ? n - 1 : f;
}

void DrawTipSprite(const char* stem, int32_t number, int32_t x, int32_t y) {
  // With drawing switched off (the simulator) DrawPicture draws nothing, and
  // formatting the file name at every frame of the show was a tenth of a
  // simulated game's time.
  if (plat::DrawingDisabled()) return;
  char name[64];
  plat::FormatText(name, sizeof name, "Graphic_resource//Main//Pinttips//%s%d.tga", stem, int(number));
  DrawPicture(name, 0, x, y, true);
}

}  // namespace

void DrawGameStatus(Shelf shelf) {
  DrawShelf(shelf, [](int32_t i) {
    if (i < CurrentRound - 1) {
      DrawMat(i);
      DrawGlass(i);
    } else {
      DrawFullPint(i, true);
    }
  });
}

void DrawPintShelf(int32_t pint, int32_t stage, Shelf shelf) {
  DrawShelf(shelf, [pint, stage](int32_t i) {
    if (i > pint || (i == pint && stage == 1)) {
      DrawFullPint(i, true);
    } else {
      DrawMat(i);
      if (i < pint || stage == 3) DrawGlass(i);
    }
  });
}

void PintArrival(Shelf shelf) {
  const ShelfInfo s = Info(shelf);
  for (int32_t i = s.first; i <= s.last; ++i) {
    PlaySoundEffect(Effect::GlassDown);
    DrawFullPint(i, true);
    PresentFrame();
    WaitMs(300);
  }
}

void FlashRoundPint(int32_t round, int32_t soundChance, Shelf shelf, bool& phase) {
  const ShelfInfo s = Info(shelf);
  const int32_t i = round - 1;
  if (i < 0 || i > 6) return;
  if (RandomChance(soundChance)) PlaySoundEffect(Effect::shhhh);
  const PintPlace& p = PintPlaces[i];
  const ScreenRect box{p.pintX, p.pintX + 71, p.pintY, p.pintY + 121};
  for (int n = 0; n < 7; ++n) {
    BlitToBackBuffer(*s.background, 0, 0, 0, &box, false);
    phase = !phase;
    if (phase) PlaySoundEffect(Effect::glass);
    DrawFullPint(i, phase);
    PresentFrame();
    WaitMs(100);
  }
}

void PlayPintTip(Shelf shelf) {
  const ShelfInfo s = Info(shelf);
  const int32_t t = CurrentRound - 1;
  if (t < 0 || t > 6) return;
  const PintPlace& p = PintPlaces[t];
  BitmapRecord& background = *s.background;

  // One phase: `length` ms; each frame restores the strip or the whole
  // screen, draws the shelf with pint t at `stage` and the phase's sprite.
  auto phase = [&](uint32_t length, bool wholeScreen, int32_t stage, bool redrawBoxes, auto drawSprite) {
    StartTween(length);
    do {
      BlitToBackBuffer(background, 0, 0, 0, wholeScreen ? nullptr : &TipStrip, false);
      DrawPintShelf(t, stage, shelf);
      if (redrawBoxes) {
        UpdateTryAgainBox(0, false);
        UpdatePassBox(0, false);
      }
      drawSprite();
      PresentFrame();
    } while (!TweenDone());
  };

  // 1: the empty hand reaches in.
  phase(700, false, 1, false, [&] { DrawTipSprite("handempty", PhaseFrame(8) + 1, p.handX, p.handY); });
  // 2: it lifts the full pint.
  phase(700, false, 2, false, [&] { DrawTipSprite("handpintfull", PhaseFrame(10) + 1, p.handX, p.handY); });
  // 3: the drinking picture rises from below the screen.
  phase(600, true, 2, true, [&] { DrawTipSprite("PintTip", 1, 0, 800 - TweenValue(800)); });
  // 4: the drink.
  auto drink = [&] { DrawTipSprite("PintTip", PhaseFrame(20) + 1, 0, 0); };
  StartTween(1000);
  PlaySoundEffect(Effect::Gulp);
  do {
    BlitToBackBuffer(background, 0, 0, 0, nullptr, false);
    DrawPintShelf(t, 2, shelf);
    drink();
    PresentFrame();
  } while (!TweenDone());
  // 5: it sinks away.
  phase(600, true, 2, true, [&] { DrawTipSprite("PintTip", 20, 0, TweenValue(800)); });
  // 6: the hand puts the empty glass down, with a reaction.
  StartTween(700);
  PlaySoundEffect(PintReactionSounds[RandomBelow(4)]);
  do {
    BlitToBackBuffer(background, 0, 0, 0, &TipStrip, false);
    DrawPintShelf(t, 2, shelf);
    DrawTipSprite("handpintempty", 6 - PhaseFrame(6), p.handX, p.handY);
    PresentFrame();
  } while (!TweenDone());
  // 7: the empty hand leaves.
  phase(700, false, 3, false, [&] { DrawTipSprite("handempty", 8 - PhaseFrame(8), p.handX, p.handY); });

  BlitToBackBuffer(background, 0, 0, 0, nullptr, false);
}

void AwardExtraHelp() {
  const int8_t level = GetPayoutLevel();
  PlaySoundEffect(Effect::AnimationSpin);
  const int32_t after = CurrentRound - 2;  // the round counter has already moved on
  const int32_t chance = after >= 0 && after < 3 ? ExtraHelpChance[level][after] : 0;
  const bool tryAgain = RandomChance(chance);
  if (!tryAgain) PlaySoundEffect(Effect::AnimationSpin);

  const ScreenRect box = tryAgain ? ScreenRect{650, 717, 50, 159} : ScreenRect{650, 717, 226, 335};
  bool phase = false;
  for (int n = 0; n < 12; ++n) {
    phase = !phase;
    if (phase) {
      BlitToBackBuffer(GameBackground, 0, 0, 0, &box, false);
    } else if (tryAgain) {
      UpdateTryAgainBox(0, true);
    } else {
      UpdatePassBox(0, true);
    }
    if (CurrentRound < 4) DrawFullPint(CurrentRound - 1, true);
    PresentFrame();
    WaitMs(100);
  }
  if (tryAgain)
    UpdateTryAgainBox(1, true);
  else
    UpdatePassBox(1, true);
}

bool EndRound() {
  // The question area, saved after the last right answer, slides up and away.
  StartTween(812);
  PlaySoundEffect(Effect::Up);
  const ScreenRect questionArea{226, 575, 0, 406};
  do {
    const int32_t v = TweenValue(406);
    BlitToBackBuffer(GameBackground, 0, 0, 0, &questionArea, false);
    CopySnapshotToBack(2, 0, -v, 0, 226, 0, 575, 406 - v);
    PresentFrame();
  } while (!TweenDone());

  PlayPintTip(Shelf::Main);
  ++CurrentRound;
  // The shelf as it now stands: the drunk pint as mat and glass, the next one
  // full. The original drew the shelf with the counter already moved on, so
  // the next round's pint showed as a bare beer mat, which the extra help and
  // the flash then draw the full pint over without restoring: the mat, wider
  // and lower than the pint's box, stayed visible under and beside it until
  // the next DrawGameStatus.
  DrawPintShelf(CurrentRound - 2, 3, Shelf::Main);
  PresentFrame();

  if (CurrentRound >= 4) {
    AwardExtraHelp();
    SetGameState(GameBonusNext);
    SaveToSnapshot(1, 0, 0, ScreenWidth, ScreenHeight);  // the bonus game fades from it
    return true;
  }
  RoundQuestion = 0;
  AwardExtraHelp();
  bool phase = false;
  FlashRoundPint(CurrentRound, 30, Shelf::Main, phase);
  DrawGameStatus(Shelf::Main);
  PresentFrame();
  BlitToBackBuffer(GameBackground, 0, 0, 0, nullptr, false);
  DrawGameStatus(Shelf::Main);
  DropInQuestionArea(GameBackground, questionArea);
  return false;
}
