// The window, touches and the on-screen button tables.
#pragma once
#include <cstdint>

struct TouchPoint {
  int16_t x;  // display pixels; -1 for no touch
  int16_t y;
};
// The last touch: a new press overwrites it; only FlushInput clears it.
extern TouchPoint LastTouch;

// Set when the window was asked to close (a window manager's close, Alt-F4).
// The menu's next poll then ends the program in order, as its idle limit does;
// during a game it waits for the menu.
extern bool CloseRequested;

struct ButtonRecord {
  const char* label;  // null ends a table
  int32_t left, top, width, height;
};
extern const ButtonRecord MenuButtons[];
extern const ButtonRecord AnswerButtons[];

constexpr uint32_t ButtonIdleLimit = 30000;  // ms after arming, menu only

bool CreateMainWindow();
void PumpMessages();
void FlushInput();
void ArmButtons(const ButtonRecord* table);
int32_t PollButtons(const ButtonRecord* table);
int32_t WaitForButton(const ButtonRecord* table);
int32_t WaitForMenuButton();
int32_t WaitForAnswerButton();
