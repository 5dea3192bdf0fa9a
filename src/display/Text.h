// Text in bitmap fonts: the question, the answers and the money amounts.
//
// A font is a bitmap resource holding 96 glyphs as frames of a vertical strip,
// one for each byte from 32 to 127, the pound sign (0xA3 in Windows-1252) in
// the last place. Glyphs are proportional: each advance width is measured once
// per font from the bitmap itself.
#pragma once
#include <cstdint>

#include "display/Display.h"

// Fonts are named by their bitmap resource id, 6 to 12; any other id is taken as 6.
constexpr int32_t FirstFont = 6;
constexpr int32_t FontCount = 7;
constexpr int32_t GlyphCount = 96;
// The fonts' records, by font id - 6, filled at start-up by LoadFonts (fonts 8
// and 9 are never filled: texts in them draw nothing).
extern BitmapRecord FontRecords[FontCount];
// Advance widths in pixels, all 0 until the font is first drawn; then measured
// once and kept for the run.
extern int32_t GlyphWidths[FontCount][GlyphCount];
// From the start-up's picture loading: LoadBitmap with 96 frames for the fonts
// 6, 12, 7, 10 and 11, in that order.
void LoadFonts();

// Drawing options, set by the caller before a call.
extern bool TextCentre;      // centre each line and the block of lines; cleared by every drawing
extern bool TextMiddle;      // centre the block vertically; once set, never cleared
extern bool TextTypewriter;  // glyph by glyph, a present and 10 ms each, with the teletype sound; cleared by every drawing

// The layout of the text being drawn: each line's width in pixels and the
// position in the text just after its last word.
struct TextLine {
  int32_t width;
  int32_t end;
};
constexpr int32_t MaxTextLines = 100;
extern TextLine TextLines[MaxTextLines];
extern int32_t TextLineCount;

// The glyph of a byte: 32 to 127 give 0 to 95, 0xA3 gives 95; -1 for a byte
// without a glyph (such bytes take no room and draw nothing).
int32_t GlyphOf(uint8_t c);

// `text` is NUL-terminated; (x, y) is the top-left corner of the box on the
// back buffer. Lays the text out (LayoutText) and draws it (RenderText).
void DrawFontText(const char* text, int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, int32_t fontId);
// Measures the font if it was not yet, then breaks the text into lines between
// words; a word wider than the box stays whole on a line of its own.
void LayoutText(const char* text, int32_t boxWidth, int32_t fontId);
// Draws the laid-out text keyed, then clears TextCentre and TextTypewriter.
void RenderText(const char* text, int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, int32_t fontId);
