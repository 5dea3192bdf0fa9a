// Drawing helpers and picture writers for `make`.
#include <mutex>
#include <vector>
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "MakeDraw.h"

namespace pack {

// Gives the asset makers a cairo canvas, text, shapes, procedural textures and file writers. Most
// helpers draw through the canvas's cairo context, while Wood and Chalkboard write pixels directly
// through Row, between a flush and a mark-dirty call. Text needs UseFace first on the same
// context, because measuring and showing both use the font set there. The canvas holds
// premultiplied ARGB; the BMP, PCX and TGA writers turn it into their own layouts in memory and
// hand the bytes to WriteBytes. Textures come from a hash rather than a random generator, so equal
// arguments give equal pixels.
Canvas::Canvas(int width, int height) : width_(width), height_(height) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cr_ = cairo_create(surface_);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// The flush makes pending cairo drawing reach memory before it is read. Pixels are native
// 0xAARRGGBB words with colour premultiplied by alpha. The row number is not checked, so callers
// keep it within 0..height-1, and whoever writes through the pointer must mark the surface dirty
// afterwards.
uint32_t* Canvas::Row(int y) {
  cairo_surface_flush(surface_);
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_) +
                                     std::size_t(y) * cairo_image_surface_get_stride(surface_));
}

void Canvas::SavePng(const std::string& path) { cairo_surface_write_to_png(surface_, path.c_str()); }

// ---------------------------------------------------------------- faces

namespace {

// Indexed by the Face value, so the order here must match the enum; the assertion below compares
// only the number of entries.
const char* const FaceFiles[] = {
    "DejaVuSans.ttf",       "DejaVuSans-Bold.ttf",  "DejaVuSansCondensed-Bold.ttf", "DejaVuSerif.ttf",
    "DejaVuSerif-Bold.ttf", "DejaVuSerifCondensed-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
};
static_assert(sizeof FaceFiles / sizeof FaceFiles[0] == std::size_t(Face::Count));

// FreeType faces are not shared between threads: each thread that draws text
// opens its own library and faces, and keeps them until the program ends.
struct Faces {
  FT_Library library = nullptr;
  cairo_font_face_t* faces[std::size_t(Face::Count)] = {};
  cairo_font_options_t* options = nullptr;

  // Opens every typeface at once, so a missing font ends the program at a thread's first use of
  // text, not halfway through its pictures.
  Faces() {
    FT_Init_FreeType(&library);
    options = cairo_font_options_create();
    // Outlines unhinted, positions unrounded: the same pixels on every run
    // whatever the system's font settings say.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    for (std::size_t i = 0; i < std::size_t(Face::Count); ++i) {
      std::string path = std::string("/usr/share/fonts/truetype/dejavu/") + FaceFiles[i];
      FT_Face face = nullptr;
      if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "tapwise-assets: cannot open the typeface %s (package fonts-dejavu-core)\n",
                     path.c_str());
        std::exit(1);
      }
      // The cairo face uses the FreeType face without taking ownership, so the FreeType face has
      // to stay open as long as cairo may draw with it. Nothing here closes it.
      faces[i] = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
    }
  }
};

// Every thread's faces stay reachable from here until the program ends (a
// thread that finishes early would otherwise drop them unreleased).
// (Never destroyed itself: the faces must outlive every static destructor
// that may still draw, and cairo's own caches hold on to them.)
std::mutex AllFacesLock;
std::vector<Faces*>* const AllFaces = new std::vector<Faces*>;

Faces& ThreadFaces() {
  // The lambda runs once per thread, on its first call. The lock guards only the shared list;
  // later calls return the thread's own pointer without locking.
  thread_local Faces* faces = [] {
    Faces* f = new Faces;
    std::lock_guard<std::mutex> hold(AllFacesLock);
    AllFaces->push_back(f);
    return f;
  }();
  return *faces;
}

}  // namespace

