#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "credit/CreditLink.h"
#include "credit/Money.h"
#include "display/Bitmaps.h"
#include "display/Display.h"
#include "display/Fixtures.h"
#include "display/Text.h"
#include "game/Game.h"
#include "platform/Socket.h"
#include "platform/headless/Headless.h"
#include "support/ScriptedPeer.h"
#include "support/TempDir.h"

using namespace display_fixtures;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

constexpr Rgb Magenta{255, 0, 255};
Rgb GlyphColour(int g) { return {g + 40, 100, 50}; }

// A font strip of 96 glyphs `width` wide and `height` high on magenta; `ink(g,
// x, y)` says which pixels of glyph g carry its colour (x from 0, y within the glyph).
std::vector<uint8_t> MakeFont(int width, int height, const std::function<bool(int, int, int)>& ink) {
  return MakeBmp(width, height * 96, [&](int x, int y) {
    const int g = y / height;
    return ink(g, x, y % height) ? GlyphColour(g) : Magenta;
  });
}

// Letters reach column 7, the blank is empty, '|' (glyph 92) only has column 0
// and '~' (glyph 94) reaches the last column on one row only.
bool StandardInk(int g, int x, int y) {
  if (g == 0) return false;
  if (g == 92) return x == 0;
  if (g == 94) return y == 3 ? x <= 31 : x <= 2;
  return x <= 7;
}

class Text : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    headless::Reset();
    display_fixtures::OfferDepthsUpTo(GetParam());
    ASSERT_TRUE(InitDisplay());
    std::memset(GlyphWidths, 0, sizeof GlyphWidths);
    std::memset(FontRecords, 0, sizeof FontRecords);
    TextCentre = TextMiddle = TextTypewriter = false;
    FrameDeadline = 0;
  }
  void TearDown() override {
    ReleaseBitmaps();
    ReleaseDisplay();
    TextMiddle = false;
  }
  void LoadFont(int id, const char* file, const std::vector<uint8_t>& bytes) {
    WriteFile(file, bytes);
    LoadBitmap(FontRecords[id - FirstFont], id, 96);
    ASSERT_EQ(FontRecords[id - FirstFont].frameCount, 96);
  }
  // The glyph whose colour is at (x, y) of the back buffer, or -1.
  int GlyphAt(int x, int y) {
    const uint32_t v = PixelAt(BackBuffer, x, y);
    for (int g = 0; g < 96; ++g)
      if (v == Encode(DisplayDepth, GlyphColour(g))) return g;
    return -1;
  }
  TempDir dir;
};

TEST_P(Text, GlyphWidthsAreMeasuredOnceFromTheBitmap) {
  auto ink = [](int g, int x, int y) {
    // Glyph 40 ('H') has one pixel near magenta at column 20: a colour at 24 and
    // 32 bits, the key itself once narrowed to 5-6-5.
    if (g == 40 && x == 20 && y == 1) return true;
    return StandardInk(g, x, y);
  };
  auto bytes = MakeFont(32, 20, ink);
  // Paint glyph 40's column-20 pixel (255, 2, 255).
  const uint32_t stride = (32 * 3 + 3) & ~3u;
  uint8_t* p = &bytes[54 + std::size_t(96 * 20 - 1 - (40 * 20 + 1)) * stride + 20 * 3];
  p[0] = 255, p[1] = 2, p[2] = 255;
  LoadFont(6, "Graphic_resource/Font1.BMP", bytes);
  LoadFont(12, "Graphic_resource/Menu/BankFont.BMP", bytes);
  LayoutText("A", 100, 6);
  LayoutText("A", 100, 12);
  LayoutText("A", 100, 99);  // any other id is font 6
  struct Case {
    int glyph, font6, font12;
  };
  const int near = GetParam() == 16 ? 8 : 21;
  for (Case c : {Case{33, 8, 9}, Case{0, 16, 16}, Case{92, 1, 2}, Case{94, 32, 33}, Case{40, near, near + 1}}) {
    EXPECT_EQ(GlyphWidths[0][c.glyph], c.font6) << "glyph " << c.glyph;
    EXPECT_EQ(GlyphWidths[6][c.glyph], c.font12) << "glyph " << c.glyph;
  }
  // Measured once: a changed width table is kept.
  GlyphWidths[0][33] = 50;
  LayoutText("A", 100, 6);
  EXPECT_EQ(TextLines[0].width, 50);
}

TEST_P(Text, TheScanGivesUpAfterAMillionPixelTests) {
  if (GetParam() != 32) GTEST_SKIP() << "depth does not matter";
  // 1024 tests an empty row: rows 0 to 1022 use 1,047,552 tests; row 1023
  // (glyph 63's last) finds column 10 after 1,015 more; glyph 64's first row
  // has 9 tests left, the last of which finds column 1016; glyph 65 is never reached.
  LoadFont(7, "Graphic_resource/Font2.BMP", MakeFont(1025, 16, [](int g, int x, int y) {
             return (g == 63 && y == 15 && x == 10) || (g == 64 && y == 0 && x == 1016) ||
                    (g == 65 && x == 1015) || (g == 70 && x == 500);
           }));
  LayoutText("A", 100, 7);
  EXPECT_EQ(GlyphWidths[1][62], 1);
  EXPECT_EQ(GlyphWidths[1][63], 11);
  EXPECT_EQ(GlyphWidths[1][64], 1017);
  EXPECT_EQ(GlyphWidths[1][65], 1);
  EXPECT_EQ(GlyphWidths[1][70], 1);
  EXPECT_EQ(GlyphWidths[1][0], 512);
}

