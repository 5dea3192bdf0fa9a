// The one full-screen window, its input, and the modal message box.
#pragma once
#include <cstdint>

namespace plat {

struct InputEvent {
  enum Kind : uint8_t {
    Press,        // a left-button press or a touch, in 800 x 600 display pixels
    CloseRequest, // the window was asked to close (window manager, Alt-F4)
    Other,        // anything else: the game drops it
  };
  Kind kind = Other;
  int16_t x = -1;
  int16_t y = -1;
};

// Width and height of the primary screen as they are now.
void ScreenSize(int* width, int* height);

// Creates the program's one window, full screen at the desktop's size, showing
// an 800 x 600 picture letterboxed. `windowClass` names it to the window system
// (the X11 class where it can be set). False when no window can be made.
bool WindowCreate(const char* windowClass);
void WindowShow();
void WindowHideCursor();

// Takes one pending event off the queue without waiting; false when none is
// pending. A touch arrives once, as a Press, never again as the mouse event a
// touch screen mirrors it to.
bool WindowPollEvent(InputEvent* event);

// A modal box with an OK button; returns when it is answered.
void ShowMessageBox(const char* title, const char* text);

}  // namespace plat