// The face, size and options stay set on the context until changed or until a cairo_restore undoes
// them.
void UseFace(cairo_t* cr, Face face, double pixels) {
  Faces& f = ThreadFaces();
  cairo_set_font_face(cr, f.faces[std::size_t(face)]);
  cairo_set_font_size(cr, pixels);
  cairo_set_font_options(cr, f.options);
}

// The result depends on the font currently set on the context and is in its current user units, so
// measure under the same font and scale as the drawing.
cairo_text_extents_t Measure(cairo_t* cr, const std::string& utf8) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, utf8.c_str(), &e);
  return e;
}

// y is the baseline, and x is the left end, middle or right end according to align. Alignment uses
// the advance, not the inked width: an advance of 100 centred on 400 starts at 350.
void Text(cairo_t* cr, const std::string& utf8, double x, double y, Align align, Rgb c, double alpha) {
  cairo_text_extents_t e = Measure(cr, utf8);
  double left = x;
  if (align == Align::Centre) left = x - e.x_advance / 2;
  if (align == Align::Right) left = x - e.x_advance;
  cairo_move_to(cr, left, y);
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
  cairo_show_text(cr, utf8.c_str());
  // Showing text leaves a current point at its end; without this, an arc drawn next would be
  // joined to it by a line.
  cairo_new_path(cr);
}

// Centres the ink itself, not the advance and baseline. In a box 40 high at y = 0, ink 20 high
// with a y bearing of -18 gets its baseline at 28 and covers 10 to 30. Strings with and without
// descenders therefore get different baselines in the same box.
void TextInBox(cairo_t* cr, const std::string& utf8, double x, double y, double w, double h, Rgb c, bool shadow) {
  cairo_text_extents_t e = Measure(cr, utf8);
  double left = x + (w - e.width) / 2 - e.x_bearing;
  double base = y + (h - e.height) / 2 - e.y_bearing;
  if (shadow) {
    cairo_move_to(cr, left + 1.5, base + 1.5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_show_text(cr, utf8.c_str());
  }
  cairo_move_to(cr, left, base);
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
  cairo_show_text(cr, utf8.c_str());
  cairo_new_path(cr);
}

// ---------------------------------------------------------------- shapes

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Keeps the corner arcs from overlapping: a 20 by 10 box with radius 8 uses 5, which gives
  // half-round ends.
  r = std::min(r, std::min(w, h) / 2);
  // Starts a separate outline without a joining line and without dropping earlier ones; BrassFrame
  // relies on this to put two outlines in one path.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Fills the current path and clears it, so a shape that also needs an outline must be filled with
// cairo_fill_preserve instead.
void Fill(cairo_t* cr, Rgb c, double alpha) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
  cairo_fill(cr);
}

// Colours whatever path the caller has built, then clears it. Parts above y0 or below y1 take the
// nearer end colour.
void VerticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, alpha);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, alpha);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// Hashes the arguments to a value from 0 up to but not including 1. Unsigned arithmetic wraps by
// definition, so negative coordinates and large products are fine, and the result never depends on
// earlier calls.
double Noise(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / double(0x1000000);
}