TEST_P(Text, GlyphsAreDrawnKeyedLineByLine) {
  if (GetParam() == 16) GTEST_SKIP() << "the glyph colours collide at 16 bits";
  LoadFont(6, "Graphic_resource/Font1.BMP", MakeFont(32, 20, StandardInk));
  ClearBackBuffer();
  // "AB CD" is 8 + 8 + 16 + 8 + 8 wide: in a box 30 wide "CD" starts line 2 at
  // the box's left edge.
  DrawFontText("AB CD", 100, 200, 30, 136, 6);
  EXPECT_EQ(TextLineCount, 2);
  EXPECT_EQ(GlyphAt(100, 200), 33);
  EXPECT_EQ(GlyphAt(108, 219), 34);
  EXPECT_EQ(GlyphAt(116, 200), -1);  // the blank: all key
  EXPECT_EQ(GlyphAt(100, 220), 35);
  EXPECT_EQ(GlyphAt(108, 220), 36);
  EXPECT_EQ(GlyphAt(99, 200), -1);

  // Centred: two lines of 20 in a box 136 high start 48 below its top; each
  // line of 16 starts (30 - 16) / 2 = 7 in.
  ClearBackBuffer();
  TextCentre = true;
  DrawFontText("AB CD", 100, 200, 30, 136, 6);
  EXPECT_FALSE(TextCentre);
  EXPECT_EQ(GlyphAt(107, 248), 33);
  EXPECT_EQ(GlyphAt(107, 268), 35);
  EXPECT_EQ(GlyphAt(107, 247), -1);

  // One word wider than the box, centred, starts left of the box: (30 - 64) / 2 = -17.
  ClearBackBuffer();
  TextCentre = true;
  DrawFontText("ABCDEFGH", 100, 200, 30, 20, 6);
  EXPECT_EQ(TextLineCount, 1);
  EXPECT_EQ(GlyphAt(83, 200), 33);
  EXPECT_EQ(GlyphAt(83 + 56, 200), 40);

  // The pound sign is glyph 95; byte 127 shares it.
  ClearBackBuffer();
  DrawFontText("\xA3" "1", 10, 10, 100, 20, 6);
  EXPECT_EQ(GlyphAt(10, 10), 95);
  EXPECT_EQ(GlyphAt(18, 10), 17);
}

TEST_P(Text, MiddleStaysSetAndTypewriterPresentsEachVisibleGlyph) {
  if (GetParam() == 16) GTEST_SKIP() << "the glyph colours collide at 16 bits";
  LoadFont(6, "Graphic_resource/Font1.BMP", MakeFont(32, 20, StandardInk));
  ClearBackBuffer();
  TextMiddle = true;
  DrawFontText("A", 0, 0, 100, 60, 6);
  EXPECT_EQ(GlyphAt(0, 20), 33);  // (60 - 20) / 2, not centred across
  ClearBackBuffer();
  DrawFontText("A", 0, 100, 100, 60, 6);
  EXPECT_TRUE(TextMiddle);
  EXPECT_EQ(GlyphAt(0, 120), 33);
  EXPECT_EQ(GlyphAt(0, 119), -1);

  TextMiddle = false;
  TextTypewriter = true;
  const uint32_t frames = headless::FramesPresented();
  const uint32_t t0 = headless::PeekClock();
  DrawFontText("AB C", 0, 0, 200, 20, 6);
  EXPECT_FALSE(TextTypewriter);
  EXPECT_EQ(headless::FramesPresented() - frames, 3u);  // the blank is not presented
  EXPECT_GE(headless::PeekClock() - t0, 40u);  // presents 15 ms apart, 10 ms after each
  // Without the option nothing is presented.
  DrawFontText("AB C", 0, 0, 200, 20, 6);
  EXPECT_EQ(headless::FramesPresented() - frames, 3u);
}

TEST_P(Text, AnUnfilledFontDrawsNothing) {
  ClearBackBuffer();
  DrawFontText("ABC", 10, 10, 100, 20, 8);
  DrawFontText("ABC", 10, 10, 100, 20, 9);
  for (int x = 0; x < 100; ++x) ASSERT_EQ(PixelAt(BackBuffer, x, 10), 0u);
  EXPECT_TRUE(DisplayReady());
}

INSTANTIATE_TEST_SUITE_P(Depths, Text, ::testing::Values(32, 24, 16));

// --- Layout, on width tables set by hand ---------------------------------------

struct LayoutCase {
  std::string text;
  int32_t box;
  std::vector<TextLine> lines;
};

