// The game screens under the headless backend: every bitmap resource and
// picture written as a small file of its own colour, one short WAV for every
// sound, a question bank made on the spot behind the extraction seam, a credit
// peer that takes stakes, and a player that touches answers on the screens.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "credit/CreditLink.h"
#include "credit/Money.h"
#include "display/Bitmaps.h"
#include "display/Display.h"
#include "game/Game.h"
#include "media/Sound.h"
#include "meters/Meters.h"
#include "meters/Payout.h"
#include "platform/headless/Headless.h"
#include "questions/Questions.h"
#include "shell/Input.h"
#include "shell/Log.h"
#include "shell/Timing.h"
#include "sprites/SpriteLibrary.h"
#include "support/ScriptedPeer.h"
#include "support/TempDir.h"

namespace game_test {

using Bytes = std::vector<uint8_t>;
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// Frame k of a fixture picture: its colour with 8 k added to blue (so a test
// can tell the frames apart), k + 1 dark squares along the top (so a dump
// shows which frame it is), and a 2-pixel dark border.
inline Rgb FrameColour(Rgb colour, int32_t frame) { return {colour.r, colour.g, (colour.b + 8 * frame) % 256}; }
inline Rgb FixturePixel(Rgb colour, int32_t w, int32_t frameH, int32_t x, int32_t y) {
  const int32_t frame = y / frameH, fy = y % frameH;
  if (x < 2 || fy < 2 || x >= w - 2 || fy >= frameH - 2) return {20, 20, 20};
  if (fy >= 4 && fy < 10 && x >= 4 && (x - 4) % 9 < 6 && (x - 4) / 9 <= frame) return {20, 20, 20};
  return FrameColour(colour, frame);
}

inline Bytes Bmp(int32_t w, int32_t h, int32_t frames, Rgb colour) {
  return testing_support::MakeBmp24(w, h * frames, [&](int x, int y) {
    Rgb c = FixturePixel(colour, w, h, x, y);
    return std::tuple<int, int, int>{c.r, c.g, c.b};
  });
}

// 32-bit raw TGA, rows bottom first, opaque.
inline Bytes Tga(int32_t w, int32_t h, int32_t frames, Rgb colour) {
  const int32_t total = h * frames;
  Bytes f(18, 0);
  f[2] = 2;
  f[12] = uint8_t(w), f[13] = uint8_t(w >> 8);
  f[14] = uint8_t(total), f[15] = uint8_t(total >> 8);
  f[16] = 32;
  f[17] = 8;
  for (int32_t row = total - 1; row >= 0; --row)
    for (int32_t x = 0; x < w; ++x) {
      Rgb c = FixturePixel(colour, w, h, x, row);
      f.push_back(uint8_t(c.b));
      f.push_back(uint8_t(c.g));
      f.push_back(uint8_t(c.r));
      f.push_back(255);
    }
  return f;
}

// A 24-bit run-length PCX of one colour (single-byte values below 0xC0).
inline Bytes Pcx(int32_t w, int32_t h) {
  Bytes f(128, 0);
  f[0] = 10, f[1] = 5, f[2] = 1, f[3] = 8;
  f[8] = uint8_t(w - 1), f[10] = uint8_t(h - 1);
  f[65] = 3;
  f[66] = uint8_t(w);
  for (int32_t row = 0; row < h * 3; ++row)
    for (int32_t x = 0; x < w; ++x) f.push_back(0x40);
  return f;
}

// 16-bit mono PCM at 8000 Hz.
inline Bytes Wav(uint32_t ms) {
  const uint32_t frames = 8 * ms, dataBytes = frames * 2;
  Bytes b;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto id = [&](const char* s) { b.insert(b.end(), s, s + 4); };
  id("RIFF"), put(36 + dataBytes, 4), id("WAVE");
  id("fmt "), put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(16000, 4), put(2, 2), put(16, 2);
  id("data"), put(dataBytes, 4);
  for (uint32_t i = 0; i < frames; ++i) put(500, 2);
  return b;
}

// The file name as this system keeps it: backslashes and doubled slashes become one slash.
inline std::string LocalName(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  for (std::size_t at; (at = name.find("//")) != std::string::npos;) name.erase(at, 1);
  return name;
}

inline void Write(const std::string& name, const Bytes& bytes) { testing_support::WriteFile(LocalName(name), bytes); }

// Colours of the fixture, so that tests can tell the pictures apart on screen.
namespace colour {
constexpr Rgb Menu{40, 110, 40}, Rules{110, 40, 110}, Game{30, 60, 120}, Bonus{120, 60, 30};
constexpr Rgb FullPint{230, 170, 20}, Mat{120, 80, 40}, Glass{200, 230, 240}, Hand{240, 200, 170};
constexpr Rgb Tip{250, 220, 90}, PlayButton{0, 200, 0}, InsertCoins{200, 0, 0};
constexpr Rgb Right{0, 230, 0}, Wrong{230, 0, 0}, TryAgainText{250, 140, 0}, PassText{0, 160, 250};
constexpr Rgb TimeOut{250, 250, 0}, AnswerBox{60, 60, 160}, Counter{160, 160, 200};
constexpr Rgb ValueGrey{150, 150, 150}, ValueGreen{60, 220, 120}, Marker{0, 255, 128};
}  // namespace colour

inline void WriteBitmapResources() {
  Write("Graphic_resource\\Loading\\LoadingScreen.BMP", Bmp(800, 600, 1, {90, 90, 90}));
  Write("Graphic_resource\\transparency.PCX", Pcx(4, 4));
  Write("Graphic_resource\\Menu\\InfoScreen.BMP", Bmp(800, 600, 1, colour::Rules));
  Write("Graphic_resource\\Menu\\CreditBlank.BMP", Bmp(233, 100, 1, {200, 200, 60}));
  Write("Graphic_resource\\Menu\\BankBlank.BMP", Bmp(233, 100, 1, {60, 200, 200}));
  for (const char* font : {"Graphic_resource\\Font1.BMP", "Graphic_resource\\Font2.BMP",
                           "Graphic_resource\\Main\\pointsboxfont.BMP", "Graphic_resource\\Main\\winplanfont.BMP",
                           "Graphic_resource\\Menu\\BankFont.BMP"}) {
    // 96 glyphs 12 x 20: a block a glyph, magenta around it.
    Write(font, testing_support::MakeBmp24(12, 20 * 96, [](int x, int y) {
            const bool ink = x >= 1 && x < 9 && y % 20 >= 4 && y % 20 < 16 && y / 20 != 0;
            return ink ? std::tuple<int, int, int>{250, 250, 250} : std::tuple<int, int, int>{255, 0, 255};
          }));
  }
  Write("Graphic_resource\\Main\\Main.BMP", Bmp(800, 600, 1, colour::Game));
  Write("Graphic_resource\\Main\\Main2.BMP", Bmp(800, 600, 1, colour::Bonus));
  Write("Graphic_resource\\Menu\\OptionBackgroundBLank.BMP", Bmp(800, 600, 1, colour::Menu));
  // The countdown bar: frame 0 empty (dark), frame 1 full (red), 300 x 10 each.
  Write("Graphic_resource\\Main\\Timer.BMP", testing_support::MakeBmp24(300, 20, [](int, int y) {
          return y < 10 ? std::tuple<int, int, int>{40, 0, 0} : std::tuple<int, int, int>{250, 30, 30};
        }));
}

inline void WritePictures() {
  const std::string g = "Graphic_resource//";
  struct P {
    const char* name;
    int32_t w, h, frames;
    Rgb c;
  };
  const P pictures[] = {
      {"Menu//Play-Button.bmp", 169, 201, 2, colour::PlayButton},
      {"Menu//InsertCoins.bmp", 169, 201, 2, colour::InsertCoins},
      {"Questions//QCounter.bmp", 349, 66, 6, colour::Counter},
      {"Questions//Answerbox.bmp", 349, 204, 1, {80, 80, 110}},
      {"Questions//Answerboxes.bmp", 349, 46, 4, colour::AnswerBox},
      {"Questions//QBox.bmp", 349, 136, 1, {100, 100, 140}},
      {"Main//TryAgainBox.bmp", 66, 89, 6, {250, 150, 50}},
      {"Main//PassBox.bmp", 66, 86, 6, {50, 150, 250}},
      {"Questions//PassText.bmp", 268, 39, 1, colour::PassText},
      {"Questions//TryAgainText.bmp", 268, 39, 1, colour::TryAgainText},
      {"Questions//TimeOutText.bmp", 349, 136, 2, colour::TimeOut},
      {"Questions//Answerbuttons.bmp", 349, 46, 8, {0, 0, 0}},  // written below: right and wrong frames
      {"Main//prizeamounts.tga", 300, 150, 15, {250, 215, 0}},
      {"Main//Winframe.bmp", 800, 600, 1, {100, 0, 100}},
      {"Main//PintOn.tga", 71, 121, 22, colour::FullPint},
      {"Main//winplanback.tga", 171, 410, 1, {50, 50, 50}},
      {"Main//ValuesGreen.tga", 55, 40, 16, colour::ValueGreen},
      {"Main//ValuesGrey.tga", 55, 40, 16, colour::ValueGrey},
      {"Main//RoundsGreen.bmp", 100, 40, 7, colour::Marker},
      {"Main//Pinttips//beer-mat.tga", 75, 24, 1, colour::Mat},
      {"Main//Pinttips//empty-glass.tga", 57, 98, 1, colour::Glass},
  };
  for (const P& p : pictures) {
    const std::string name = g + p.name;
    if (std::strstr(p.name, "Answerbuttons")) {
      // Frame 2p right (green), 2p + 1 wrong (red).
      Write(name, testing_support::MakeBmp24(349, 46 * 8, [](int x, int y) {
              Rgb c = FixturePixel((y / 46) % 2 ? colour::Wrong : colour::Right, 349, 46, x, y);
              return std::tuple<int, int, int>{c.r, c.g, c.b};
            }));
    } else if (std::strstr(p.name, ".tga")) {
      Write(name, Tga(p.w, p.h, p.frames, p.c));
    } else {
      Write(name, Bmp(p.w, p.h, p.frames, p.c));
    }
  }
  auto series = [&](const char* stem, int last, int32_t w, int32_t h, Rgb c) {
    for (int i = 1; i <= last; ++i)
      Write(g + "Main//Pinttips//" + stem + std::to_string(i) + ".tga", Tga(w, h, 1, {c.r, c.g, (c.b + 9 * i) % 256}));
  };
  series("handempty", 8, 160, 150, colour::Hand);
  series("handpintempty", 6, 160, 150, {230, 190, 160});
  series("handpintfull", 10, 160, 150, {240, 180, 120});
  series("PintTip", 20, 400, 300, colour::Tip);
}

inline void WriteSounds(uint32_t ms = 300) {
  for (const char* file : SoundFiles) Write(file, Wav(ms));
}

// The question bank behind the extraction seam: every fetch gives a new text
// naming its file, the right answer first. `repeat` makes every fetch of a
// file whose path contains it give the same text, as an unreadable file does.
struct Fetch {
  std::string path;
  int32_t round, roundQuestion;
};
struct QuestionBank {
  std::vector<Fetch> fetches;
  std::string repeat;
  int serial = 0;