double SmoothNoise(double x, double y, uint32_t seed) {
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  double fx = x - x0, fy = y - y0;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  double a = Noise(x0, y0, seed), b = Noise(x0 + 1, y0, seed);
  double c = Noise(x0, y0 + 1, seed), d = Noise(x0 + 1, y0 + 1, seed);
  return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

namespace {

// Out-of-range channels are clamped, so textures may overshoot. Alpha is always full, which makes
// the premultiplied and straight values the same.
uint32_t Pack(double r, double g, double b) {
  auto q = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return 0xFF000000u | q(r) << 16 | q(g) << 8 | q(b);
}

}  // namespace

// Replaces the pixels in the rectangle, alpha included, and ignores any transform or clip set on
// the context. The loop bounds cut the rectangle to the canvas, so it may hang over an edge.
void Wood(Canvas& canvas, int x, int y, int w, int h, Rgb base, int plank, uint32_t seed) {
  cairo_surface_flush(canvas.surface());
  for (int j = std::max(0, y); j < std::min(canvas.height(), y + h); ++j) {
    uint32_t* row = canvas.Row(j);
    // With planks of 20, row 45 of the rectangle is row 5 of board 2. A plank of 0 or less makes
    // the whole area one board.
    int board = plank > 0 ? (j - y) / plank : 0;
    int inBoard = plank > 0 ? (j - y) % plank : j - y;
    for (int i = std::max(0, x); i < std::min(canvas.width(), x + w); ++i) {
      // Shifting the grain 131 pixels per board, along with a seed per board below, stops streaks
      // from running on across a joint.
      double u = i + board * 131.0;
      // Cells 70 pixels wide and 2.5 high stretch the noise into horizontal grain.
      double streak = SmoothNoise(u / 70.0, j / 2.5, seed + board);
      double wave = std::sin((j + 6 * SmoothNoise(u / 40.0, j / 30.0, seed + 7)) * 0.9 + u * 0.004);
      double fine = Noise(i, j, seed + 3);
      // Brightness runs from about 0.66 to 1.15 of the base colour; Pack clamps what goes over.
      double k = 0.72 + 0.32 * streak + 0.06 * wave + 0.05 * fine;
      // Darkens the first and last row of each board, so two neighbours share a seam two pixels
      // deep.
      if (plank > 0 && (inBoard == 0 || inBoard == plank - 1)) k *= 0.55;
      row[i] = Pack(base.r * k, base.g * k, base.b * k);
    }
  }
  // Tells cairo that the pixels changed behind its back; otherwise later drawing could work from a
  // stale copy.
  cairo_surface_mark_dirty(canvas.surface());
}

void Chalkboard(Canvas& canvas, int x, int y, int w, int h, uint32_t seed) {
  cairo_surface_flush(canvas.surface());
  const Rgb b = colour::ChalkBoard;
  for (int j = std::max(0, y); j < std::min(canvas.height(), y + h); ++j) {
    uint32_t* row = canvas.Row(j);
    for (int i = std::max(0, x); i < std::min(canvas.width(), x + w); ++i) {
      double s = SmoothNoise(i / 45.0, j / 25.0, seed);
      // The same amount is added to all three channels, at most 0.055 or about 14 levels of 255,
      // so the board only gets lighter than its base colour.
      double k = 0.04 * s + 0.015 * Noise(i, j, seed + 1);
      row[i] = Pack(b.r + k, b.g + k, b.b + k);
    }
  }
  cairo_surface_mark_dirty(canvas.surface());
}

void BrassPlate(cairo_t* cr, double x, double y, double w, double h, double radius) {
  RoundRect(cr, x, y, w, h, radius);
  // The gradient line leans to the right, which slants the shine. The close stops at 0.45 and 0.55
  // make a quick change of tone across the middle.
  cairo_pattern_t* p = cairo_pattern_create_linear(x, y, x + w * 0.3, y + h);
  cairo_pattern_add_color_stop_rgb(p, 0, colour::BrassLight.r, colour::BrassLight.g, colour::BrassLight.b);
  cairo_pattern_add_color_stop_rgb(p, 0.45, colour::Brass.r, colour::Brass.g, colour::Brass.b);
  cairo_pattern_add_color_stop_rgb(p, 0.55, 0.85, 0.66, 0.30);
  cairo_pattern_add_color_stop_rgb(p, 1, colour::BrassDark.r, colour::BrassDark.g, colour::BrassDark.b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void BrassFrame(cairo_t* cr, double x, double y, double w, double h, double t, double radius) {
  cairo_save(cr);
  // With two outlines in one path, the even-odd rule fills only the ring between them. The closing
  // restore puts the caller's fill rule back.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  RoundRect(cr, x, y, w, h, radius);
  // Taking the thickness off the radius keeps the inner corners parallel to the outer ones: radius
  // 12 and thickness 4 give 8. A frame thicker than its radius gets square inner corners.
  RoundRect(cr, x + t, y + t, w - 2 * t, h - 2 * t, std::max(0.0, radius - t));
  cairo_pattern_t* p = cairo_pattern_create_linear(x, y, x, y + h);
  cairo_pattern_add_color_stop_rgb(p, 0, colour::BrassLight.r, colour::BrassLight.g, colour::BrassLight.b);
  cairo_pattern_add_color_stop_rgb(p, 0.5, colour::Brass.r, colour::Brass.g, colour::Brass.b);
  cairo_pattern_add_color_stop_rgb(p, 1, colour::BrassDark.r, colour::BrassDark.g, colour::BrassDark.b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // A thin dark line inside and a light one outside give the frame its bevel.
  RoundRect(cr, x + t - 0.5, y + t - 0.5, w - 2 * t + 1, h - 2 * t + 1, std::max(0.0, radius - t));
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgba(cr, 0.2, 0.12, 0.02, 0.9);
  cairo_stroke(cr);
  // The half-pixel offset centres a line of width 1 on whole pixels when the coordinates are
  // integers, so it stays sharp.
  RoundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, radius);
  cairo_set_source_rgba(cr, 1, 0.95, 0.75, 0.6);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void Glow(cairo_t* cr, double x, double y, double radius, Rgb c, double alpha) {
  cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, radius);
  cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, alpha);
  // Drops to 35% of the strength at 0.4 of the radius and then fades to nothing, so the edge of
  // the circle does not show.
  cairo_pattern_add_color_stop_rgba(p, 0.4, c.r, c.g, c.b, alpha * 0.35);
  cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void Rivet(cairo_t* cr, double x, double y, double r) {
  // Moving the inner centre up and left by a third of the radius makes the rivet look lit from the
  // upper left.
  cairo_pattern_t* p = cairo_pattern_create_radial(x - r / 3, y - r / 3, 0, x, y, r);
  cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.95, 0.75);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.4, 0.28, 0.08);
  cairo_set_source(cr, p);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// ---------------------------------------------------------------- the pint

namespace {

// The outline of a nonic glass in the box: narrow foot, a bulge near the top
// and a slightly narrower lip.
void GlassPath(cairo_t* cr, double x, double y, double w, double h, double inset) {
  const double cx = x + w / 2;
  // Half widths measured from the centre line: a glass 100 wide has 36 at the foot, 50 at the
  // bulge and 47 at the lip. The inset moves the sides in fully, but top and bottom by only 0.6 of
  // it.
  const double foot = w * 0.36 - inset, bulge = w * 0.5 - inset, lip = w * 0.47 - inset;
  const double top = y + inset * 0.6, bottom = y + h - inset * 0.6, bulgeY = y + h * 0.17;
  // Discards the path in progress, unlike RoundRect, so the glass outline cannot be combined with
  // an earlier one.
  cairo_new_path(cr);
  cairo_move_to(cr, cx - foot, bottom);
  cairo_curve_to(cr, cx - foot - w * 0.02, bottom - h * 0.3, cx - bulge, bulgeY + h * 0.25, cx - bulge, bulgeY);
  cairo_curve_to(cr, cx - bulge, bulgeY - h * 0.06, cx - lip, top + h * 0.04, cx - lip, top);
  cairo_line_to(cr, cx + lip, top);
  cairo_curve_to(cr, cx + lip, top + h * 0.04, cx + bulge, bulgeY - h * 0.06, cx + bulge, bulgeY);
  cairo_curve_to(cr, cx + bulge, bulgeY + h * 0.25, cx + foot + w * 0.02, bottom - h * 0.3, cx + foot, bottom);
  cairo_close_path(cr);
}

}  // namespace

// Layers go from back to front: tint, beer, foam, glass base, highlights, then the label. beer is
// the filled fraction from 0 to 1; at 0 the glass is empty, and an empty label leaves out the
// badge.
void Pint(cairo_t* cr, double x, double y, double w, double h, double beer, const std::string& label, bool bonus) {
  cairo_save(cr);
  // The glass itself: a faint tint, brighter at the rims.
  GlassPath(cr, x, y, w, h, 0);
  cairo_set_source_rgba(cr, 0.85, 0.9, 0.95, 0.16);
  cairo_fill(cr);

  // The beer, clipped to the inside of the glass above its thick base.
  const double base = h * 0.07;
  const double inside = h - base;
  if (beer > 0) {
    cairo_save(cr);
    // An inset of 5% of the width leaves a clear wall of glass between the beer and the outline.
    GlassPath(cr, x, y, w, h, w * 0.05);
    cairo_clip(cr);
    // Only a nearly full glass gets a proper head. At height 150, beer 1 gives 16.5, while beer
    // 0.5 gives a film of 1.5; foam is drawn only when this is above 1.
    const double head = beer > 0.97 ? h * 0.11 : h * 0.02 * beer;
    // The level is measured up from the top of the thick base. At height 150 the base takes 10.5,
    // so beer 1 reaches y and beer 0.5 reaches y + 69.75.
    const double level = y + h - base - inside * beer;
    // Starts a little below the level but inside the foam's depth, so the foam overlaps the beer
    // and leaves no gap.
    cairo_rectangle(cr, x, level + head * 0.6, w, y + h - base - level);
    cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + w, 0);
    const Rgb deep = bonus ? Hex(0x7A2E0E) : Hex(0x9A4E0C);
    const Rgb bright = bonus ? Hex(0xD6742A) : Hex(0xF2A72E);
    cairo_pattern_add_color_stop_rgba(p, 0, deep.r, deep.g, deep.b, 0.97);
    cairo_pattern_add_color_stop_rgba(p, 0.35, bright.r, bright.g, bright.b, 0.95);
    cairo_pattern_add_color_stop_rgba(p, 0.7, (deep.r + bright.r) / 2, (deep.g + bright.g) / 2,
                                      (deep.b + bright.b) / 2, 0.96);
    cairo_pattern_add_color_stop_rgba(p, 1, deep.r * 0.8, deep.g * 0.8, deep.b * 0.8, 0.98);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Rising bubbles.
    for (int i = 0; i < int(22 * beer); ++i) {
      // Places depend only on the bubble's number and the glass's box and fill, so bubbles do not
      // flicker at random from one clip frame to the next.
      double bx = x + w * (0.25 + 0.5 * Noise(i, 1, 77));
      double by = level + head + (y + h - base - level - head) * Noise(i, 2, 77);
      cairo_arc(cr, bx, by, 0.5 + 0.8 * Noise(i, 3, 77), 0, 2 * M_PI);
      cairo_set_source_rgba(cr, 1, 0.93, 0.7, 0.55);
      cairo_fill(cr);
    }
    // The head: creamy foam with a domed top.
    if (head > 1) {
      cairo_move_to(cr, x, level + head);
      cairo_line_to(cr, x, level + head * 0.2);
      cairo_curve_to(cr, x + w * 0.3, level - head * 0.35, x + w * 0.7, level - head * 0.35, x + w, level + head * 0.2);
      cairo_line_to(cr, x + w, level + head);
      cairo_close_path(cr);
      cairo_pattern_t* f = cairo_pattern_create_linear(0, level - head * 0.3, 0, level + head);
      cairo_pattern_add_color_stop_rgba(f, 0, 1, 0.99, 0.94, 1);
      cairo_pattern_add_color_stop_rgba(f, 1, 0.93, 0.84, 0.64, 1);
      cairo_set_source(cr, f);
      cairo_fill(cr);
      cairo_pattern_destroy(f);
    }
    cairo_restore(cr);
  }

  // The thick glass base.
  cairo_save(cr);
  GlassPath(cr, x, y, w, h, 0);
  // This clip has its own save and restore, so it trims the base to the glass without cutting the
  // rim strokes that follow.
  cairo_clip(cr);
  cairo_rectangle(cr, x, y + h - base, w, base);
  cairo_set_source_rgba(cr, 0.85, 0.92, 0.95, 0.45);
  cairo_fill(cr);
  cairo_restore(cr);

  // Rims and highlights.
  GlassPath(cr, x, y, w, h, 0.8);
  cairo_set_line_width(cr, 1.6);
  cairo_set_source_rgba(cr, 0.95, 0.97, 1, 0.55);
  cairo_stroke(cr);
  cairo_move_to(cr, x + w * 0.2, y + h * 0.12);
  cairo_curve_to(cr, x + w * 0.12, y + h * 0.35, x + w * 0.2, y + h * 0.7, x + w * 0.25, y + h * 0.88);
  cairo_set_line_width(cr, std::max(1.5, w * 0.05));
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  cairo_stroke(cr);
  cairo_move_to(cr, x + w * 0.08, y + h * 0.16);
  cairo_line_to(cr, x + w * 0.92, y + h * 0.16);
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
  cairo_stroke(cr);

  if (!label.empty()) {
    const double cx = x + w / 2, cy = y + h * 0.55, r = w * 0.3;
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0.98, 0.94, 0.82, 1);
    // Keeps the circle as the current path so that the stroke below can ring it.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2.2);
    cairo_set_source_rgb(cr, bonus ? 0.78 : 0.55, bonus ? 0.58 : 0.1, bonus ? 0.12 : 0.1);
    cairo_stroke(cr);
    // Three or more bytes get the smaller type. In a glass 90 wide the badge radius is 27, giving
    // 33.75 for "10" and 25.65 for "100".
    double size = r * (label.size() > 2 ? 0.95 : 1.25);
    UseFace(cr, Face::SansCondBold, size);
    TextInBox(cr, label, cx - r, cy - r, 2 * r, 2 * r, bonus ? Hex(0x1D4A2B) : Hex(0x5A1414), false);
  }
  cairo_restore(cr);
}

