// Bitmap-font text: glyph measuring, line layout and drawing.
#include "display/Text.h"

#include <cstring>

#include "display/Bitmaps.h"
#include "media/Sound.h"
#include "shell/Timing.h"

BitmapRecord FontRecords[FontCount] = {};
int32_t GlyphWidths[FontCount][GlyphCount] = {};
bool TextCentre = false;
bool TextMiddle = false;
bool TextTypewriter = false;
TextLine TextLines[MaxTextLines] = {};
int32_t TextLineCount = 0;

namespace {

// Pixels added to each measured width, by font id - 6.
const int32_t FontSpacing[FontCount] = {
    0,  // 6  "Graphic_resource\Font1.BMP": question and answers
    0,  // 7  "Graphic_resource\Font2.BMP"
    0,  // 8  "Graphic_resource\Menu\BankFont.BMP" (resource 8, never loaded)
    0,  // 9  "Graphic_resource\Question\courierfontblueans.PCX" (never loaded)
    0,  // 10 "Graphic_resource\Main\pointsboxfont.BMP"
    0,  // 11 "Graphic_resource\Main\winplanfont.BMP"
    1,  // 12 "Graphic_resource\Menu\BankFont.BMP" (resource 12): the amounts
};

// The measuring of a font gives up after this many pixel tests in all.
constexpr int64_t MaxPixelTests = 1048576;

int32_t FontIndex(int32_t fontId) {
  return fontId >= FirstFont && fontId < FirstFont + FontCount ? fontId - FirstFont : 0;
}

bool IsKeyPixel(const uint8_t* p, int32_t bpp) {
  if (bpp == 2) return (p[0] | p[1] << 8) == 0xF81F;
  return p[0] == 0xFF && p[1] == 0x00 && p[2] == 0xFF;
}

// Lock with waiting; a lost surface is restored, and a failed restore or any
// other lock error releases the display.
bool LockFont(plat::Surface* s, plat::LockedPixels* locked) {
  for (;;) {
    plat::DisplayResult r = plat::LockSurface(s, locked);
    if (r == plat::DisplayResult::Ok) return true;
    if (r == plat::DisplayResult::StillDrawing) continue;
    if (r == plat::DisplayResult::SurfaceLost && plat::RestoreSurface(s) == plat::DisplayResult::Ok) continue;
    ReleaseDisplay();
    return false;
  }
}

// Each glyph's advance is one more than the column of its rightmost pixel that
// is not the colour key, over all its rows; column 0 is never looked at, so a
// glyph empty but for column 0 advances 1.
void MeasureFont(int32_t f) {
  BitmapRecord& record = FontRecords[f];
  // A record that was never filled has nothing to measure (and draws nothing).
  if (record.frameCount <= 0 || record.width <= 0 || record.index < 0) return;
  if (!BitmapResourceTable[record.index].surface) LoadBitmap(record, record.index + 1, int16_t(record.frameCount));
  plat::Surface* s = BitmapResourceTable[record.index].surface;
  if (!s || !DisplayReady()) return;
  plat::LockedPixels locked;
  if (!LockFont(s, &locked)) return;
  const int32_t bpp = locked.depth / 8;
  const int32_t glyphWidth = record.width < locked.width ? record.width : locked.width;
  const int32_t glyphHeight = record.frameHeight;
  int64_t tests = 0;
  for (int32_t g = 0; g < GlyphCount; ++g) {
    int32_t m = 0;
    for (int32_t row = g * glyphHeight; row < (g + 1) * glyphHeight && tests < MaxPixelTests; ++row) {
      if (row >= locked.height) break;  // a strip of fewer glyphs than 96
      const uint8_t* line = locked.pixels + std::size_t(row) * locked.pitch;
      for (int32_t x = glyphWidth - 1; x >= 1 && tests < MaxPixelTests; --x) {
        ++tests;
        if (!IsKeyPixel(line + std::size_t(x) * bpp, bpp)) {
          if (x > m) m = x;
          break;
        }
      }
    }
    GlyphWidths[f][g] = m + 1 + FontSpacing[f];
  }
  // The blank takes half a glyph cell, whatever it measured.
  GlyphWidths[f][0] = record.width / 2;
  plat::UnlockSurface(s);
}

int32_t WidthOf(int32_t f, uint8_t c) {
  const int32_t g = GlyphOf(c);
  return g < 0 ? 0 : GlyphWidths[f][g];
}

}  // namespace

