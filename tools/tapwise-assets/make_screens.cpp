// The full-screen bitmaps (loading, menu, rules, the two game screens, the
// win background) and the small bitmap resources: the credit and bank boxes,
// the countdown bar, the transparency picture and the prize-values strip.
//
// Everything is placed where the screens draw over it or touch it: the win
// plan column at x 21 to 200, the question area at x 226 to 575 and y 0 to
// 406, the try-again and pass boxes at (651, 70) and (651, 249) inside the
// pass touch area (598, 211, 177 x 143), the shelf of pints from y 412, and on
// the menu the main-menu area (0, 418, 175 x 182), the rules area (221, 38,
// 341 x 419) and the start area (630, 366, 169 x 201).
#include <algorithm>
#include <cmath>

#include "MakeDraw.h"
#include "MakeParts.h"
#include "MakeScene.h"

namespace pack {

// ---------------------------------------------------------------- shared scenery

void Wallpaper(Canvas& c, int y0, int y1, Rgb paper, uint32_t seed) {
  cairo_surface_flush(c.surface());
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = c.Row(y);
    for (int x = 0; x < c.width(); ++x) {
      const int column = x / 48;
      const int dx = x % 48 - 24;
      const int dy = (y + (column & 1) * 30) % 60 - 30;
      const double stripe = 0.5 + 0.5 * std::cos(2 * M_PI * x / 48.0);
      const double d = std::abs(dx) / 11.0 + std::abs(dy) / 17.0;
      const double motif = d < 1 ? (d > 0.7 ? 0.16 : 0.08) : 0;
      double k = 0.78 + 0.07 * stripe + motif + 0.05 * SmoothNoise(x / 30.0, y / 30.0, seed) + 0.02 * Noise(x, y, seed);
      k *= 0.55 + 0.45 * std::min(1.0, double(y) / (y1 > 0 ? y1 : 1) + 0.2);
      auto q = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
      row[x] = 0xFF000000u | q(paper.r * k) << 16 | q(paper.g * k) << 8 | q(paper.b * k);
    }
  }
  cairo_surface_mark_dirty(c.surface());
}

void Panelling(Canvas& c, int y0, int y1, uint32_t seed) {
  Wood(c, 0, y0, c.width(), y1 - y0, Hex(0x4A2A16), 0, seed);
  cairo_t* cr = c.cr();
  for (int x = 8; x + 90 <= c.width(); x += 100) {
    cairo_rectangle(cr, x + 0.5, y0 + 14.5, 90, y1 - y0 - 28);
    cairo_set_line_width(cr, 3);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_stroke(cr);
    cairo_rectangle(cr, x + 2.5, y0 + 16.5, 86, y1 - y0 - 32);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 1, 0.8, 0.5, 0.18);
    cairo_stroke(cr);
  }
  // The brass dado rail on top of the panelling.
  cairo_rectangle(cr, 0, y0 - 5, c.width(), 8);
  VerticalGradient(cr, y0 - 5, y0 + 3, colour::BrassLight, colour::BrassDark);
}

void BarCounter(Canvas& c, int top, int front, uint32_t seed) {
  // The counter's top, seen a little from above, then its front and foot rail.
  Wood(c, 0, top, c.width(), front - top, Hex(0x7A4520), 0, seed);
  Wood(c, 0, front, c.width(), c.height() - front, Hex(0x3A1E0E), 22, seed + 1);
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, top, c.width(), front - top);
  VerticalGradient(cr, top, front, Hex(0x000000), Hex(0xFFE0B0), 0.18);
  cairo_rectangle(cr, 0, front - 3, c.width(), 4);
  VerticalGradient(cr, front - 3, front + 1, Hex(0xE0B070), Hex(0x2A1408));
  cairo_rectangle(cr, 0, front + 1, c.width(), 10);
  VerticalGradient(cr, front + 1, front + 11, Hex(0x000000), Hex(0x000000), 0.4);
  const double rail = c.height() - 16;
  cairo_rectangle(cr, 0, rail, c.width(), 7);
  VerticalGradient(cr, rail, rail + 7, colour::BrassLight, colour::BrassDark);
  for (int x = 40; x < c.width(); x += 160) {
    cairo_rectangle(cr, x, rail + 7, 6, 9);
    Fill(cr, colour::BrassDark);
  }
}

