// The bitmap fonts: strips of 96 glyph frames, one per character code from 32
// to 126 and the pound sign last, on magenta.
//
// The game measures each glyph's advance from its rightmost pixel that is not
// magenta (column 0 is never looked at) and gives the blank half the strip's
// width. So each glyph's ink starts at column `lead` (its left-hand spacing),
// the strip is as narrow as the widest glyph allows, and edge pixels are
// blended with the colour of the panel the font is drawn on rather than left
// soft against magenta.
#include <algorithm>
#include <cmath>

#include "MakeDraw.h"
#include "MakeParts.h"
#include "Pack.h"

namespace pack {

namespace {

struct FontStyle {
  const char* name;
  Face face;
  double pixels;  // font size in pixels
  int cellHeight;
  int lead;       // columns left of each glyph's ink
  Rgb ink;
  Rgb panel;      // what the game draws the font over
  bool pcx;
  int width = 0;  // strip width; 0: wide enough for the widest glyph. The blank
                  // advances half of it, so a narrower strip spaces words
                  // closer, and the few wider glyphs are drawn a little narrower.
};

std::string GlyphText(int g) {
  if (g == 95) return "\xC2\xA3";  // the pound sign, U+00A3, in place of code 127
  return std::string(1, char(32 + g));
}

// Coverage below this (of 255) is transparent; above it the ink is blended
// with the panel colour by its coverage.
constexpr int Threshold = 70;

bool MakeFont(const std::string& dir, const FontStyle& s) {
  // Width of the strip: the widest glyph's ink plus its lead and one column,
  // rounded up to a multiple of 4 so that BMP rows need no fill bytes.
  int widest = 0;
  {
    Canvas probe(8, 8);
    UseFace(probe.cr(), s.face, s.pixels);
    for (int g = 1; g < 96; ++g) {
      cairo_text_extents_t e = Measure(probe.cr(), GlyphText(g));
      widest = std::max(widest, int(std::ceil(e.width)) + 1);
    }
  }
  int width = s.width > 0 ? s.width : (s.lead + widest + 1 + 3) & ~3;
  const double room = width - s.lead - 1;
  const int height = s.cellHeight * 96;

  Canvas ink(width, height);
  cairo_t* cr = ink.cr();
  UseFace(cr, s.face, s.pixels);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  // Baseline placed so that capitals and descenders sit centred in the cell.
  const double capTop = fe.ascent * 0.78;
  const double baseline = std::round((s.cellHeight - (capTop + fe.descent * 0.9)) / 2 + capTop);
  for (int g = 1; g < 96; ++g) {
    const std::string t = GlyphText(g);
    cairo_text_extents_t e = Measure(cr, t);
    const double squeeze = e.width > room ? room / e.width : 1;
    cairo_save(cr);
    cairo_translate(cr, s.lead, g * s.cellHeight + baseline);
    cairo_scale(cr, squeeze, 1);
    cairo_move_to(cr, -e.x_bearing, 0);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_show_text(cr, t.c_str());
    cairo_new_path(cr);
    cairo_restore(cr);
  }

  Canvas out(width, height);
  cairo_surface_flush(out.surface());
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = ink.Row(y);
    uint32_t* dst = out.Row(y);
    for (int x = 0; x < width; ++x) {
      const int a = int(src[x] >> 24);
      if (a < Threshold || x == 0) {
        dst[x] = 0xFFFF00FF;
        continue;
      }
      const double k = std::min(1.0, (a - Threshold) / double(255 - Threshold) * 1.3);
      auto mix = [k](double i, double p) { return uint32_t(std::lround((p + (i - p) * k) * 255)); };
      uint32_t r = mix(s.ink.r, s.panel.r), gg = mix(s.ink.g, s.panel.g), b = mix(s.ink.b, s.panel.b);
      if (r == 255 && gg == 0 && b == 255) gg = 1;
      dst[x] = 0xFF000000u | r << 16 | gg << 8 | b;
    }
  }
  cairo_surface_mark_dirty(out.surface());
  const std::string path = dir + "/" + s.name;
  return s.pcx ? WritePcx(path, out, false) : WriteBmp(path, out, false);
}

}  // namespace

bool MakeFonts(const std::string& dir) {
  const FontStyle fonts[] = {
      // Questions and answers, chalk on the chalkboard panels.
      {"Graphic_resource/Font1.BMP", Face::SansCondBold, 17, 22, 1, colour::Chalk, colour::ChalkBoard, false, 16},
      {"Graphic_resource/Font2.BMP", Face::SerifBold, 18, 24, 1, colour::Cream, colour::Oxblood, false},
      {"Graphic_resource/Question/courierfontblueans.PCX", Face::MonoBold, 16, 22, 1, Hex(0x1F4FC4),
       colour::Cream, true},
      {"Graphic_resource/Main/pointsboxfont.BMP", Face::SansBold, 20, 26, 1, colour::Amber, colour::Window, false},
      {"Graphic_resource/Main/winplanfont.BMP", Face::SansCondBold, 16, 20, 1, colour::BrassLight, Hex(0x2A1A0E),
       false},
      // The credit and bank amounts, amber in the boxes' dark windows.
      {"Graphic_resource/Menu/BankFont.BMP", Face::SansBold, 25, 30, 1, colour::Amber, colour::Window, false},
  };
  for (const FontStyle& f : fonts)
    if (!MakeFont(dir, f)) return false;
  return true;
}

}  // namespace pack
