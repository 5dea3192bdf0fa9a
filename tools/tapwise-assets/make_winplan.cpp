// The prize ladder column, the pints, the win frame and the prize amounts.
//
// The ladder's board is drawn at (29, 0); its rungs hold the value pictures at
// x 141 and the round markers at x 40, rung 0 (round 1) at the bottom, y 340,
// and rung 6 at the top, y 66. Value frames follow the game's mapping of a
// ladder entry: frame 0 for a rung without money, frames 1 to 10 for 1 to 10
// pounds, then 12, 14, 16, 18 and 20 pounds. The pint picture has the same
// money frames, frame 0 unlabelled, and frames 16 to 21 for the rungs -1 to -6,
// labelled with their round.
#include <algorithm>
#include <cmath>

#include "MakeDraw.h"
#include "MakeParts.h"
#include "MakeScene.h"

namespace pack {

namespace {

const int RungY[7] = {340, 295, 249, 203, 158, 112, 66};

// The pound amount of value frame 1 to 15.
int Pounds(int frame) { return frame <= 10 ? frame : 10 + 2 * (frame - 10); }
std::string Money(int frame) { return "\xC2\xA3" + std::to_string(Pounds(frame)); }

void LadderBoard(Canvas& c) {
  cairo_t* cr = c.cr();
  const int w = c.width(), h = c.height();
  // A soft shadow to the right, then the board.
  RoundRect(cr, 4, 4, w - 4, h - 4, 14);
  Fill(cr, Hex(0x000000), 0.35);
  Canvas wood(w, h);
  Wood(wood, 0, 0, w, h, Hex(0x4A2814), 0, 91);
  RoundRect(cr, 0, 0, w - 4, h - 6, 12);
  cairo_set_source_surface(cr, wood.surface(), 0, 0);
  cairo_fill(cr);
  BrassFrame(cr, 0, 0, w - 4, h - 6, 5, 12);
  UseFace(cr, Face::SerifBold, 18);
  Text(cr, "PRIZE LADDER", (w - 4) / 2.0, 36, Align::Centre, colour::BrassLight);
  cairo_rectangle(cr, 14, 46, w - 34, 2);
  Fill(cr, colour::BrassDark);
  for (int i = 0; i < 7; ++i) {
    const double y = RungY[i];
    RoundRect(cr, 8, y - 2, w - 14, 42, 6);
    Fill(cr, Hex(0x1A0E06), 0.85);
    UseFace(cr, Face::SansCondBold, 17);
    TextInBox(cr, "ROUND " + std::to_string(i + 1), 11, y, 96, 40, Hex(0x8A7A66), false);
    if (i == 3) {
      cairo_rectangle(cr, 14, y + 42, w - 34, 1.5);
      Fill(cr, colour::Amber, 0.7);
    }
  }
  UseFace(cr, Face::Sans, 11);
  Text(cr, "bonus rounds 4 to 7 pay cash", (w - 4) / 2.0, 396, Align::Centre, colour::Cream, 0.8);
}

void Value(Canvas& c, int f, bool green) {
  cairo_t* cr = c.cr();
  const Rgb ink = green ? Hex(0x6CFF6A) : Hex(0x9A8C78);
  if (green) Glow(cr, 28, 20, 34, Hex(0x40FF40), 0.35);
  if (f == 0) {
    // No money on this rung: a small pint.
    Pint(cr, 18, 3, 20, 34, 1, "", false);
    if (!green) {
      cairo_rectangle(cr, 0, 0, 56, 40);
      Fill(cr, Hex(0x1A0E06), 0.45);
    }
    return;
  }
  UseFace(cr, Face::SansBold, f >= 10 ? 19 : 22);
  TextInBox(cr, Money(f), 0, 0, 56, 40, ink, true);
}

void RoundMarker(Canvas& c, int f) {
  cairo_t* cr = c.cr();
  RoundRect(cr, 0, 0, 96, 40, 6);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 40);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.35, 0.95, 0.35);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.06, 0.45, 0.1);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  UseFace(cr, Face::SansCondBold, 17);
  TextInBox(cr, "ROUND " + std::to_string(f + 1), 0, 0, 96, 40, Hex(0xFFFFFF), true);
}

