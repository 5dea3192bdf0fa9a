// The bitmap-font text as the game screens use it, and the loading of the
// fonts' records at start-up.
#pragma once
#include <cstdint>

#if __has_include("display/Text.h")
#include "display/Text.h"
#else
// Stand-in until the bitmap-font text lands (Fonts.cpp): the options and the
// drawing under their own names; nothing is drawn yet.
extern bool TextCentre;      // centre lines and the block; cleared by each drawing
extern bool TextMiddle;      // centre the block vertically; never cleared
extern bool TextTypewriter;  // glyph by glyph with the teletype sound; cleared by each drawing
void DrawFontText(const char* text, int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, int32_t fontId);
#endif

// LoadBitmap with 96 frames for the fonts 6, 12, 7, 10 and 11, in that order.
void LoadFonts();
