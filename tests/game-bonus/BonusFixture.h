// The bonus game and the end screens under the headless backend, on the game
// tests' fixture: the state the main game leaves behind (round 3 done, a
// ladder, no helps), small clips made on the spot, and a player that answers
// right until the round it is told to lose in.
#pragma once
#include <map>

#include "display/Transitions.h"
#include "game/GameFixture.h"
#include "media/Clip.h"
#include "media/MediaFixtures.h"
#include "media/Music.h"

namespace bonus_test {

using namespace game_test;

using Ladder = std::vector<int32_t>;
const Ladder LadderB2{-1, -2, -3, 200, 300, 400, 500};   // table B row 2
const Ladder LadderA0{-1, -2, -3, -4, -5, 100, 200};     // table A row 0
const Ladder LadderA1{-1, -2, -3, -4, -5, -6, 100};      // table A rows 1 and 2

constexpr int32_t NeverLost = 8;

// Centre of the full pint of round r (the flash box's middle).
struct PintCentre {
  int32_t x, y;
};
inline PintCentre CentreOfPint(int32_t round) {
  static const PintCentre full[7] = {{237, 414}, {354, 415}, {468, 414}, {222, 414},
                                     {319, 424}, {413, 430}, {496, 416}};
  const PintCentre p = full[round - 1];
  return {p.x + 35, p.y + 60};
}

class BonusTest : public GameTest {
 protected:
  // What the end of round 3 leaves: CurrentRound 4, GameState 3, the main-game
  // screen in snapshot 1, the ladder of the game, no helps held.
  void EnterBonus(float balance, const Ladder& ladder, bool drawing = false) {
    WriteMeterFileWithBalance(balance);
    Start(drawing, drawing);
    LeaveMainGame(ladder);
  }
  void LeaveMainGame(const Ladder& ladder) {
    for (int i = 0; i < 7; ++i) PrizeLadder[i] = ladder[std::size_t(i)];
    CurrentRound = 4;
    RoundQuestion = 0;
    FirstQuestion = false;
    TryAgainsLeft = PassesLeft = RemovesLeft = 0;
    SetGameState(GameBonusNext);
    BlitToBackBuffer(GameBackground, 0, 0, 0, nullptr, false);
    DrawGameStatus(Shelf::Main);
    SaveToSnapshot(1, 0, 0, ScreenWidth, ScreenHeight);
    PresentFrame();
  }
  // Every bonus question answered right, except the first one of `round`
  // (NeverLost: none), which is answered wrongly.
  void LoseIn(int32_t round) {
    player.plan = [round](int screen) {
      return std::vector<Move>{screen == (round - 4) * 5 ? Move::Wrong : Move::Right};
    };
  }
  // Both clips, `frames` frames each, at `w` x `h`. MS Video 1 keeps the
  // fixture colours only up to frame 18 (it blurs frame 19 into its neighbours).
  static void WriteClips(int frames = 10, int w = 32, int h = 24) {
    std::filesystem::create_directories("Graphic_resource/avis");
    fixtures::AviSpec avi;
    avi.frames = frames;
    avi.width = w;
    avi.height = h;
    ASSERT_TRUE(fixtures::MakeAvi("Graphic_resource/avis/congratulations.avi", avi));
    ASSERT_TRUE(fixtures::MakeAvi("Graphic_resource/avis/gameover.avi", avi));
  }
  // Which frame of a clip written by WriteClips the screen shows at (x, y),
  // below the clip's top band; -1 for none. The clip's 5-bit channels come out
  // widened by bit replication; neighbouring frames differ by 16 or more.
  static int ClipFrameOnScreen(int32_t x, int32_t y) {
    const Rgb c = ScreenAt(x, y);
    for (int i = 0; i < 64; ++i) {
      uint8_t b, g, r;
      fixtures::FrameColour(i, &b, &g, &r);
      if (std::abs(c.r - r) <= 7 && std::abs(c.g - g) <= 7 && std::abs(c.b - b) <= 7) return i;
    }
    return -1;
  }
};

}  // namespace bonus_test