TEST(TextLayout, BreaksBetweenWords) {
  // Font 11: the blank 4 wide, everything else 10 (entry 0 set: never measured).
  for (int32_t& w : GlyphWidths[5]) w = 10;
  GlyphWidths[5][0] = 4;
  const LayoutCase cases[] = {
      {"", 100, {{0, 0}}},
      {"AB CD", 100, {{44, 5}}},
      {"AB CD", 30, {{20, 2}, {20, 5}}},   // the blank ends line 1 and is stripped from line 2
      {"AB CD", 44, {{44, 5}}},            // exactly full
      {"ABCDEFGHIJ", 30, {{100, 10}}},     // a word is never split
      {"AB  CD", 30, {{24, 3}, {20, 6}}},  // the second blank is a chunk of its own
      {"A B C D", 25, {{24, 3}, {24, 7}}},
      {" A", 5, {{14, 2}}},                // a leading blank belongs to the first chunk
      {"A\x01" "B", 100, {{20, 3}}},       // bytes without a glyph take no room
  };
  for (const LayoutCase& c : cases) {
    LayoutText(c.text.c_str(), c.box, 11);
    ASSERT_EQ(TextLineCount, int32_t(c.lines.size())) << '"' << c.text << "\" in " << c.box;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(TextLines[i].width, c.lines[i].width) << '"' << c.text << "\" line " << i;
      EXPECT_EQ(TextLines[i].end, c.lines[i].end) << '"' << c.text << "\" line " << i;
    }
  }
  // Past 100 lines the rest stays on the last.
  std::string many;
  for (int i = 0; i < 150; ++i) many += i ? " A" : "A";
  LayoutText(many.c_str(), 10, 11);
  EXPECT_EQ(TextLineCount, MaxTextLines);
  EXPECT_EQ(TextLines[99].end, int32_t(many.size()));
  EXPECT_EQ(TextLines[99].width, 10 + 50 * 14);
  std::memset(GlyphWidths, 0, sizeof GlyphWidths);
}

// --- The amount boxes -------------------------------------------------------------

TEST(AmountBoxes, BitmapsThenTheAmountCentredInFontTwelve) {
  headless::Reset();
  TempDir dir;
  testing_support::ScriptedPeer peer;
  peer.credit = 9999;
  peer.bank = 250;
  CreditSocket = plat::SocketCreate();
  ResetCreditLink();
  ASSERT_TRUE(InitDisplay());
  std::memset(GlyphWidths, 0, sizeof GlyphWidths);
  TextMiddle = false;
  auto box = [](int x, int y) { return x == 0 && y == 0 ? Magenta : Rgb{80, 80, 80}; };
  WriteFile("Graphic_resource/Menu/CreditBlank.BMP", MakeBmp(233, 100, box));
  WriteFile("Graphic_resource/Menu/BankBlank.BMP", MakeBmp(204, 100, box));
  WriteFile("Graphic_resource/Menu/BankFont.BMP", MakeFont(32, 20, StandardInk));
  ReadBitmapHeader(CreditBoxBitmap, 4, 1);
  ReadBitmapHeader(BankBoxBitmap, 5, 1);
  LoadBitmap(FontRecords[12 - FirstFont], 12, 96);
  ClearBackBuffer();

  DrawCreditBox();
  DrawBankBox();
  EXPECT_EQ(peer.sent, (std::vector<std::string>{"CGET\r\n", "BGET\r\n"}));
  EXPECT_EQ(PixelAt(BackBuffer, 567, 0), ColourKey);  // the credit box is not keyed
  EXPECT_EQ(PixelAt(BackBuffer, 0, 0), 0u);           // the bank box is
  EXPECT_EQ(PixelAt(BackBuffer, 568, 0), Encode(32, {80, 80, 80}));
  // "£99.99": six glyphs of 8 + 1 spacing = 54, at 621 + (152 - 54) / 2 = 670, y 47 + (34 - 20) / 2.
  auto glyphAt = [](int x, int y) {
    for (int g = 0; g < 96; ++g)
      if (PixelAt(BackBuffer, x, y) == Encode(32, GlyphColour(g))) return g;
    return -1;
  };
  EXPECT_EQ(glyphAt(670, 54), 95);
  EXPECT_EQ(glyphAt(669, 54), -1);
  EXPECT_EQ(glyphAt(679, 54), 25);  // '9'
  // "£2.50": 45 wide at 26 + (152 - 45) / 2 = 79.
  EXPECT_EQ(glyphAt(79, 54), 95);
  EXPECT_EQ(glyphAt(88, 54), 18);  // '2'
  EXPECT_FALSE(TextCentre);

  ReleaseBitmaps();
  ReleaseDisplay();
  CreditBoxBitmap = BankBoxBitmap = BitmapRecord{};
  std::memset(FontRecords, 0, sizeof FontRecords);
  std::memset(GlyphWidths, 0, sizeof GlyphWidths);
  CreditSocket = plat::InvalidSocket;
}

}  // namespace