void BeerMat(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  const double cx = x + w / 2, cy = y + h / 2;
  // Shadow, then the card, then its printed rings.
  cairo_save(cr);
  cairo_translate(cr, cx + 1, cy + 2);
  // Scaling a unit circle gives an ellipse; restoring before the fill keeps that shape in the path
  // but drops the scale.
  cairo_scale(cr, w / 2, h / 2 - 1);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  cairo_fill(cr);
  for (int ring = 0; ring < 3; ++ring) {
    // Rings at 1, 0.78 and 0.56 of full size are painted largest first, so each later one covers
    // the middle of the one before: cream, red, cream.
    const double k = 1 - ring * 0.22;
    cairo_save(cr);
    cairo_translate(cr, cx, cy - 1);
    cairo_scale(cr, (w / 2 - 1) * k, (h / 2 - 2) * k);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    const Rgb c = ring == 1 ? Hex(0xB3262B) : Hex(0xF1E4C8);
    Fill(cr, c);
  }
  cairo_restore(cr);
}

// ---------------------------------------------------------------- writers

namespace {

// Writes the low byte first whatever the machine's own byte order; Put32 builds on it, low half
// first.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// Straight red, green, blue, alpha of a premultiplied pixel.
void Straight(uint32_t p, uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a) {
  const uint32_t al = p >> 24;
  *a = uint8_t(al);
  // A fully transparent pixel has no colour to recover, and going on would divide by zero.
  if (al == 0) {
    *r = *g = *b = 0;
    return;
  }
  // Undoes the premultiplication with rounding: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
  // The cap keeps a colour larger than its alpha from overflowing a byte.
  auto un = [al](uint32_t c) { return uint8_t(std::min<uint32_t>(255, (c * 255 + al / 2) / al)); };
  *r = un((p >> 16) & 255);
  *g = un((p >> 8) & 255);
  *b = un(p & 255);
}

// The picture as opaque rows of red, green, blue, top row first.
std::vector<uint8_t> Flatten(Canvas& canvas, bool keyed) {
  std::vector<uint8_t> rgb(std::size_t(canvas.width()) * canvas.height() * 3);
  uint8_t* out = rgb.data();
  for (int y = 0; y < canvas.height(); ++y) {
    const uint32_t* row = canvas.Row(y);
    for (int x = 0; x < canvas.width(); ++x, out += 3) {
      uint8_t r, g, b, a;
      Straight(row[x], &r, &g, &b, &a);
      // The result has no alpha, so coverage becomes a yes or no: below 128 a pixel turns magenta,
      // the key colour, and from 128 up it takes its full straight colour.
      if (keyed && a < 128) {
        r = 255, g = 0, b = 255;
      } else if (!keyed) {
        // Opaque pictures: what little is not covered shows black.
        r = uint8_t(((row[x] >> 16) & 255)), g = uint8_t((row[x] >> 8) & 255), b = uint8_t(row[x] & 255);
      } else if (r == 255 && g == 0 && b == 255) {
        g = 1;  // a drawn pixel that happens to be magenta must not vanish
      }
      out[0] = r, out[1] = g, out[2] = b;
    }
  }
  return rgb;
}

}  // namespace

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  // An error here is not reported on its own; if the folder really is missing, the open below
  // fails and prints the message.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "tapwise-assets: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the expression so that the file is closed even after a short write. Its
  // result counts because buffered data may fail to reach the disk only now.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "tapwise-assets: cannot write %s\n", path.c_str());
  return ok;
}