void Sconce(cairo_t* cr, double x, double y) {
  Glow(cr, x, y + 10, 140, Hex(0xFFB050), 0.35);
  cairo_rectangle(cr, x - 3, y + 14, 6, 22);
  Fill(cr, colour::BrassDark);
  cairo_move_to(cr, x - 18, y + 14);
  cairo_line_to(cr, x + 18, y + 14);
  cairo_line_to(cr, x + 9, y - 8);
  cairo_line_to(cr, x - 9, y - 8);
  cairo_close_path(cr);
  VerticalGradient(cr, y - 8, y + 14, Hex(0xFFF1C0), Hex(0xF0A040));
  Glow(cr, x, y + 4, 26, Hex(0xFFF4D0), 0.8);
}

void HandPump(cairo_t* cr, double x, double base, const std::string& clip, Rgb clipColour) {
  // A brass-collared beer engine handle with its pump clip.
  cairo_rectangle(cr, x - 14, base - 14, 28, 14);
  VerticalGradient(cr, base - 14, base, colour::BrassLight, colour::BrassDark);
  RoundRect(cr, x - 7, base - 120, 14, 108, 6);
  cairo_pattern_t* p = cairo_pattern_create_linear(x - 7, 0, x + 7, 0);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.18, 0.07, 0.02);
  cairo_pattern_add_color_stop_rgb(p, 0.4, 0.55, 0.28, 0.1);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.15, 0.06, 0.02);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  RoundRect(cr, x - 22, base - 100, 44, 34, 5);
  Fill(cr, clipColour);
  BrassFrame(cr, x - 22, base - 100, 44, 34, 2, 5);
  UseFace(cr, Face::SansCondBold, 10);
  TextInBox(cr, clip, x - 20, base - 98, 40, 30, colour::Cream, false);
  cairo_arc(cr, x, base - 124, 9, 0, 2 * M_PI);
  Fill(cr, Hex(0x2A1206));
}

void Plaque(cairo_t* cr, double x, double y, double w, double h, const std::string& text, double size) {
  cairo_save(cr);
  RoundRect(cr, x + 3, y + 4, w, h, 10);
  Fill(cr, Hex(0x000000), 0.45);
  BrassPlate(cr, x, y, w, h, 10);
  RoundRect(cr, x + 6, y + 6, w - 12, h - 12, 6);
  cairo_set_line_width(cr, 1.5);
  cairo_set_source_rgba(cr, 0.3, 0.2, 0.05, 0.7);
  cairo_stroke(cr);
  Rivet(cr, x + 11, y + 11, 3);
  Rivet(cr, x + w - 11, y + 11, 3);
  Rivet(cr, x + 11, y + h - 11, 3);
  Rivet(cr, x + w - 11, y + h - 11, 3);
  UseFace(cr, Face::SerifBold, size);
  TextInBox(cr, text, x + 12, y + 8, w - 24, h - 16, Hex(0x2A1A06), false);
  cairo_restore(cr);
}

// A chalk line of text, slightly rough.
void ChalkText(cairo_t* cr, const std::string& t, double x, double y, Align a, double size, Face face, Rgb c) {
  UseFace(cr, face, size);
  Text(cr, t, x + 0.6, y + 0.4, a, c, 0.35);
  Text(cr, t, x, y, a, c, 0.92);
}

// A framed chalkboard.
void FramedBoard(Canvas& c, int x, int y, int w, int h, uint32_t seed) {
  Chalkboard(c, x, y, w, h, seed);
  cairo_t* cr = c.cr();
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr, x, y, w, h);
  cairo_rectangle(cr, x + 10, y + 10, w - 20, h - 20);
  cairo_set_source_rgb(cr, 0.35, 0.19, 0.08);
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_rectangle(cr, x + 10.5, y + 10.5, w - 21, h - 21);
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  cairo_stroke(cr);
  cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
  cairo_set_source_rgba(cr, 1, 0.8, 0.5, 0.35);
  cairo_stroke(cr);
}