void LoadFonts() {
  const int32_t ids[5] = {6, 12, 7, 10, 11};
  for (int32_t id : ids) LoadBitmap(FontRecords[id - FirstFont], id, 96);
}

int32_t GlyphOf(uint8_t c) {
  if (c >= 32 && c <= 127) return c - 32;
  if (c == 0xA3) return 95;
  return -1;
}

void LayoutText(const char* text, int32_t boxWidth, int32_t fontId) {
  const int32_t f = FontIndex(fontId);
  // A font is measured while its blank's width is 0: at its first use.
  if (GlyphWidths[f][0] == 0) MeasureFont(f);
  const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
  const int32_t length = int32_t(std::strlen(text));
  int32_t pos = 0;
  TextLineCount = 1;
  TextLines[0] = {0, 0};
  while (pos < length) {
    // A chunk: the character at pos and those after it up to the next blank,
    // so every chunk but the first starts with the blank before its word.
    const int32_t start = pos;
    int32_t w = WidthOf(f, t[pos++]);
    while (pos < length && t[pos] != ' ') w += WidthOf(f, t[pos++]);
    TextLine* line = &TextLines[TextLineCount - 1];
    // A chunk that does not fit a line already holding something starts the
    // next one without its leading blanks. Past the 100th line the rest of the
    // text stays on the last one.
    if (line->width > 0 && line->width + w > boxWidth && TextLineCount < MaxTextLines) {
      for (int32_t i = start; i < pos && t[i] == ' '; ++i) w -= WidthOf(f, t[i]);
      line = &TextLines[TextLineCount++];
      *line = {0, 0};
    }
    line->end = pos;
    line->width += w;
  }
}

void RenderText(const char* text, int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, int32_t fontId) {
  const int32_t f = FontIndex(fontId);
  BitmapRecord& record = FontRecords[f];
  const int32_t glyphHeight = record.frameHeight;
  const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
  const int32_t length = int32_t(std::strlen(text));

  const int32_t top = TextCentre || TextMiddle ? (boxHeight - TextLineCount * glyphHeight) / 2 : 0;
  if (TextTypewriter) PlaySoundEffect(Effect::teletype);
  int32_t line = 0, advance = 0, lineTop = 0;
  for (int32_t i = 0; i < length; ++i) {
    const int32_t left = TextCentre ? (boxWidth - TextLines[line].width) / 2 : 0;
    const int32_t g = GlyphOf(t[i]);
    if (g >= 0) {
      BlitToBackBuffer(record, g, x + advance + left, y + lineTop + top, nullptr, true);
      if (TextTypewriter && g != 0) {
        PresentFrame();
        WaitMs(10);
      }
    }
    if (i < TextLines[line].end || line + 1 >= TextLineCount) {
      advance += WidthOf(f, t[i]);
    } else {
      // The blank that led into the next line's word is drawn at the end of
      // this one and takes no room at the start of the next.
      ++line;
      lineTop += glyphHeight;
      advance = 0;
    }
  }
  TextCentre = false;
  TextTypewriter = false;
}

void DrawFontText(const char* text, int32_t x, int32_t y, int32_t boxWidth, int32_t boxHeight, int32_t fontId) {
  LayoutText(text, boxWidth, fontId);
  RenderText(text, x, y, boxWidth, boxHeight, fontId);
}
