// The pint-tip animation: the beer mat and empty glass, the hand that reaches
// in and lifts the pint, the drinking frames, and the hand that puts the
// empty glass back.
//
// The hand pictures are drawn at the pint's hand position, 162 pixels left of
// and 44 above its full pint (the empty glass stands 7 further right and 3
// lower), and only the shelf strip below y 412 is repainted between their
// frames: so nothing in them lies above their row 42, and the lifted pint
// travels down and towards the player rather than up. Drinking frames are
// whole screens with alpha, the pub showing round the glass.
#include <algorithm>
#include <cmath>

#include "MakeDraw.h"
#include "MakeParts.h"

namespace pack {

namespace {

constexpr int HandW = 320, HandH = 230;
// In a hand picture: the full pint's and the empty glass's top-left corners.
constexpr double PintX = 162, PintY = 44, GlassX = 169, GlassY = 47;

const Rgb Skin = Hex(0xE2A77E);
const Rgb SkinDark = Hex(0xB47650);
const Rgb Sleeve = Hex(0x2C3A5A);

void Capsule(cairo_t* cr, double x0, double y0, double x1, double y1, double r, Rgb c) {
  cairo_set_line_width(cr, 2 * r);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
  cairo_stroke(cr);
}

// A right hand with its sleeve, the wrist at (x, y), pointing along `angle`
// (radians, 0 = to the right), `grip` 0 (open) to 1 (closed round a glass).
void Hand(cairo_t* cr, double x, double y, double angle, double scale, double grip) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  cairo_scale(cr, scale, scale);
  // Sleeve and cuff, running back off the picture.
  cairo_rectangle(cr, -420, -25, 412, 50);
  VerticalGradient(cr, -25, 25, Hex(0x42547A), Hex(0x161E30));
  for (int i = 0; i < 30; ++i) {
    cairo_rectangle(cr, -420 + i * 14, -25, 2, 50);
    Fill(cr, Sleeve, 0.5);
  }
  cairo_rectangle(cr, -14, -23, 10, 46);
  VerticalGradient(cr, -23, 23, Hex(0xF0F0EA), Hex(0xA8A8A0));
  // Palm.
  RoundRect(cr, -6, -21, 44, 42, 14);
  VerticalGradient(cr, -21, 21, Skin, SkinDark);
  // Fingers: straight when open, short and curled when gripping.
  const double length = 34 - 16 * grip;
  for (int i = 0; i < 4; ++i) {
    const double fy = -14 + i * 9.5;
    const double spread = (i - 1.5) * 3 * (1 - grip);
    Capsule(cr, 34, fy, 34 + length, fy + spread, 4.6, i % 2 ? Skin : Hex(0xD89C74));
    if (grip > 0.5) {
      cairo_arc(cr, 34 + length, fy, 4.6, -M_PI / 2, M_PI / 2);
      Fill(cr, SkinDark);
    }
  }
  // Thumb, on top.
  Capsule(cr, 8, -18, 30 + 4 * grip, -30 + 10 * grip, 5.5, Skin);
  cairo_arc(cr, 22, -4, 9, 0, 2 * M_PI);
  Fill(cr, Hex(0xFFFFFF), 0.08);
  cairo_restore(cr);
}

void EmptyGlass(cairo_t* cr, double x, double y, double w, double h) {
  Pint(cr, x, y, w, h, 0, "");
  // Lacing left by the head on the way down.
  for (int i = 0; i < 5; ++i) {
    const double ly = y + h * (0.2 + i * 0.14);
    cairo_move_to(cr, x + w * 0.2, ly);
    cairo_curve_to(cr, x + w * 0.4, ly + 3, x + w * 0.6, ly - 3, x + w * 0.8, ly + 1);
    cairo_set_line_width(cr, 1.2);
    cairo_set_source_rgba(cr, 1, 0.97, 0.88, 0.22);
    cairo_stroke(cr);
  }
  cairo_rectangle(cr, x + w * 0.2, y + h * 0.88, w * 0.6, h * 0.03);
  Fill(cr, Hex(0xE8A53A), 0.6);
}

// Position and size of the glass in hand frame t (0: in its place, 1: brought
// close to the player at the bottom left).
void Carry(double t, double baseX, double baseY, double* x, double* y, double* s) {
  const double e = t * t;
  *x = baseX - 150 * e;
  *y = baseY + 95 * e;
  *s = 1 + 0.6 * e;
}

// The drinking frames: the glass close up, tipping towards the player while
// its level falls, for frame k of 20.
void Tip(Canvas& c, int k) {
  cairo_t* cr = c.cr();
  const double p = (k - 1) / 19.0;
  const double angle = (-5 - 14 * p) * M_PI / 180;
  const double gw = 520, gh = 880;
  auto glassPath = [&](double inset) {
    const double cx = 0, lip = gw * 0.47 - inset, bulge = gw * 0.5 - inset, foot = gw * 0.36 - inset;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - foot, gh);
    cairo_curve_to(cr, cx - foot, gh * 0.6, cx - bulge, gh * 0.4, cx - bulge, gh * 0.17);
    cairo_curve_to(cr, cx - bulge, gh * 0.1, cx - lip, gh * 0.04, cx - lip, inset * 0.5);
    cairo_line_to(cr, cx + lip, inset * 0.5);
    cairo_curve_to(cr, cx + lip, gh * 0.04, cx + bulge, gh * 0.1, cx + bulge, gh * 0.17);
    cairo_curve_to(cr, cx + bulge, gh * 0.4, cx + foot, gh * 0.6, cx + foot, gh);
    cairo_close_path(cr);
  };
  cairo_save(cr);
  cairo_translate(cr, 400, 28);
  cairo_rotate(cr, angle);
  glassPath(0);
  cairo_set_source_rgba(cr, 0.85, 0.9, 0.95, 0.14);
  cairo_fill(cr);
  // The beer: below a level that stays level on the screen.
  cairo_save(cr);
  glassPath(14);
  cairo_clip(cr);
  cairo_identity_matrix(cr);
  const double level = 70 + 560 * p;
  cairo_rectangle(cr, 0, level, 800, 600 - level + 1);
  cairo_pattern_t* b = cairo_pattern_create_linear(0, level, 0, 600);
  cairo_pattern_add_color_stop_rgba(b, 0, 0.98, 0.7, 0.2, 0.93);
  cairo_pattern_add_color_stop_rgba(b, 1, 0.62, 0.3, 0.05, 0.97);
  cairo_set_source(cr, b);
  cairo_fill(cr);
  cairo_pattern_destroy(b);
  for (int i = 0; i < 120; ++i) {
    const double bx = 800 * Noise(i, k, 9), by = level + (600 - level) * Noise(i, 2 * k, 9);
    cairo_arc(cr, bx, by, 1 + 2.5 * Noise(i, 3, 9), 0, 2 * M_PI);
    Fill(cr, Hex(0xFFF0C0), 0.45);
  }
  // Foam riding on the surface.
  cairo_rectangle(cr, 0, level - 22, 800, 26);
  cairo_pattern_t* f = cairo_pattern_create_linear(0, level - 22, 0, level + 4);
  cairo_pattern_add_color_stop_rgba(f, 0, 1, 0.99, 0.94, 0.0);
  cairo_pattern_add_color_stop_rgba(f, 0.3, 1, 0.99, 0.94, 0.95);
  cairo_pattern_add_color_stop_rgba(f, 1, 0.93, 0.82, 0.6, 0.95);
  cairo_set_source(cr, f);
  cairo_fill(cr);
  cairo_pattern_destroy(f);
  cairo_restore(cr);
  // Rim and highlights.
  glassPath(2);
  cairo_set_line_width(cr, 5);
  cairo_set_source_rgba(cr, 0.95, 0.97, 1, 0.6);
  cairo_stroke(cr);
  cairo_move_to(cr, -gw * 0.36, gh * 0.1);
  cairo_curve_to(cr, -gw * 0.42, gh * 0.3, -gw * 0.36, gh * 0.5, -gw * 0.3, gh * 0.7);
  cairo_set_line_width(cr, 22);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

bool MakePintTip(const std::string& dir) {
  const std::string t = dir + "/Graphic_resource/Main/Pinttips/";
  bool ok = true;
  {
    Canvas c(75, 24);
    BeerMat(c.cr(), 0, 0, 75, 24);
    ok = WriteTga(t + "beer-mat.tga", c) && ok;
  }
  {
    Canvas c(57, 115);
    EmptyGlass(c.cr(), 0, 0, 57, 115);
    ok = WriteTga(t + "empty-glass.tga", c) && ok;
  }
  // The empty hand reaching in: frame 8 holds the pint where it stands.
  for (int k = 1; k <= 8; ++k) {
    Canvas c(HandW, HandH);
    const double u = k / 8.0, e = 1 - (1 - u) * (1 - u);
    Hand(c.cr(), -70 + (PintX - 12 + 70) * e, 250 + (PintY + 81 - 250) * e, (-40 + 30 * e) * M_PI / 180, 1,
         k == 8 ? 1 : 0.15 * u);
    ok = WriteTga(t + "handempty" + std::to_string(k) + ".tga", c) && ok;
  }
  // The hand lifting the full pint off the bar and towards the player.
  for (int k = 1; k <= 10; ++k) {
    Canvas c(HandW, HandH);
    double x, y, s;
    Carry((k - 1) / 9.0, PintX, PintY, &x, &y, &s);
    Pint(c.cr(), x, y, 71 * s, 121 * s, 1, "");
    Hand(c.cr(), x - 12 * s, y + 81 * s, -10 * M_PI / 180, s, 1);
    ok = WriteTga(t + "handpintfull" + std::to_string(k) + ".tga", c) && ok;
  }
  // The hand with the empty glass, shown from frame 6 (close) to frame 1 (set
  // down in its place on the mat).
  for (int k = 1; k <= 6; ++k) {
    Canvas c(HandW, HandH);
    double x, y, s;
    Carry((k - 1) / 5.0, GlassX, GlassY, &x, &y, &s);
    EmptyGlass(c.cr(), x, y, 57 * s, 115 * s);
    Hand(c.cr(), x - 19 * s, y + 78 * s, -10 * M_PI / 180, s, 1);
    ok = WriteTga(t + "handpintempty" + std::to_string(k) + ".tga", c) && ok;
  }
  for (int k = 1; k <= 20; ++k) {
    Canvas c(800, 600);
    Tip(c, k);
    ok = WriteTga(t + "PintTip" + std::to_string(k) + ".tga", c) && ok;
  }
  return ok;
}

}  // namespace pack