namespace {

// ---------------------------------------------------------------- game screens

// The board behind a help box: brass frame, dark wood, its label.
void HelpPanel(Canvas& c, int x, int y, int w, int h, const std::string& label, const std::string& note,
               int labelBaseline, int noteBaseline) {
  cairo_t* cr = c.cr();
  RoundRect(cr, x + 4, y + 5, w, h, 12);
  Fill(cr, Hex(0x000000), 0.5);
  Wood(c, x, y, w, h, Hex(0x3B2010), 0, 99 + y);
  BrassFrame(cr, x, y, w, h, 6, 12);
  UseFace(cr, Face::SerifBold, 20);
  Text(cr, label, x + w / 2.0 + 1, labelBaseline + 1, Align::Centre, Hex(0x000000), 0.7);
  Text(cr, label, x + w / 2.0, labelBaseline, Align::Centre, colour::BrassLight);
  UseFace(cr, Face::Sans, 11);
  Text(cr, note, x + w / 2.0, noteBaseline, Align::Centre, colour::Cream, 0.8);
}

void GameScreen(Canvas& c, bool bonus) {
  cairo_t* cr = c.cr();
  Wallpaper(c, 0, 380, bonus ? Hex(0x1F4A30) : Hex(0x6A1E1E), bonus ? 21 : 11);
  Panelling(c, 380, 505, bonus ? 22 : 12);
  BarCounter(c, 505, 556, bonus ? 23 : 13);
  Sconce(cr, 400, 14);
  Sconce(cr, 688, 196);
  Sconce(cr, 110, 440);

  // A mirror behind the question area, seen while the panels slide.
  RoundRect(cr, 236, 18, 329, 360, 24);
  cairo_pattern_t* m = cairo_pattern_create_linear(236, 18, 565, 378);
  cairo_pattern_add_color_stop_rgb(m, 0, 0.32, 0.30, 0.28);
  cairo_pattern_add_color_stop_rgb(m, 0.5, 0.12, 0.11, 0.12);
  cairo_pattern_add_color_stop_rgb(m, 1, 0.22, 0.2, 0.2);
  cairo_set_source(cr, m);
  cairo_fill(cr);
  cairo_pattern_destroy(m);
  BrassFrame(cr, 236, 18, 329, 360, 8, 24);
  UseFace(cr, Face::SerifBold, 44);
  Text(cr, "Tapwise", 400, 170, Align::Centre, colour::BrassLight, 0.22);
  UseFace(cr, Face::SerifBold, 18);
  Text(cr, bonus ? "BONUS ROUNDS" : "EST. 1998 \xC2\xB7 FREE HOUSE", 400, 210, Align::Centre, colour::BrassLight, 0.22);

  // The two help boards; the boxes are drawn over them by the game.
  HelpPanel(c, 598, 38, 177, 150, "TRY AGAIN", "helps in hand", 64, 176);
  HelpPanel(c, 598, 211, 177, 143, "PASS", "touch here to pass", 243, 348);
  // Dark wells where the counters sit.
  RoundRect(cr, 649, 68, 68, 90, 6);
  Fill(cr, Hex(0x000000), 0.5);
  RoundRect(cr, 649, 247, 68, 90, 6);
  Fill(cr, Hex(0x000000), 0.5);

  // The beer engine at the left of the counter, a chalk board on the right.
  HandPump(cr, 70, 540, bonus ? "GOLD" : "BITTER", bonus ? Hex(0x14502C) : Hex(0x7A1A12));
  HandPump(cr, 140, 540, "STOUT", Hex(0x111111));
  FramedBoard(c, 630, 380, 150, 112, bonus ? 44 : 43);
  ChalkText(cr, bonus ? "BONUS" : "TONIGHT", 705, 420, Align::Centre, 20, Face::SansCondBold, colour::Chalk);
  ChalkText(cr, bonus ? "cash prizes" : "quiz night", 705, 446, Align::Centre, 16, Face::Serif, Hex(0xF5D36A));
  ChalkText(cr, bonus ? "rounds 4 to 7" : "3 pints to win", 705, 470, Align::Centre, 14, Face::Serif,
            colour::Chalk);
  // A shadow strip on the counter where the pints stand.
  cairo_rectangle(cr, 184, 540, 421, 8);
  Fill(cr, Hex(0x000000), 0.12);
}

// ---------------------------------------------------------------- menu and rules

void MenuScreen(Canvas& c) {
  cairo_t* cr = c.cr();
  Wallpaper(c, 0, 400, Hex(0x5E1A1A), 31);
  Panelling(c, 400, 520, 32);
  BarCounter(c, 520, 566, 33);
  Sconce(cr, 400, 8);
  Sconce(cr, 110, 150);
  Sconce(cr, 690, 150);

  // The name board over the rules area.
  RoundRect(cr, 268, 2, 264, 34, 8);
  Fill(cr, Hex(0x140A04));
  BrassFrame(cr, 268, 2, 264, 34, 3, 8);
  UseFace(cr, Face::SerifBold, 24);
  Text(cr, "TAPWISE", 400, 29, Align::Centre, colour::BrassLight);

  // The rules area: the big board, touch anywhere on it.
  FramedBoard(c, 221, 38, 341, 419, 34);
  ChalkText(cr, "PUB QUIZ", 391, 100, Align::Centre, 44, Face::SerifBold, colour::Chalk);
  ChalkText(cr, "seven rounds \xC2\xB7 three pints", 391, 140, Align::Centre, 18, Face::Serif, Hex(0xF5D36A));
  ChalkText(cr, "then four bonus rounds for cash", 391, 164, Align::Centre, 18, Face::Serif, Hex(0xF5D36A));
  Pint(cr, 296, 196, 58, 100, 1, "", false);
  Pint(cr, 362, 190, 58, 106, 1, "", false);
  Pint(cr, 428, 196, 58, 100, 1, "", false);
  ChalkText(cr, "15 seconds a question", 391, 336, Align::Centre, 17, Face::Sans, colour::Chalk);
  ChalkText(cr, "try again and pass to help you", 391, 360, Align::Centre, 17, Face::Sans, colour::Chalk);
  RoundRect(cr, 281, 386, 220, 50, 10);
  cairo_set_line_width(cr, 3);
  cairo_set_source_rgba(cr, colour::Chalk.r, colour::Chalk.g, colour::Chalk.b, 0.85);
  cairo_stroke(cr);
  ChalkText(cr, "RULES", 391, 413, Align::Centre, 22, Face::SansCondBold, colour::Chalk);
  ChalkText(cr, "touch the board", 391, 430, Align::Centre, 12, Face::Sans, colour::Chalk);

  // Left: the price; right: the beer engines.
  FramedBoard(c, 24, 150, 172, 150, 35);
  ChalkText(cr, "50p", 110, 222, Align::Centre, 50, Face::SerifBold, Hex(0xF5D36A));
  ChalkText(cr, "a game", 110, 252, Align::Centre, 20, Face::Serif, colour::Chalk);
  ChalkText(cr, "prizes paid to your bank", 110, 280, Align::Centre, 14, Face::Sans, colour::Chalk);
  HandPump(cr, 628, 340, "BITTER", Hex(0x7A1A12));
  HandPump(cr, 690, 340, "GOLD", Hex(0x14502C));
  HandPump(cr, 752, 340, "STOUT", Hex(0x111111));

  // The main-menu button, inside its touch area (0, 418, 175 x 182).
  Plaque(cr, 14, 470, 150, 112, "", 22);
  UseFace(cr, Face::SerifBold, 26);
  TextInBox(cr, "MAIN", 26, 484, 126, 40, Hex(0x2A1A06), false);
  TextInBox(cr, "MENU", 26, 524, 126, 40, Hex(0x2A1A06), false);
  UseFace(cr, Face::Sans, 13);
  Text(cr, "\xE2\x97\x80 leave the quiz", 88, 458, Align::Centre, colour::Cream, 0.85);

  // The plinth under the start button (the play and insert-coins pictures
  // are drawn at (630, 364) by the game).
  RoundRect(cr, 624, 360, 176, 214, 14);
  Fill(cr, Hex(0x000000), 0.45);
}

void RulesScreen(Canvas& c) {
  cairo_t* cr = c.cr();
  Wood(c, 0, 0, 800, 600, Hex(0x4A2A16), 0, 41);
  FramedBoard(c, 20, 16, 760, 568, 42);
  ChalkText(cr, "HOW TO PLAY", 400, 76, Align::Centre, 44, Face::SerifBold, colour::Chalk);
  struct Line {
    const char* text;
    bool gold;
  };
  const Line lines[] = {
      {"A game costs 50p from your credit or bank.", false},
      {"Rounds 1 to 3: a pint stands on the bar for each round.", false},
      {"Answer every question of a round right and the pint is yours.", false},
      {"Each question has 15 seconds to answer it in;", false},
      {"a wrong answer, or running out of time, ends the game.", false},
      {"TRY AGAIN strikes out a wrong answer and lets you choose again.", true},
      {"PASS swaps the question for a fresh one.", true},
      {"Every round you finish may earn you another help.", false},
      {"Rounds 4 to 7 are the bonus game: five questions each,", false},
      {"and the prize ladder on the left shows what each round pays.", false},
      {"Winnings go into your bank.", true},
  };
  double y = 140;
  for (const Line& l : lines) {
    ChalkText(cr, l.text, 60, y, Align::Left, 19, Face::Sans, l.gold ? Hex(0xF5D36A) : colour::Chalk);
    y += 31;
  }
  // The back sign where the rules screen flashes when it is touched.
  Plaque(cr, 306, 490, 188, 74, "BACK", 26);
  UseFace(cr, Face::Sans, 13);
  Text(cr, "touch anywhere to go back", 400, 484, Align::Centre, colour::Chalk, 0.8);
}

void LoadingScreen(Canvas& c) {
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, 0, 800, 600);
  VerticalGradient(cr, 0, 600, Hex(0x05060E), Hex(0x1A1430));
  for (int i = 0; i < 90; ++i) {
    cairo_arc(cr, 800 * Noise(i, 1, 5), 200 * Noise(i, 2, 5), 0.6 + Noise(i, 3, 5), 0, 2 * M_PI);
    Fill(cr, Hex(0xFFFFFF), 0.4 + 0.5 * Noise(i, 4, 5));
  }
  // The pub front: dark timber, two glowing windows and the door.
  Wood(c, 80, 170, 640, 430, Hex(0x2E1A10), 26, 51);
  cairo_rectangle(cr, 60, 150, 680, 24);
  Fill(cr, Hex(0x140A04));
  for (int w = 0; w < 2; ++w) {
    const double x = w == 0 ? 120 : 490;
    Glow(cr, x + 95, 360, 200, Hex(0xFFB050), 0.35);
    cairo_rectangle(cr, x, 270, 190, 170);
    cairo_pattern_t* p = cairo_pattern_create_radial(x + 95, 380, 10, x + 95, 360, 160);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.86, 0.5);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.75, 0.38, 0.1);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    for (int k = 1; k < 3; ++k) {
      cairo_rectangle(cr, x + k * 190 / 3.0 - 2, 270, 4, 170);
      cairo_rectangle(cr, x, 270 + k * 170 / 3.0 - 2, 190, 4);
    }
    Fill(cr, Hex(0x1A0E06));
    BrassFrame(cr, x - 6, 264, 202, 182, 6, 2);
  }
  cairo_rectangle(cr, 350, 300, 100, 300);
  Fill(cr, Hex(0x1A0C06));
  cairo_rectangle(cr, 360, 310, 80, 120);
  Fill(cr, Hex(0xF0A040), 0.5);
  Rivet(cr, 430, 460, 5);
  // The sign over the door.
  RoundRect(cr, 230, 186, 340, 66, 10);
  Fill(cr, Hex(0x0E2418));
  BrassFrame(cr, 230, 186, 340, 66, 5, 10);
  UseFace(cr, Face::SerifBold, 44);
  TextInBox(cr, "TAPWISE", 236, 190, 328, 58, colour::BrassLight);
  Sconce(cr, 200, 190);
  Sconce(cr, 600, 190);
  UseFace(cr, Face::Serif, 22);
  Text(cr, "pulling the pints\xE2\x80\xA6", 400, 120, Align::Centre, colour::Cream, 0.9);
}