  static QuestionBank*& Current() {
    static QuestionBank* bank = nullptr;
    return bank;
  }
  static void Fill(const char* path, char* q, char* a0, char* a1, char* a2, char* a3) {
    QuestionBank* bank = Current();
    bank->fetches.push_back({path, CurrentRound, RoundQuestion});
    const bool same = !bank->repeat.empty() && std::strstr(path, bank->repeat.c_str());
    std::snprintf(q, 200, "%s", same ? "" : ("Question " + std::to_string(++bank->serial) + " asked from " + path).c_str());
    std::snprintf(a0, 100, "The right answer");
    std::snprintf(a1, 100, "A wrong answer");
    std::snprintf(a2, 100, "Another wrong one");
    if (a3) std::snprintf(a3, 100, "Wrong again");
  }
  static int Three(const char* p, char* q, char* a0, char* a1, char* a2) {
    Fill(p, q, a0, a1, a2, nullptr);
    return 0;
  }
  static int Four(const char* p, char* q, char* a0, char* a1, char* a2, char* a3) {
    Fill(p, q, a0, a1, a2, a3);
    return 0;
  }
  QuestionBank() {
    Current() = this;
    ExtractQuestion = Three;
    Extract4Question = Four;
  }
  ~QuestionBank() {
    ExtractQuestion = DefaultExtractQuestion;
    Extract4Question = DefaultExtract4Question;
    Current() = nullptr;
  }
  // The difficulty digit of fetch i ("Questions/<d>/<category>.cvq").
  int Difficulty(std::size_t i) const { return fetches[i].path[std::strlen("Questions//")] - '0'; }
};

// What the player does on one question screen.
enum class Move { Right, Wrong, Pass, Wait };

inline int16_t AnswerY(int32_t p) { return int16_t(203 + 47 * p + 20); }

// Touches the answers: at the first frame of each screen whose countdown runs,
// it schedules that screen's moves, 800 ms apart. `plan` gives the moves of the
// n-th screen (0-based; a pass replacement is a screen of its own).
struct Player {
  std::function<std::vector<Move>(int screen)> plan = [](int) { return std::vector<Move>{Move::Right}; };
  int screens = 0;
  // Armed by a frame whose countdown does not run (every screen shows one
  // before its time starts); the clock of an earlier game may still run.
  bool armed = false;
  std::vector<std::vector<uint32_t>> touchTimes;  // per screen, when each move was touched
  std::function<void()> onFrame;  // extra observation at every frame

