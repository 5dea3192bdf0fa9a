// The real backend: SDL2 for the window, input, presentation and message box.
#include <SDL.h>

#include <cstring>
#include <ctime>

#include "platform/Clock.h"
#include "platform/Socket.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "platform/common/Internal.h"
#include "platform/common/SocketInternal.h"

namespace plat {
namespace {

// Presses, the renderer's logical size and the streaming texture all share this 800 by 600 space.
// An accepted press therefore has x from 0 to 799 and y from 0 to 599, whatever the desktop's
// resolution.
constexpr int LogicalWidth = 800;
constexpr int LogicalHeight = 600;

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
bool videoStarted = false;

// Reached through both ScreenSize and WindowCreate, in either order. A failure leaves the flag
// false, so the next call tries again.
bool StartVideo() {
  if (videoStarted) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  videoStarted = true;
  return true;
}

// Touch-screen fingers arrive as finger events; SDL also mirrors them as mouse
// events (which == SDL_TOUCH_MOUSEID), which are dropped so each touch counts once.
bool TranslateFinger(const SDL_TouchFingerEvent& f, InputEvent* out) {
  int w = 0, h = 0;
  // Finger positions are fractions of the window, so they become window pixels first and logical
  // pixels second. In a 1600 by 1200 window, (0.5, 0.25) gives (800, 300) and then (400, 150).
  SDL_GetWindowSize(window, &w, &h);
  float lx = 0, ly = 0;
  SDL_RenderWindowToLogical(renderer, int(f.x * float(w)), int(f.y * float(h)), &lx, &ly);
  // A touch on the black bars beside the picture falls outside the logical area. The test runs on
  // the floats because a cast would turn -0.5 into a valid 0.
  if (lx < 0 || ly < 0 || lx >= LogicalWidth || ly >= LogicalHeight) return false;
  out->kind = InputEvent::Press;
  out->x = int16_t(lx);
  out->y = int16_t(ly);
  return true;
}

}  // namespace

uint32_t ClockMs() {
  static bool started = false;
  if (!started) {
    SDL_InitSubSystem(SDL_INIT_TIMER);
    started = true;
  }
  // The count wraps after 2^32 ms, about 49.7 days. Differences taken in uint32_t, as PlayOneGame
  // does, stay right across one wrap.
  return SDL_GetTicks();
}

void ScreenSize(int* width, int* height) {
  *width = 800;
  *height = 600;
  SDL_DisplayMode mode;
  if (StartVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    *width = mode.w;
    *height = mode.h;
  }
}

// A second call keeps the existing window. When no renderer can be made the window is destroyed
// again, so a non-null window comes with a renderer and a later call can start afresh.
bool WindowCreate(const char* windowClass) {
  if (window) return true;
  // The X11 window class; SDL reads it when it makes the window.
  SDL_SetHint("SDL_VIDEO_X11_WMCLASS", windowClass);
  // SDL_SetHint does not replace a value already in the environment, so the variable itself is
  // overwritten too.
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", windowClass, 1);
  // SDL reads this hint when a texture is created, so it must be set before BackendChainCreated
  // runs.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  // Without this a mouse click could also arrive as a finger event and count twice, since the
  // finger case does not filter by source.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (!StartVideo()) return false;
  int w, h;
  ScreenSize(&w, &h);
  window = SDL_CreateWindow("", 0, 0, w, h, SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN);
  if (!window) return false;
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  // The fallback does not ask for vsync, so presenting may no longer wait for the screen's
  // refresh.
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    SDL_DestroyWindow(window);
    window = nullptr;
    return false;
  }
  SDL_RenderSetLogicalSize(renderer, LogicalWidth, LogicalHeight);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  return true;
}

void WindowShow() {
  if (window) SDL_ShowWindow(window);
}

void WindowHideCursor() { SDL_ShowCursor(SDL_DISABLE); }

// Hands out one translated event a call and swallows the ignored ones on the way: each break
// leaves only the switch, and the loop goes on. False means the queue is empty.
bool WindowPollEvent(InputEvent* event) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
        // With a logical size set, SDL gives mouse positions in logical pixels.
        if (e.button.x < 0 || e.button.y < 0 || e.button.x >= LogicalWidth || e.button.y >= LogicalHeight) break;
        event->kind = InputEvent::Press;
        event->x = int16_t(e.button.x);
        event->y = int16_t(e.button.y);
        return true;
      case SDL_FINGERDOWN:
        if (TranslateFinger(e.tfinger, event)) return true;
        break;
      case SDL_QUIT:
        // Only the kind is set; x and y mean nothing for a close request.
        event->kind = InputEvent::CloseRequest;
        return true;
      default:
        break;
    }
  }
  return false;
}