void WinBackground(Canvas& c) {
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, 0, 800, 600);
  VerticalGradient(cr, 0, 600, Hex(0x3A1A06), Hex(0x120804));
  for (int i = 0; i < 24; ++i) {
    const double a0 = i * 2 * M_PI / 24, a1 = a0 + M_PI / 24;
    cairo_move_to(cr, 400, 300);
    cairo_line_to(cr, 400 + 900 * std::cos(a0), 300 + 900 * std::sin(a0));
    cairo_line_to(cr, 400 + 900 * std::cos(a1), 300 + 900 * std::sin(a1));
    cairo_close_path(cr);
    Fill(cr, colour::Amber, 0.12);
  }
  Glow(cr, 400, 300, 320, Hex(0xFFD070), 0.5);
}

// The credit or bank box: a brass plate with its label and the dark window in
// which the game writes the amount (box x 54 / 26, y 47, 152 x 34 inside it).
void AmountBox(Canvas& c, const std::string& label, int windowX, int plateWidth) {
  cairo_t* cr = c.cr();
  Wood(c, 0, 0, plateWidth, 100, Hex(0x3B2010), 0, 61 + windowX);
  BrassFrame(cr, 0, 0, plateWidth, 100, 5, 12);
  UseFace(cr, Face::SerifBold, 18);
  Text(cr, label, windowX + 76 + 1, 33, Align::Centre, Hex(0x000000), 0.7);
  Text(cr, label, windowX + 76, 32, Align::Centre, colour::BrassLight);
  RoundRect(cr, windowX - 6, 42, 164, 44, 6);
  Fill(cr, colour::Window);
  RoundRect(cr, windowX - 6 + 0.5, 42.5, 163, 43, 6);
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgba(cr, 0.9, 0.7, 0.3, 0.6);
  cairo_stroke(cr);
}