  void Frame() {
    if (onFrame) onFrame();
    if (!CountdownRunning()) {
      armed = true;
      return;
    }
    if (!armed) return;
    armed = false;
    const std::vector<Move> moves = plan(screens++);
    uint32_t at = headless::PeekClock() + 800;
    int32_t wrongUsed = 0;
    touchTimes.emplace_back();
    for (Move m : moves) {
      touchTimes.back().push_back(at);
      switch (m) {
        case Move::Right:
          headless::ScheduleTouch(at, 300, AnswerY(CorrectSlot));
          break;
        case Move::Wrong: {
          int32_t p = wrongUsed;
          while (p == CorrectSlot) ++p;
          wrongUsed = p + 1;
          headless::ScheduleTouch(at, 300, AnswerY(p));
          break;
        }
        case Move::Pass:
          headless::ScheduleTouch(at, 650, 250);
          break;
        case Move::Wait:
          break;
      }
      at += 800;
    }
  }
};

// The credit service: CGET and BGET answer the balances, CUSE takes from the
// credit (then the bank) when they cover it.
inline void TakesStakes(testing_support::ScriptedPeer& peer) {
  peer.rule = [&peer](const std::string& line) -> std::string {
    if (line.rfind("CGET", 0) == 0) return "CTEL," + std::to_string(peer.credit) + "\r\n";
    if (line.rfind("BGET", 0) == 0) return "BTEL," + std::to_string(peer.bank) + "\r\n";
    if (line.rfind("CUSE,", 0) == 0) {
      int amount = std::stoi(line.substr(5));
      if (peer.credit + peer.bank < amount) return "FAIL\r\n";
      int fromCredit = std::min(amount, peer.credit);
      peer.credit -= fromCredit;
      peer.bank -= amount - fromCredit;
      return "CTEL," + std::to_string(peer.credit) + "\r\n";
    }
    return "FAIL\r\n";
  };
}

inline void WriteMeterFileWithBalance(float balance) {
  MeterRecords records{};
  records.balance[0] = balance;
  Write(MeterFileName, EncodeMeterFile(records, "01/01/24"));
}

class GameTest : public ::testing::Test {
 protected:
  // `pictures`: write the sprite pictures too (screens that are looked at).
  void Start(bool pictures, bool drawing) {
    headless::Reset();
    headless::SetDrawingDisabled(!drawing);
    FrameDeadline = 0;
    CloseRequested = false;
    if (!pack.empty()) {
      // The pack's own files in place of the fixture's plain ones.
      std::filesystem::copy(pack, ".", std::filesystem::copy_options::recursive |
                                           std::filesystem::copy_options::overwrite_existing);
    } else {
      WriteBitmapResources();
      if (pictures) WritePictures();
      WriteSounds();
    }
    ResetCreditLink();
    peer = std::make_unique<testing_support::ScriptedPeer>();
    TakesStakes(*peer);
    CreditSocket = plat::SocketCreate();
    ASSERT_TRUE(plat::SocketConnect(CreditSocket, "127.0.0.1", 6667));
    CreateRuntimeFolders();
    OpenLog();
    LoadMeters();
    EndGamePlan();  // a game an earlier test left open
    PreviousQuestion[0] = '\0';
    ASSERT_TRUE(InitDisplay());
    ASSERT_TRUE(CreateSoundManager());
    SeedRandom(seed);
    LoadGamePictures();
    ASSERT_TRUE(DisplayReady());
    headless::SetPresentHook([this] { player.Frame(); });
  }
  void TearDown() override {
    headless::SetPresentHook(nullptr);
    CloseLog();
    ForgetSoundsForTest();
    ReleaseGamePictures();
    ReleaseBitmaps();
    ReleaseDisplay();
    if (CreditSocket != plat::InvalidSocket) plat::SocketClose(CreditSocket);
    CreditSocket = plat::InvalidSocket;
    peer.reset();
    headless::Reset();
  }
  // Writes the visible frame to the dump folder for looking at.
  void Dump(const std::string& name) {
    std::string dir = std::string(TAPWISE_BINARY_DIR) + "/game-frames";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(headless::CaptureFrame(dir + "/" + name + ".png"));
  }

  uint32_t seed = 12345;
  // A folder made by `tapwise-assets make`: Start copies it instead of writing the fixture's files.
  std::string pack;
  testing_support::TempDir dir;
  std::unique_ptr<testing_support::ScriptedPeer> peer;
  QuestionBank bank;
  Player player;
};

inline Rgb ColourAt(const plat::Surface* s, int32_t x, int32_t y) {
  const uint8_t* p = s->pixels + std::size_t(y) * s->pitch + std::size_t(x) * 4;
  return {p[2], p[1], p[0]};
}
// The colour at (x, y) of the back buffer, or of the frame on screen (32-bit display).
inline Rgb BackAt(int32_t x, int32_t y) { return ColourAt(BackBuffer, x, y); }
inline Rgb ScreenAt(int32_t x, int32_t y) { return ColourAt(headless::PrimarySurfaceForTest(), x, y); }

}  // namespace game_test