void ShowMessageBox(const char* title, const char* text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, window);
}

LocalTime GetLocalTime() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // std::tm counts years from 1900 and months from 0: 125 and 0 become 2025 and 1.
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

bool SocketStartup() { return true; }
SocketHandle SocketCreate() { return detail::RealSocketCreate(); }
bool SocketConnect(SocketHandle s, const char* address, uint16_t port) {
  return detail::RealSocketConnect(s, address, port);
}
int SocketSend(SocketHandle s, const void* data, int length) { return detail::RealSocketSend(s, data, length); }
int SocketReceive(SocketHandle s, void* buffer, int capacity) {
  return detail::RealSocketReceive(s, buffer, capacity);
}
int SocketDiscardPending(SocketHandle s) { return detail::RealSocketDiscardPending(s); }
void SocketClose(SocketHandle s) { detail::RealSocketClose(s); }

namespace detail {

// Opens nothing itself: WindowCreate must have succeeded before. Closing the device likewise
// leaves the window and renderer in place for reopening.
bool BackendOpenDevice() { return window != nullptr && renderer != nullptr; }
void BackendCloseDevice() {}
DisplayResult BackendCheckMode(int32_t width, int32_t height, int32_t depth) {
  // The window shows any of the three depths: the texture takes the frame's own format.
  return DisplayResult::Ok;
}

// The texture takes the frame in its own format when the renderer has that
// format; otherwise the frame is widened to XRGB8888 here, row by row, which is
// much faster than leaving the conversion to SDL at every unlock.
int32_t convertFrom = 0;  // 0: frames are copied as they are; 16 or 24: widened

bool RendererHas(Uint32 format) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  for (Uint32 i = 0; i < info.num_texture_formats; ++i)
    if (info.texture_formats[i] == format) return true;
  return false;
}

bool BackendChainCreated(int32_t depth) {
  Uint32 format = depth == 16   ? SDL_PIXELFORMAT_RGB565
                  : depth == 24 ? SDL_PIXELFORMAT_BGR24
                                : SDL_PIXELFORMAT_XRGB8888;
  // Reset first, because an earlier chain may have needed widening. A 16-bit chain on a renderer
  // without RGB565 ends with 16 here and an XRGB8888 texture.
  convertFrom = 0;
  if (depth != 32 && !RendererHas(format)) {
    format = SDL_PIXELFORMAT_XRGB8888;
    convertFrom = depth;
  }
  if (texture) SDL_DestroyTexture(texture);
  texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, LogicalWidth, LogicalHeight);
  return texture != nullptr;
}

void BackendChainReleased() {
  if (texture) SDL_DestroyTexture(texture);
  // The null also makes BackendPresent return early until a new chain is created.
  texture = nullptr;
}

bool renderOnPresent = true;

void BackendPresent(const Surface* primary) {
  if (!texture || drawingDisabled) return;
  void* pixels = nullptr;
  int pitch = 0;
  // If the lock fails, the texture's earlier contents are drawn again below.
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
    // Bytes of real pixels in a row, 1600 for 800 pixels at 16 bits; either pitch may be larger
    // because of padding.
    const std::size_t rowBytes = std::size_t(primary->width) * (primary->depth / 8);
    if (convertFrom != 0) {
      for (int32_t y = 0; y < primary->height; ++y) {
        const uint8_t* src = primary->pixels + std::size_t(y) * primary->pitch;
        uint32_t* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + std::size_t(y) * pitch);
        if (convertFrom == 24)
          WidenRow24(src, dst, primary->width);
        else
          WidenRow16(src, dst, primary->width);
      }
    } else if (pitch == primary->pitch) {
      // Equal pitches put every row at the same offset on both sides, so one copy moves the whole
      // frame, padding included.
      std::memcpy(pixels, primary->pixels, std::size_t(pitch) * primary->height);
    } else {
      for (int32_t y = 0; y < primary->height; ++y)
        std::memcpy(static_cast<uint8_t*>(pixels) + std::size_t(y) * pitch,
                    primary->pixels + std::size_t(y) * primary->pitch, rowBytes);
    }
    SDL_UnlockTexture(texture);
  }
  if (!renderOnPresent) return;
  // Needed each time: the copy covers only the logical area, and the back buffer's contents are
  // undefined after a present.
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
}

}  // namespace detail
}  // namespace plat
