// Stand-in until the menu lands: the menu is its button wait; the main-menu
// button or 30 s without a touch end the program, other buttons do nothing yet.
#include "game/Game.h"
#include "shell/Input.h"

bool RunMenu() {
  for (;;) {
    if (WaitForMenuButton() == 0) return false;
  }
}
void RefreshMenu() {}
