// Scenery shared by the screens, the question area and the clips.
#pragma once
#include <string>

#include "MakeDraw.h"

namespace pack {

// Flock wallpaper over rows y0 to y1, darker towards the top.
void Wallpaper(Canvas& c, int y0, int y1, Rgb paper, uint32_t seed);
// Wood panelling over rows y0 to y1 with a brass dado rail on top.
void Panelling(Canvas& c, int y0, int y1, uint32_t seed);
// The bar: its top from `top`, its front from `front` to the bottom, a foot rail.
void BarCounter(Canvas& c, int top, int front, uint32_t seed);
// A wall lamp with its glow, the shade's top at (x, y).
void Sconce(cairo_t* cr, double x, double y);
// A beer engine handle standing on the bar at (x, base).
void HandPump(cairo_t* cr, double x, double base, const std::string& clip, Rgb clipColour);
// A brass plaque with rivets and one line of text.
void Plaque(cairo_t* cr, double x, double y, double w, double h, const std::string& text, double size);
// Chalk writing.
void ChalkText(cairo_t* cr, const std::string& t, double x, double y, Align a, double size, Face face, Rgb c);
// A chalkboard in a wooden frame.
void FramedBoard(Canvas& c, int x, int y, int w, int h, uint32_t seed);

}  // namespace pack
