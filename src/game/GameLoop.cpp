// Stand-in until the game lands.
#include "display/Bitmaps.h"
#include "game/Game.h"

BitmapRecord MenuBackground{};
uint8_t PassesLeft = 0;

void LoadGamePictures() { ReadBitmapHeader(MenuBackground, 17, 1); }
void PlayGame() {}
void DrawCountdownBar() {}
int32_t CountdownRemaining() { return 15000; }
