// The win plan: the column at the left of both game screens with the seven
// rungs of the prize ladder, the rung being played marked in green.
#include "display/Display.h"
#include "game/Game.h"
#include "platform/Display.h"
#include "shell/Input.h"

namespace {

struct RungPlace {
  int32_t valueX, valueY;
  int32_t markerX, markerY;
};
// clang-format off
const RungPlace RungPlaces[7] = {
    // value       round marker
    { 141, 340,    40, 341 },  // rung 0, round 1 (bottom)
    { 141, 295,    40, 295 },
    { 141, 249,    40, 249 },
    { 141, 203,    40, 205 },
    { 141, 158,    40, 159 },
    { 141, 112,    40, 113 },
    { 141,  66,    40,  67 },  // rung 6, round 7 (top)
};
// clang-format on

}  // namespace

int32_t PrizeFrame(int32_t entry) {
  if (entry >= 100 && entry <= 1000 && entry % 100 == 0) return entry / 100;
  switch (entry) {
    case 1200: return 11;
    case 1400: return 12;
    case 1600: return 13;
    case 1800: return 14;
    case 2000: return 15;
    default: return 0;
  }
}

int32_t PintFrame(int32_t entry) {
  if (entry >= 0) return PrizeFrame(entry);
  if (entry >= -6) return 15 - entry;  // -1 gives 16 ... -6 gives 21
  return 0;
}

void DrawWinPlan(int32_t mode) {
  FlushInput();
  if (mode == 0 || mode == 1) {
    const ScreenRect column{21, 200, 0, 410};
    BlitToBackBuffer(mode == 0 ? GameBackground : BonusBackground, 0, 0, 0, &column, false);
  }
  // With drawing switched off (the simulator) the sprites below draw nothing;
  // the plan is drawn at every frame of the pint tip, so skip working out the
  // rung frames too.
  if (plat::DrawingDisabled()) return;
  DrawPicture("Graphic_resource//Main//winplanback.tga", 0, 29, 0, true);
  for (int32_t i = 0; i < 7; ++i) {
    const int32_t frame = PrizeFrame(PrizeLadder[i]);
    const RungPlace& r = RungPlaces[i];
    DrawPicture("Graphic_resource//Main//ValuesGrey.tga", frame, r.valueX, r.valueY, true);
    if (i == CurrentRound - 1) {
      DrawPicture("Graphic_resource//Main//RoundsGreen.bmp", i, r.markerX, r.markerY, false);
      DrawPicture("Graphic_resource//Main//ValuesGreen.tga", frame, r.valueX, r.valueY, true);
    }
  }
}
