// The game-wide variables and state codes.
#pragma once
#include <cstdint>

// Loads every picture and bitmap record of the game at start-up.
void LoadGamePictures();
// Plays one game, from the stake taken to its end screen.
void PlayGame();
// The menu: true once a stake has been taken, false when the program must end.
bool RunMenu();
// Redraws the menu on every menu poll.
void RefreshMenu();
// Redraws the countdown bar on every answer poll.
void DrawCountdownBar();
// Milliseconds left on the question's countdown.
int32_t CountdownRemaining();
extern uint8_t PassesLeft;  // pass helps the player still holds

// The menu background, bitmap resource 17, filled by LoadGamePictures.
struct BitmapRecord;
extern BitmapRecord MenuBackground;