void TimerBar(Canvas& c) {
  cairo_t* cr = c.cr();
  // Frame 0: the empty groove. Frame 1: the full bar, red at the left end
  // (what is left last) to green at the right.
  RoundRect(cr, 0, 0, 300, 10, 4);
  Fill(cr, Hex(0x0A0604));
  RoundRect(cr, 0.5, 0.5, 299, 9, 4);
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgba(cr, 0.8, 0.6, 0.25, 0.8);
  cairo_stroke(cr);
  RoundRect(cr, 0, 10, 300, 10, 4);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 300, 0);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.9, 0.15, 0.1);
  cairo_pattern_add_color_stop_rgb(p, 0.45, 1, 0.7, 0.15);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.35, 0.85, 0.25);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_rectangle(cr, 3, 11, 294, 3);
  Fill(cr, Hex(0xFFFFFF), 0.35);
}

// The start button (170 x 203 a frame, drawn at (630, 364) over the start
// area): both pictures have the same outline, so one replaces the other
// cleanly. Play: frame 0 ready, frame 1 pressed. Insert coins: frame 1 is the
// one shown, frame 0 its unlit twin.
void StartButton(Canvas& c, int f, bool play) {
  cairo_t* cr = c.cr();
  const bool lit = play ? true : f == 1;
  const bool pressed = play && f == 1;
  const double d = pressed ? 3 : 0;
  RoundRect(cr, 4, 6, 162, 191, 20);
  Fill(cr, Hex(0x000000), 0.6);
  BrassPlate(cr, 2 + d, 2 + d, 162, 191, 20);
  RoundRect(cr, 14 + d, 14 + d, 138, 167, 14);
  cairo_pattern_t* g = cairo_pattern_create_radial(83 + d, 80 + d, 10, 83 + d, 97 + d, 110);
  if (play) {
    cairo_pattern_add_color_stop_rgb(g, 0, pressed ? 0.3 : 0.45, pressed ? 0.75 : 0.95, pressed ? 0.3 : 0.4);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.05, pressed ? 0.3 : 0.42, 0.1);
  } else {
    cairo_pattern_add_color_stop_rgb(g, 0, lit ? 0.75 : 0.35, lit ? 0.2 : 0.12, lit ? 0.15 : 0.1);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.25, 0.05, 0.04);
  }
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  if (play) {
    cairo_move_to(cr, 62 + d, 40 + d);
    cairo_line_to(cr, 112 + d, 70 + d);
    cairo_line_to(cr, 62 + d, 100 + d);
    cairo_close_path(cr);
    Fill(cr, colour::Cream);
    UseFace(cr, Face::SerifBold, 40);
    TextInBox(cr, "PLAY", 14 + d, 110 + d, 138, 44, colour::Cream);
    UseFace(cr, Face::Sans, 14);
    TextInBox(cr, "touch to start", 14 + d, 150 + d, 138, 22, colour::Cream, false);
  } else {
    // A coin going into its slot.
    RoundRect(cr, 48, 36, 70, 10, 4);
    Fill(cr, Hex(0x0A0604));
    cairo_arc(cr, 83, 70, 20, 0, 2 * M_PI);
    Fill(cr, lit ? colour::BrassLight : Hex(0x8A7A50));
    UseFace(cr, Face::SerifBold, 20);
    TextInBox(cr, "50p", 63, 50, 40, 40, Hex(0x4A3008), false);
    UseFace(cr, Face::SerifBold, 30);
    TextInBox(cr, "INSERT", 14, 100, 138, 36, lit ? colour::Cream : Hex(0xA08A70));
    TextInBox(cr, "COINS", 14, 136, 138, 36, lit ? colour::Cream : Hex(0xA08A70));
  }
}

