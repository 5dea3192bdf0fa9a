// The question area and the help boxes: the panels that drop in at x 226
// (counter at y 0, question box at y 66, answer panel at y 202), the answer
// rows 47 pixels apart with their marks and stamps, the time-out text and the
// try-again and pass counters at (651, 70) and (651, 249).
//
// All are BMP pictures drawn with the magenta key. Wherever font 6 writes,
// the panel is exactly the chalkboard colour the font's edges are blended to.
#include <algorithm>
#include <cmath>

#include "MakeDraw.h"
#include "MakeParts.h"
#include "MakeScene.h"

namespace pack {

namespace {

constexpr int AreaWidth = 349;  // x 226 to 575

// A strip of `frames` frames, each `w` x `h`, drawn by `draw`(cr, frame) with
// the frame's top-left corner at the origin.
template <typename Draw>
bool Strip(const std::string& path, int w, int h, int frames, bool keyed, Draw draw) {
  Canvas c(w, h * frames);
  for (int f = 0; f < frames; ++f) {
    cairo_save(c.cr());
    cairo_rectangle(c.cr(), 0, f * h, w, h);
    cairo_clip(c.cr());
    cairo_translate(c.cr(), 0, f * h);
    draw(c, f);
    cairo_restore(c.cr());
  }
  return WriteBmp(path, c, keyed);
}

// A wooden board with a brass edge filling the frame.
void Board(Canvas& c, int y, int w, int h, uint32_t seed) {
  Wood(c, 0, y, w, h, Hex(0x55301A), 0, seed);
  BrassFrame(c.cr(), 0, 0, w, h, 5, 8);
}

void Counter(Canvas& c, int f) {
  cairo_t* cr = c.cr();
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  Board(c, int(m.y0), AreaWidth, 66, 71);
  // The wood is painted in canvas coordinates; corners outside the frame are keyed.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr, 0, 0, AreaWidth, 66);
  RoundRect(cr, 0, 0, AreaWidth, 66, 8);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  BrassFrame(cr, 0, 0, AreaWidth, 66, 5, 8);
  UseFace(cr, Face::SerifBold, 22);
  Text(cr, "QUESTIONS LEFT", 24 + 1, 42 + 1, Align::Left, Hex(0x000000), 0.7);
  Text(cr, "QUESTIONS LEFT", 24, 42, Align::Left, colour::BrassLight);
  // The number disc: empty in frame 0, the off phase of the blink.
  cairo_arc(cr, 300, 33, 24, 0, 2 * M_PI);
  Fill(cr, f == 0 ? Hex(0x1A0F08) : colour::Amber);
  cairo_arc(cr, 300, 33, 24, 0, 2 * M_PI);
  cairo_set_line_width(cr, 3);
  cairo_set_source_rgb(cr, colour::BrassLight.r, colour::BrassLight.g, colour::BrassLight.b);
  cairo_stroke(cr);
  if (f > 0) {
    UseFace(cr, Face::SansBold, 32);
    TextInBox(cr, std::to_string(f), 276, 9, 48, 48, Hex(0x2A1206), false);
  }
}

void QuestionBox(Canvas& c) {
  cairo_t* cr = c.cr();
  RoundRect(cr, 0, 0, AreaWidth, 136, 8);
  Fill(cr, Hex(0x4A2A16));
  BrassFrame(cr, 0, 0, AreaWidth, 136, 5, 8);
  // The chalkboard: flat, so the letters' blended edges match it.
  cairo_rectangle(cr, 9, 6, AreaWidth - 18, 118);
  Fill(cr, colour::ChalkBoard);
  // The slot the countdown bar sits in (300 x 10 at x 24, y 126).
  RoundRect(cr, 22, 125, 304, 11, 4);
  Fill(cr, Hex(0x0A0604));
}

void AnswerPanel(Canvas& c) {
  cairo_t* cr = c.cr();
  Wood(c, 0, 0, AreaWidth, 204, Hex(0x4A2A16), 0, 81);
  BrassFrame(cr, 0, 0, AreaWidth, 204, 4, 6);
  UseFace(cr, Face::Sans, 11);
  Text(cr, "touch your answer", AreaWidth / 2.0, 199, Align::Centre, colour::Cream, 0.8);
}

// Answer row p: the letter badge and the chalk slot the answer is written in
// (text box x 50, y 5, 268 x 39 in the frame; touch area x 15 to 334).
void AnswerBox(Canvas& c, int p) {
  cairo_t* cr = c.cr();
  RoundRect(cr, 15, 1, 319, 45, 8);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 1, 0, 46);
  cairo_pattern_add_color_stop_rgb(g, 0, colour::BrassLight.r, colour::BrassLight.g, colour::BrassLight.b);
  cairo_pattern_add_color_stop_rgb(g, 1, colour::BrassDark.r, colour::BrassDark.g, colour::BrassDark.b);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  RoundRect(cr, 48, 4, 283, 39, 5);
  Fill(cr, colour::ChalkBoard);
  cairo_arc(cr, 31, 23.5, 13, 0, 2 * M_PI);
  Fill(cr, colour::Oxblood);
  UseFace(cr, Face::SerifBold, 18);
  TextInBox(cr, std::string(1, char('A' + p)), 18, 10, 26, 27, colour::Cream, false);
}

// Answer row marks: a ring of colour round the row and a tick or cross on the
// letter badge; the middle is keyed so the answer's text stays readable.
void AnswerMark(Canvas& c, int frame) {
  cairo_t* cr = c.cr();
  const bool right = frame % 2 == 0;
  const Rgb ring = right ? Hex(0x3CD04A) : Hex(0xE0302A);
  RoundRect(cr, 14, 1, 321, 45, 8);
  RoundRect(cr, 47, 7, 286, 33, 4);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  Fill(cr, ring);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_arc(cr, 31, 23.5, 15, 0, 2 * M_PI);
  Fill(cr, ring);
  cairo_set_line_width(cr, 4.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_source_rgb(cr, 1, 1, 1);
  if (right) {
    cairo_move_to(cr, 23, 24);
    cairo_line_to(cr, 29, 30);
    cairo_line_to(cr, 39, 16);
  } else {
    cairo_move_to(cr, 24, 17);
    cairo_line_to(cr, 38, 31);
    cairo_move_to(cr, 38, 17);
    cairo_line_to(cr, 24, 31);
  }
  cairo_stroke(cr);
}

// A stamp over an answer's slot (268 x 39), on magenta.
void Stamp(Canvas& c, const std::string& text, Rgb colour) {
  cairo_t* cr = c.cr();
  RoundRect(cr, 40, 4, 188, 31, 6);
  cairo_set_line_width(cr, 3);
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
  cairo_stroke(cr);
  UseFace(cr, Face::SansCondBold, 22);
  TextInBox(cr, text, 40, 4, 188, 31, colour, false);
}

void TimeOut(Canvas& c, int f) {
  cairo_t* cr = c.cr();
  RoundRect(cr, 0, 0, AreaWidth, 136, 8);
  Fill(cr, Hex(0x4A2A16));
  BrassFrame(cr, 0, 0, AreaWidth, 136, 5, 8);
  cairo_rectangle(cr, 9, 6, AreaWidth - 18, 118);
  Fill(cr, f == 1 ? Hex(0x6A1010) : colour::ChalkBoard);
  UseFace(cr, Face::SerifBold, 46);
  TextInBox(cr, "TIME\xE2\x80\x99S UP!", 9, 10, AreaWidth - 18, 80, f == 1 ? colour::Cream : Hex(0xE04030));
  UseFace(cr, Face::Sans, 16);
  TextInBox(cr, "last orders, I\xE2\x80\x99m afraid", 9, 84, AreaWidth - 18, 34, colour::Chalk, false);
  RoundRect(cr, 22, 125, 304, 11, 4);
  Fill(cr, Hex(0x0A0604));
}

// A help counter (64 x 86): the number of helps left, 0 to 5.
void HelpBox(Canvas& c, int n, bool pass) {
  cairo_t* cr = c.cr();
  RoundRect(cr, 0, 0, 64, 86, 8);
  Fill(cr, Hex(0x140A04));
  BrassFrame(cr, 0, 0, 64, 86, 4, 8);
  UseFace(cr, Face::SansBold, 48);
  TextInBox(cr, std::to_string(n), 4, 4, 56, 60, n == 0 ? Hex(0x6A5A48) : colour::Amber);
  // A small sign of the help underneath: a curled arrow or a skip mark.
  cairo_set_line_width(cr, 2.5);
  cairo_set_source_rgb(cr, colour::BrassLight.r, colour::BrassLight.g, colour::BrassLight.b);
  if (pass) {
    cairo_move_to(cr, 20, 66);
    cairo_line_to(cr, 30, 73);
    cairo_line_to(cr, 20, 80);
    cairo_move_to(cr, 31, 66);
    cairo_line_to(cr, 41, 73);
    cairo_line_to(cr, 31, 80);
    cairo_move_to(cr, 44, 66);
    cairo_line_to(cr, 44, 80);
  } else {
    cairo_arc(cr, 32, 73, 7, -M_PI * 0.2, M_PI * 1.4);
    cairo_stroke(cr);
    cairo_move_to(cr, 37.5, 64);
    cairo_line_to(cr, 39, 70);
    cairo_line_to(cr, 33, 69);
  }
  cairo_stroke(cr);
}

}  // namespace

bool MakeQuestionArea(const std::string& dir) {
  const std::string q = dir + "/Graphic_resource/Questions/";
  const std::string m = dir + "/Graphic_resource/Main/";
  bool ok = true;
  ok = Strip(q + "QCounter.bmp", AreaWidth, 66, 6, true, Counter) && ok;
  ok = Strip(q + "QBox.bmp", AreaWidth, 136, 1, true, [](Canvas& c, int) { QuestionBox(c); }) && ok;
  ok = Strip(q + "Answerbox.bmp", AreaWidth, 204, 1, true, [](Canvas& c, int) { AnswerPanel(c); }) && ok;
  ok = Strip(q + "Answerboxes.bmp", AreaWidth, 47, 4, true, AnswerBox) && ok;
  ok = Strip(q + "Answerbuttons.bmp", AreaWidth, 47, 8, true, AnswerMark) && ok;
  ok = Strip(q + "TryAgainText.bmp", 268, 39, 1, true,
             [](Canvas& c, int) { Stamp(c, "TRY AGAIN", Hex(0xFF5A3C)); }) && ok;
  ok = Strip(q + "PassText.bmp", 268, 39, 1, true, [](Canvas& c, int) { Stamp(c, "PASS", Hex(0xF5D36A)); }) && ok;
  ok = Strip(q + "TimeOutText.bmp", AreaWidth, 136, 2, true, TimeOut) && ok;
  ok = Strip(m + "TryAgainBox.bmp", 64, 86, 6, true, [](Canvas& c, int f) { HelpBox(c, f, false); }) && ok;
  ok = Strip(m + "PassBox.bmp", 64, 86, 6, true, [](Canvas& c, int f) { HelpBox(c, f, true); }) && ok;
  return ok;
}

}  // namespace pack