bool WriteBmp(const std::string& path, Canvas& canvas, bool keyed) {
  const int w = canvas.width(), h = canvas.height();
  // Rounds each row up to a multiple of four bytes, as BMP requires: width 5 needs 15 bytes and
  // takes 16.
  const uint32_t stride = (uint32_t(w) * 3 + 3) & ~3u;
  std::vector<uint8_t> rgb = Flatten(canvas, keyed);
  std::vector<uint8_t> b;
  b.reserve(54 + stride * h);
  b.push_back('B');
  b.push_back('M');
  Put32(b, 54 + stride * h);
  Put32(b, 0);
  Put32(b, 54);  // pixels straight after the two headers
  Put32(b, 40);
  Put32(b, uint32_t(w));
  Put32(b, uint32_t(h));  // positive: bottom row first
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);
  Put32(b, stride * h);
  Put32(b, 2835);  // 72 dpi
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  for (int y = h - 1; y >= 0; --y) {
    const uint8_t* p = &rgb[std::size_t(y) * w * 3];
    for (int x = 0; x < w; ++x, p += 3) {
      // BMP stores blue, green, red, the reverse of Flatten's order.
      b.push_back(p[2]);
      b.push_back(p[1]);
      b.push_back(p[0]);
    }
    for (uint32_t pad = uint32_t(w) * 3; pad < stride; ++pad) b.push_back(0);
  }
  return WriteBytes(path, b);
}

