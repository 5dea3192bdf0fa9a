/*
 * Supplies the text options, a draw call that only resets two of them, and font loading, but only
 * when display/Text.h cannot be found.
 */
#include "game/Fonts.h"

#include "display/Bitmaps.h"

#if !__has_include("display/Text.h")
// Stand-in until the bitmap-font text lands.
bool TextCentre = false;
bool TextMiddle = false;
bool TextTypewriter = false;
BitmapRecord FontRecords[5] = {};
void DrawFontText(const char*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  TextCentre = false;
  TextTypewriter = false;
}
void LoadFonts() {
  // Records are filled by position, not by id: FontRecords[2] receives id 7.
  const int32_t ids[5] = {6, 12, 7, 10, 11};
  for (int i = 0; i < 5; ++i) LoadBitmap(FontRecords[i], ids[i], 96);
}
#endif