bool MakeStartButtons(const std::string& dir) {
  bool ok = true;
  for (int which = 0; which < 2; ++which) {
    Canvas c(170, 203 * 2);
    for (int f = 0; f < 2; ++f) {
      Canvas one(170, 203);
      StartButton(one, f, which == 0);
      cairo_set_source_surface(c.cr(), one.surface(), 0, f * 203);
      cairo_paint(c.cr());
    }
    ok = WriteBmp(dir + (which == 0 ? "/Graphic_resource/Menu/Play-Button.bmp" : "/Graphic_resource/Menu/InsertCoins.bmp"), c, true) && ok;
  }
  return ok;
}

}  // namespace

bool MakeScreens(const std::string& dir) {
  const std::string g = dir + "/Graphic_resource/";
  bool ok = MakeStartButtons(dir);
  {
    Canvas c(800, 600);
    LoadingScreen(c);
    ok = WriteBmp(g + "Loading/LoadingScreen.BMP", c, false) && ok;
  }
  {
    Canvas c(800, 600);
    MenuScreen(c);
    ok = WriteBmp(g + "Menu/OptionBackgroundBLank.BMP", c, false) && ok;
  }
  {
    Canvas c(800, 600);
    RulesScreen(c);
    ok = WriteBmp(g + "Menu/InfoScreen.BMP", c, false) && ok;
  }
  {
    Canvas c(800, 600);
    GameScreen(c, false);
    ok = WriteBmp(g + "Main/Main.BMP", c, false) && ok;
  }
  {
    Canvas c(800, 600);
    GameScreen(c, true);
    ok = WriteBmp(g + "Main/Main2.BMP", c, false) && ok;
  }
  {
    Canvas c(800, 600);
    WinBackground(c);
    ok = WriteBmp(g + "Main/WinBackGround.BMP", c, false) && ok;
  }
  {
    // Drawn at (567, 0) without the colour key: opaque to the screen's edge.
    Canvas c(232, 100);
    AmountBox(c, "CREDIT", 54, 232);
    ok = WriteBmp(g + "Menu/CreditBlank.BMP", c, false) && ok;
  }
  {
    // Drawn at (0, 0) with the key: the plate ends short of the rules board.
    Canvas c(216, 100);
    AmountBox(c, "BANK", 26, 212);
    ok = WriteBmp(g + "Menu/BankBlank.BMP", c, true) && ok;
  }
  {
    Canvas c(300, 20);
    TimerBar(c);
    ok = WriteBmp(g + "Main/Timer.BMP", c, true) && ok;
  }
  {
    // Loaded at start-up and never drawn: a small keyed square.
    Canvas c(32, 32);
    ok = WritePcx(g + "transparency.PCX", c, true) && ok;
  }
  {
    // Not loaded by the game: the prize amounts as a strip of 16 plates.
    Canvas c(120, 16 * 40);
    cairo_t* cr = c.cr();
    static const char* const values[16] = {"", "\xC2\xA3" "1", "\xC2\xA3" "2", "\xC2\xA3" "3", "\xC2\xA3" "4",
                                           "\xC2\xA3" "5", "\xC2\xA3" "6", "\xC2\xA3" "7", "\xC2\xA3" "8",
                                           "\xC2\xA3" "9", "\xC2\xA3" "10", "\xC2\xA3" "12", "\xC2\xA3" "14",
                                           "\xC2\xA3" "16", "\xC2\xA3" "18", "\xC2\xA3" "20"};
    for (int i = 0; i < 16; ++i) {
      BrassPlate(cr, 2, i * 40 + 2, 116, 36, 6);
      UseFace(cr, Face::SerifBold, 22);
      TextInBox(cr, values[i], 2, i * 40 + 2, 116, 36, Hex(0x2A1A06), false);
    }
    ok = WriteBmp(g + "Main/prizevalues.BMP", c, true) && ok;
  }
  return ok;
}

}  // namespace pack
