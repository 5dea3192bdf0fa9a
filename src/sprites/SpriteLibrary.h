// The sprite library: 32-bit pictures registered by file name, the program's
// own TGA reader, and sprite drawing with alpha or the magenta key.
//
// Picture surfaces are plat::Surface of depth 32 in system memory, bytes blue,
// green, red, alpha, with source colour key 0x00FF00FF (magenta). A picture
// may be a vertical strip of equal frames; GetImage gives a frame's source
// rectangle and DrawSprite draws it. Everything runs on the game thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Display.h"

// One registered picture. Frames are rows of height / frames each, frame 0 at
// the top; rows left over at the bottom belong to no frame.
struct ImageRecord {
  std::string name;  // as given to LoadImageFile
  int32_t width;
  int32_t height;    // the whole strip
  int32_t frames;
};

// The one sprite library of the run.
struct SpriteLibrary {
  int32_t displayWidth = 0;   // of the back buffer: 800 in this game
  int32_t displayHeight = 0;  // 600
  int32_t displayDepth = 0;   // 32, 24 or 16
  uint32_t transparentLow = 0x00FF00FF;   // magenta: the colour key of every picture
  uint32_t transparentHigh = 0x00FF00FF;
  plat::Rect frameRect{};     // what GetImage fills and returns
  std::vector<ImageRecord> registry;  // in load order
};
extern SpriteLibrary Sprites;

// Called by InitDisplay with the back buffer every sprite is drawn onto; takes
// the display's size and depth from it (null leaves them 0, so the plain
// drawing path then draws nothing).
void InitSpriteLibrary(plat::Surface* backBuffer);

// Forgets every registered picture (the surfaces stay with their owners).
// Runs at program end.
void ShutdownSpriteLibrary();

// A new, zero-filled 32-bit picture surface with the transparent colour as its
// source colour key; null on failure.
plat::Surface* CreateImageSurface(int32_t width, int32_t height);

// Loads a picture file into a new picture surface and registers it with
// `frames` frames. Names containing ".tga" or ".TGA" are read by DecodeTga,
// every other name by the platform's picture codec. Null (and nothing
// registered) when the name is null or the file cannot be read or decoded.
// The same file loaded twice gives two surfaces and two records.
plat::Surface* LoadImageFile(const char* name, int32_t frames);
plat::Surface* LoadSingleImage(const char* name);

// The TGA reader: 32-bit true-colour files, raw (type 2) or run-length (type
// 10), rows stored bottom first whatever the descriptor byte says. Null when
// the file is rejected.
plat::Surface* DecodeTga(const char* name);

// The source rectangle of frame `frame` of the first registered picture whose
// name is a case-blind prefix of `name` and that has that frame; null when
// there is none. The rectangle is the library's one frame rectangle: use it
// before the next call.
const plat::Rect* GetImage(const char* name, int32_t frame);

// Draws `source` of `picture` (the whole picture when null) onto `target` with
// its top-left corner at (x, y).
//   scaleX, scaleY: 1.0 for none; the destination is width * scale, truncated.
//   angle: degrees clockwise about the unscaled centre of the destination.
//   useAlpha: blend with the picture's alpha; false: opaque except magenta.
//   opacity: multiplies alpha; 0.0 switches it off (the same as 1.0).
//   gamma: 0.0 for none.
// Any of angle, opacity, gamma or useAlpha takes the compositing path (every
// game sprite: the game passes opacity 1); otherwise the plain keyed copy,
// clipped to the display. True when the draw succeeded; false for a missing
// picture or target, or a draw that failed (nothing is reported).
bool DrawSprite(plat::Surface* picture, const plat::Rect* source, plat::Surface* target, int32_t x, int32_t y,
                float scaleX, float scaleY, float angle, bool useAlpha, float opacity, float gamma);