bool WritePcx(const std::string& path, Canvas& canvas, bool keyed) {
  const int w = canvas.width(), h = canvas.height();
  std::vector<uint8_t> rgb = Flatten(canvas, keyed);
  std::vector<uint8_t> b(128, 0);
  b[0] = 10;  // manufacturer
  b[1] = 5;   // version 3.0 with 24-bit colour
  b[2] = 1;   // run-length encoded
  b[3] = 8;   // bits per plane
  auto at16 = [&](int off, uint32_t v) {
    b[off] = uint8_t(v);
    b[off + 1] = uint8_t(v >> 8);
  };
  at16(4, 0);
  at16(6, 0);
  // These fields hold the last column and row, counted from 0, hence the minus one.
  at16(8, uint32_t(w - 1));
  at16(10, uint32_t(h - 1));
  at16(12, 72);
  at16(14, 72);
  b[65] = 3;              // planes
  at16(66, uint32_t(w));  // bytes per plane line: the width (kept even by the callers)
  at16(68, 1);            // colour palette
  for (int y = 0; y < h; ++y) {
    // Each row is stored as all its reds, then all its greens, then all its blues. Runs restart
    // for every plane, so none crosses a line end.
    for (int plane = 0; plane < 3; ++plane) {
      const uint8_t* row = &rgb[std::size_t(y) * w * 3];
      int x = 0;
      while (x < w) {
        const uint8_t v = row[x * 3 + plane];
        int run = 1;
        while (x + run < w && run < 63 && row[(x + run) * 3 + plane] == v) ++run;
        // A byte with both top bits set is read as a run count, so even a single value from 0xC0
        // up needs a count before it: 0xC5 is written C1 C5. The count has six bits, hence the
        // limit of 63.
        if (run > 1 || (v & 0xC0) == 0xC0) b.push_back(uint8_t(0xC0 | run));
        b.push_back(v);
        x += run;
      }
    }
  }
  return WriteBytes(path, b);
}

