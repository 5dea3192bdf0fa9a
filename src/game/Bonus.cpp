// Stand-in until the bonus game lands: a game that reaches the bonus game ends
// there without a win, so that it still ends in order on the game-over screen.
#include "credit/Money.h"
#include "game/Game.h"

void PlayBonusGame() {
  GameWin = 0;
  SetGameState(GameNone);
}
