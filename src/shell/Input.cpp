// The window, touches and the button polls of the menu and the question screen.
#include "shell/Input.h"

#include "credit/Money.h"
#include "display/Display.h"
#include "game/Game.h"
#include "platform/Window.h"
#include "questions/Questions.h"
#include "shell/Timing.h"

TouchPoint LastTouch = {-1, -1};
bool CloseRequested = false;

const ButtonRecord MenuButtons[] = {
    // label           left  top  width height
    {" Main Menu",        0, 418,  175,  182},
    {" Rules",          221,  38,  341,  419},
    {" Start",          630, 366,  169,  201},
    {" Start2",         630, 366,  169,  201},
    {" Start3",         630, 366,  169,  201},
    {nullptr,             0,   0,    0,    0},
};

const ButtonRecord AnswerButtons[] = {
    // label           left  top  width height
    {" A",              241, 203,  319,   46},
    {" B",              241, 250,  319,   46},
    {" C",              241, 297,  319,   46},
    {" D",              241, 345,  319,   46},
    {" Pass",           598, 211,  177,  143},
    {" Remove Answer",    0,   0,    0,    0},
    {nullptr,             0,   0,    0,    0},
};

namespace {

// The armed table: one for the whole program, since one table is polled at a time.
struct ArmedTable {
  int32_t count = 0;
  Deadline idleDeadline = 0;
  int32_t creditSeen = -1;
  int32_t lastResult = -1;
};
ArmedTable Armed;

// The window procedure: a press becomes the last touch.
void MainWndProc(const plat::InputEvent& event) {
  switch (event.kind) {
    case plat::InputEvent::Press:
      LastTouch.x = event.x;
      LastTouch.y = event.y;
      break;
    case plat::InputEvent::CloseRequest:
      CloseRequested = true;
      break;
    default:
      break;
  }
}

}  // namespace

bool CreateMainWindow() {
  if (!plat::WindowCreate("TAPWISE")) return false;
  plat::WindowShow();
  plat::WindowHideCursor();
  return true;
}

void PumpMessages() {
  plat::InputEvent event;
  while (plat::WindowPollEvent(&event)) MainWndProc(event);
}

void FlushInput() {
  plat::InputEvent event;
  while (plat::WindowPollEvent(&event)) {
    // A close request is not input: it is kept, so that the menu can still act on it.
    if (event.kind == plat::InputEvent::CloseRequest) CloseRequested = true;
  }
  LastTouch = {-1, -1};
}

void ArmButtons(const ButtonRecord* table) {
  int32_t n = 0;
  while (table[n].label) ++n;
  Armed.count = n;
  FlushInput();
  SetDeadline(Armed.idleDeadline, int32_t(ButtonIdleLimit));
  Armed.creditSeen = -1;
  Armed.lastResult = -1;
}

int32_t PollButtons(const ButtonRecord* table) {
  PumpMessages();

  int32_t result = -1;
  if (LastTouch.x >= 0) {
    // Every hit overwrites the result, so of overlapping records the last one wins.
    for (int32_t i = 0; i < Armed.count; ++i) {
      const ButtonRecord& b = table[i];
      if (b.left <= LastTouch.x && LastTouch.x < b.left + b.width && b.top <= LastTouch.y &&
          LastTouch.y < b.top + b.height)
        result = i;
    }
  }

  if (table != AnswerButtons && DeadlinePassed(Armed.idleDeadline)) result = 0;
  // A window that was asked to close ends the menu the way its idle limit does;
  // so does a display that was released after a failed restore or load: a
  // cabinet that cannot show anything must not take coins, so the program ends
  // and whatever runs the cabinet sees why (TapwiseMain's exit code).
  if (table == MenuButtons && (CloseRequested || !DisplayReady())) result = 0;

  if (table == MenuButtons) {
    RefreshMenu();
    int32_t credit = GetCredit();
    if (credit != Armed.creditSeen) {
      Armed.creditSeen = credit;
      DrawCreditBox();
    }
    if (result >= 2 && result <= 4 && uint32_t(GetCredit()) + uint32_t(GetBank()) < uint32_t(GameStake)) {
      result = -1;
      FlushInput();
    }
    PresentFrame();
  }

  if (table == AnswerButtons) {
    DrawCountdownBar();
    PresentFrame();
    if (result == 3 && AnswerCount < 4) {
      result = -1;
      FlushInput();
    }
    if (result == 4 && PassesLeft == 0) {
      result = -1;
      FlushInput();
    }
    if (CountdownRemaining() == 0) {
      Armed.lastResult = 6;
      return 6;
    }
  }

  if (result != -1) FlushInput();
  Armed.lastResult = result;
  return result;
}

int32_t WaitForButton(const ButtonRecord* table) {
  ArmButtons(table);
  do {
    PollButtons(table);
  } while (Armed.lastResult == -1);
  return Armed.lastResult;
}

int32_t WaitForMenuButton() { return WaitForButton(MenuButtons); }
int32_t WaitForAnswerButton() { return WaitForButton(AnswerButtons); }