// Builds the raw and the run-length form and writes the smaller, or the raw one on a tie. Alpha is
// kept, so no key colour is involved.
bool WriteTga(const std::string& path, Canvas& canvas) {
  const int w = canvas.width(), h = canvas.height();
  std::vector<uint32_t> px;  // bottom row first, 0xAARRGGBB straight
  px.reserve(std::size_t(w) * h);
  for (int y = h - 1; y >= 0; --y) {
    const uint32_t* row = canvas.Row(y);
    for (int x = 0; x < w; ++x) {
      uint8_t r, g, b, a;
      Straight(row[x], &r, &g, &b, &a);
      // Packed so that Put32, low byte first, puts out blue, green, red, alpha.
      px.push_back(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
    }
  }
  auto header = [&](uint8_t type) {
    std::vector<uint8_t> t(18, 0);
    t[2] = type;
    t[12] = uint8_t(w), t[13] = uint8_t(w >> 8);
    t[14] = uint8_t(h), t[15] = uint8_t(h >> 8);
    t[16] = 32;
    t[17] = 8;  // 8 attribute (alpha) bits, origin at the lower left
    return t;
  };
  auto pixel = [](std::vector<uint8_t>& out, uint32_t p) { Put32(out, p); };  // blue, green, red, alpha

  std::vector<uint8_t> raw = header(2);
  for (uint32_t p : px) pixel(raw, p);

  std::vector<uint8_t> rle = header(10);
  const std::size_t n = px.size();
  std::size_t i = 0;
  while (i < n) {
    // Runs are found in one flat list of pixels, so a packet may carry on from one row into the
    // next. Its length stops at 128, the most a packet can hold.
    std::size_t run = 1;
    while (i + run < n && run < 128 && px[i + run] == px[i]) ++run;
    if (run >= 2) {
      // The top bit marks a run and the low seven bits hold its length less one: five equal pixels
      // give 132.
      rle.push_back(uint8_t(127 + run));
      pixel(rle, px[i]);
      i += run;
      continue;
    }
    // A raw packet up to the next pair of equal pixels.
    std::size_t count = 1;
    while (i + count < n && count < 128 && !(i + count + 1 < n && px[i + count] == px[i + count + 1])) ++count;
    // A clear top bit marks literal pixels, again with the count less one. For A B C C the packet
    // holds A and B with header 1, and the pair of Cs becomes a run.
    rle.push_back(uint8_t(count - 1));
    for (std::size_t k = 0; k < count; ++k) pixel(rle, px[i + k]);
    i += count;
  }
  return WriteBytes(path, rle.size() < raw.size() ? rle : raw);
}

}  // namespace pack
