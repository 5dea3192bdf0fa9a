// The eighteen bitmap resources as small plain pictures, so that a whole
// program can start without the asset pack (a resource that cannot be loaded
// releases the display). Backgrounds are full screen; the fonts are strips of
// 96 glyphs, each a 6 x 8 block with a magenta column at its right.
#pragma once
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "support/TempDir.h"

namespace testing_support {

// A 3-plane, 8-bit, run-length PCX of one colour.
inline std::vector<uint8_t> MakePcx(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> out(128, 0);
  out[0] = 10, out[1] = 5, out[2] = 1, out[3] = 8;
  out[8] = uint8_t(width - 1), out[9] = uint8_t((width - 1) >> 8);
  out[10] = uint8_t(height - 1), out[11] = uint8_t((height - 1) >> 8);
  out[65] = 3;
  out[66] = uint8_t(width), out[67] = uint8_t(width >> 8);
  for (int y = 0; y < height; ++y)
    for (uint8_t v : {r, g, b})
      for (int x = 0; x < width; x += 63) {
        int run = std::min(63, width - x);
        out.push_back(uint8_t(0xC0 | run));
        out.push_back(v);
      }
  return out;
}

inline void WriteMiniResources(const std::string& root = ".") {
  auto plain = [](int r, int g, int b) {
    return [=](int, int) { return std::tuple<int, int, int>{r, g, b}; };
  };
  auto font = [](int x, int) { return x % 8 >= 6 ? std::tuple<int, int, int>{255, 0, 255} : std::tuple<int, int, int>{250, 250, 250}; };
  const std::string g = root + "/Graphic_resource/";
  WriteFile(g + "Loading/LoadingScreen.BMP", MakeBmp24(800, 600, plain(40, 40, 40)));
  WriteFile(g + "transparency.PCX", MakePcx(8, 8, 255, 0, 255));
  WriteFile(g + "Menu/InfoScreen.BMP", MakeBmp24(800, 600, plain(20, 20, 80)));
  WriteFile(g + "Menu/CreditBlank.BMP", MakeBmp24(200, 40, plain(60, 30, 10)));
  WriteFile(g + "Menu/BankBlank.BMP", MakeBmp24(200, 40, plain(60, 30, 10)));
  for (const char* f : {"Font1.BMP", "Font2.BMP", "Menu/BankFont.BMP", "Main/pointsboxfont.BMP", "Main/winplanfont.BMP"})
    WriteFile(g + f, MakeBmp24(8, 96 * 8, font));
  WriteFile(g + "Question/courierfontblueans.PCX", MakePcx(8, 96 * 8, 200, 200, 255));
  WriteFile(g + "Main/Main.BMP", MakeBmp24(800, 600, plain(30, 60, 30)));
  WriteFile(g + "Main/Main2.BMP", MakeBmp24(800, 600, plain(60, 30, 30)));
  WriteFile(g + "Main/WinBackGround.BMP", MakeBmp24(800, 600, plain(10, 10, 10)));
  WriteFile(g + "Main/prizevalues.BMP", MakeBmp24(100, 100, plain(10, 10, 10)));
  WriteFile(g + "Menu/OptionBackgroundBLank.BMP", MakeBmp24(800, 600, plain(0, 120, 0)));
  WriteFile(g + "Main/Timer.BMP", MakeBmp24(300, 20, plain(200, 50, 50)));
}

}  // namespace testing_support