void WinFrame(Canvas& c) {
  cairo_t* cr = c.cr();
  // A gilt border round the screen and the plate for the prize (drawn at
  // 213, 195); the middle is keyed so the clip's last frame shows through.
  BrassFrame(cr, 0, 0, 800, 600, 26, 0);
  RoundRect(cr, 150, 24, 500, 86, 16);
  Fill(cr, Hex(0x2A0A0A));
  BrassFrame(cr, 150, 24, 500, 86, 6, 16);
  UseFace(cr, Face::SerifBold, 46);
  TextInBox(cr, "YOU\xE2\x80\x99VE WON!", 160, 30, 480, 74, colour::BrassLight);
  RoundRect(cr, 188, 172, 424, 176, 18);
  Fill(cr, Hex(0x140A04));
  BrassFrame(cr, 188, 172, 424, 176, 8, 18);
  UseFace(cr, Face::Serif, 22);
  RoundRect(cr, 240, 470, 320, 60, 12);
  Fill(cr, Hex(0x140A04));
  BrassFrame(cr, 240, 470, 320, 60, 4, 12);
  TextInBox(cr, "paid into your bank", 250, 476, 300, 48, colour::Cream, false);
}

void PrizeAmount(Canvas& c, int f) {
  cairo_t* cr = c.cr();
  Glow(cr, 187, 65, 200, Hex(0xFFC040), 0.45);
  UseFace(cr, Face::SerifBold, 104);
  TextInBox(cr, Money(f + 1), 0, 0, 374, 130, Hex(0xFFD860), true);
}

template <typename Draw>
bool TgaStrip(const std::string& path, int w, int h, int frames, Draw draw) {
  Canvas strip(w, h * frames);
  for (int f = 0; f < frames; ++f) {
    Canvas one(w, h);
    draw(one, f);
    cairo_set_source_surface(strip.cr(), one.surface(), 0, f * h);
    cairo_paint(strip.cr());
  }
  return WriteTga(path, strip);
}

}  // namespace

bool MakeWinPlan(const std::string& dir) {
  const std::string m = dir + "/Graphic_resource/Main/";
  bool ok = true;
  ok = TgaStrip(m + "winplanback.tga", 172, 410, 1, [](Canvas& c, int) { LadderBoard(c); }) && ok;
  ok = TgaStrip(m + "ValuesGrey.tga", 56, 40, 16, [](Canvas& c, int f) { Value(c, f, false); }) && ok;
  ok = TgaStrip(m + "ValuesGreen.tga", 56, 40, 16, [](Canvas& c, int f) { Value(c, f, true); }) && ok;
  {
    Canvas c(96, 40 * 7);
    for (int f = 0; f < 7; ++f) {
      Canvas one(96, 40);
      RoundMarker(one, f);
      cairo_set_source_surface(c.cr(), one.surface(), 0, f * 40);
      cairo_paint(c.cr());
    }
    ok = WriteBmp(m + "RoundsGreen.bmp", c, true) && ok;
  }
  // 71 x 121: the round-pint flash box.
  ok = TgaStrip(m + "PintOn.tga", 71, 121, 22, [](Canvas& c, int f) {
         std::string label;
         if (f >= 1 && f <= 15) label = Money(f);
         if (f >= 16) label = std::to_string(f - 15);
         Pint(c.cr(), 0, 0, 71, 121, 1, label, f >= 1 && f <= 15);
       }) && ok;
  {
    Canvas c(800, 600);
    WinFrame(c);
    ok = WriteBmp(m + "Winframe.bmp", c, true) && ok;
  }
  ok = TgaStrip(m + "prizeamounts.tga", 374, 130, 15, PrizeAmount) && ok;
  return ok;
}

}  // namespace pack
