// The rule book and the running order of one game: the game state, the rule
// tables, the set-up from the payout level, the main-game loop, and the
// loading of the game's pictures at start-up.
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "credit/Money.h"
#include "display/Bitmaps.h"
#include "display/Display.h"
#include "display/Transitions.h"
#include "display/Text.h"
#include "game/Game.h"
#include "media/Sound.h"
#include "meters/Meters.h"
#include "meters/Payout.h"
#include "platform/Display.h"
#include "platform/Text.h"
#include "questions/Questions.h"
#include "shell/Input.h"
#include "shell/Log.h"
#include "shell/Timing.h"
#include "sprites/SpriteLibrary.h"

BitmapRecord MenuBackground{};
BitmapRecord RulesScreen{};
BitmapRecord CreditBoxBitmap{};
BitmapRecord BankBoxBitmap{};
BitmapRecord GameBackground{};
BitmapRecord BonusBackground{};
BitmapRecord TransparencyBitmap{};
BitmapRecord TimerBar{};

int32_t CurrentRound = 0;
int32_t RoundQuestion = 0;
bool FirstQuestion = false;
uint8_t DifficultyProfile = 0;
int32_t PrizeLadder[7] = {};
uint8_t TryAgainsLeft = 0;
uint8_t PassesLeft = 0;
uint8_t RemovesLeft = 0;

namespace {
uint8_t GameState = GameNone;
}  // namespace

uint8_t GetGameState() { return GameState; }
void SetGameState(int32_t code) { GameState = uint8_t(code); }
int32_t GetRound() { return CurrentRound; }

// clang-format off
const int32_t QuestionsPerRound[7][8] = {
    // r0 r1 r2 r3 r4 r5 r6 r7
    {  0, 5, 5, 5, 5, 5, 5, 5 },  // level 0
    {  0, 4, 5, 5, 5, 5, 5, 5 },  // level 1
    {  0, 4, 4, 4, 5, 5, 5, 5 },  // level 2
    {  0, 3, 3, 4, 5, 5, 5, 5 },  // level 3
    {  0, 3, 3, 4, 5, 5, 5, 5 },  // level 4
    {  0, 3, 3, 4, 5, 5, 5, 5 },  // level 5
    {  0, 3, 3, 4, 5, 5, 5, 5 },  // level 6
};

const uint8_t ProfileChoice[7][6] = {
    // i = 0  1  2  3  4  5
    {      6, 6, 6, 6, 6, 6 },  // level 0
    {      5, 5, 6, 6, 6, 6 },  // level 1
    {      4, 4, 4, 5, 5, 5 },  // level 2
    {      3, 3, 3, 4, 4, 4 },  // level 3
    {      2, 2, 2, 3, 3, 3 },  // level 4
    {      1, 1, 1, 2, 2, 2 },  // level 5
    {      0, 0, 0, 1, 1, 1 },  // level 6
};

// One line a (round, profile), the five questions of the round.
const uint8_t DifficultyPlan[105] = {
    // round 1
    0, 0, 0, 0, 0,  // profile 0
    0, 0, 0, 0, 0,  // profile 1
    0, 0, 0, 0, 0,  // profile 2
    0, 0, 0, 0, 0,  // profile 3
    0, 0, 0, 1, 2,  // profile 4
    0, 0, 1, 2, 3,  // profile 5
    0, 2, 3, 3, 4,  // profile 6
    // round 2
    1, 1, 1, 1, 1,  // profile 0
    1, 1, 1, 1, 1,  // profile 1
    1, 1, 1, 2, 2,  // profile 2
    1, 1, 2, 2, 2,  // profile 3
    1, 2, 2, 2, 2,  // profile 4
    3, 3, 3, 3, 3,  // profile 5
    4, 4, 4, 4, 4,  // profile 6
    // round 3
    1, 1, 2, 2, 2,  // profile 0
    1, 2, 2, 2, 2,  // profile 1
    2, 2, 2, 3, 3,  // profile 2
    2, 2, 3, 3, 3,  // profile 3
    2, 3, 3, 3, 3,  // profile 4
    4, 4, 4, 4, 4,  // profile 5
    4, 4, 4, 4, 4,  // profile 6
};

// Rounds 1 to 7 of a ladder; the main-game rungs carry no money.
const int32_t PrizeTableA[3][7] = {
    { -1, -2, -3, -4, -5, 100, 200 },
    { -1, -2, -3, -4, -5,  -6, 100 },
    { -1, -2, -3, -4, -5,  -6, 100 },
};
const int32_t PrizeTableB[3][7] = {
    { -1, -2, -3, 100, 200, 300, 400 },  // balance above -200
    { -1, -2, -3, 100, 300, 400, 500 },  // -300 < balance <= -200
    { -1, -2, -3, 200, 300, 400, 500 },  // balance <= -300
};

const uint8_t ExtraHelpChance[7][3] = {
    // after round 1, 2, 3
    {  0,  0,  0 },  // level 0
    {  5,  5,  5 },  // level 1
    { 20, 15, 10 },  // level 2
    { 40, 30, 20 },  // level 3
    { 50, 40, 30 },  // level 4
    { 55, 45, 40 },  // level 5
    { 60, 50, 40 },  // level 6
};
// clang-format on

// --- Pictures ------------------------------------------------------------------

namespace {

struct Picture {
  char name[64];
  int32_t frames;
  plat::Surface* surface;
};
constexpr int PictureCount = 19 + 2 + 8 + 6 + 10 + 20;
Picture Pictures[PictureCount];
int LoadedPictures = 0;

// Every draw looks its picture up by name: a hashed index instead of a walk
// over all the names (the simulator draws hundreds of thousands of games).
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
std::unordered_map<std::string, int, NameHash, std::equal_to<>> PictureIndex;

void LoadPicture(const char* name, int32_t frames) {
  if (LoadedPictures >= PictureCount) return;
  Picture& p = Pictures[LoadedPictures++];
  plat::FormatText(p.name, sizeof p.name, "%s", name);
  p.frames = frames;
  p.surface = LoadImageFile(p.name, frames);
  PictureIndex.emplace(p.name, LoadedPictures - 1);  // the first of two equal names wins, as the walk did
  LoadingTick();
}

// A numbered series: "<stem>1.tga" to "<stem><last>.tga", one frame each.
void LoadSeries(const char* stem, int32_t last) {
  char name[64];
  for (int32_t i = 1; i <= last; ++i) {
    plat::FormatText(name, sizeof name, "%s%d.tga", stem, int(i));
    LoadPicture(name, 1);
  }
}

plat::Surface* FindPicture(const char* name) {
  auto it = PictureIndex.find(std::string_view(name));
  return it == PictureIndex.end() ? nullptr : Pictures[it->second].surface;
}

}  // namespace

void DrawPicture(const char* name, int32_t frame, int32_t x, int32_t y, bool alpha) {
  // With drawing switched off (the simulator) a sprite changes no pixel: not even the lookup is needed.
  if (plat::DrawingDisabled()) return;
  plat::Surface* surface = FindPicture(name);
  if (!surface || !BackBuffer) return;
  // GetImage gives null for a frame the picture does not have; DrawSprite would
  // take null for the whole strip.
  const plat::Rect* source = GetImage(name, frame);
  if (!source) return;
  DrawSprite(surface, source, BackBuffer, x, y, 1.0f, 1.0f, 0.0f, alpha, 1.0f, 0.0f);
}

void ReleaseGamePictures() {
  // The registry goes first: its records describe the surfaces given back here.
  ShutdownSpriteLibrary();
  for (int i = 0; i < LoadedPictures; ++i) {
    plat::ReleaseSurface(Pictures[i].surface);
    Pictures[i].surface = nullptr;
  }
  LoadedPictures = 0;
  PictureIndex.clear();
}

void LoadGamePictures() {
  for (int i = 0; i < 6; ++i) LoadingTick();
  // The start-up loads once; a second call (the tests) first gives back what the first loaded.
  ReleaseGamePictures();
  LoadPicture("Graphic_resource//Menu//Play-Button.bmp", 2);
  LoadPicture("Graphic_resource//Menu//InsertCoins.bmp", 2);
  LoadPicture("Graphic_resource//Questions//QCounter.bmp", 6);
  LoadPicture("Graphic_resource//Questions//Answerbox.bmp", 1);
  LoadPicture("Graphic_resource//Questions//Answerboxes.bmp", 4);
  LoadPicture("Graphic_resource//Questions//QBox.bmp", 1);
  LoadPicture("Graphic_resource//Main//TryAgainBox.bmp", 6);
  LoadPicture("Graphic_resource//Main//PassBox.bmp", 6);
  LoadPicture("Graphic_resource//Questions//PassText.bmp", 1);
  LoadPicture("Graphic_resource//Questions//TryAgainText.bmp", 1);
  LoadPicture("Graphic_resource//Questions//TimeOutText.bmp", 2);
  LoadPicture("Graphic_resource//Questions//Answerbuttons.bmp", 8);
  LoadPicture("Graphic_resource//Main//prizeamounts.tga", 15);
  LoadPicture("Graphic_resource//Main//Winframe.bmp", 1);
  LoadPicture("Graphic_resource//Main//PintOn.tga", 22);
  LoadPicture("Graphic_resource//Main//winplanback.tga", 1);
  LoadPicture("Graphic_resource//Main//ValuesGreen.tga", 16);
  LoadPicture("Graphic_resource//Main//ValuesGrey.tga", 16);
  LoadPicture("Graphic_resource//Main//RoundsGreen.bmp", 7);
  LoadPicture("Graphic_resource//Main//Pinttips//beer-mat.tga", 1);
  LoadPicture("Graphic_resource//Main//Pinttips//empty-glass.tga", 1);
  LoadSeries("Graphic_resource//Main//Pinttips//handempty", 8);
  LoadSeries("Graphic_resource//Main//Pinttips//handpintempty", 6);
  LoadSeries("Graphic_resource//Main//Pinttips//handpintfull", 10);
  LoadSeries("Graphic_resource//Main//Pinttips//PintTip", 20);

  // Headers only: the pixels load at the first drawing.
  ReadBitmapHeader(CreditBoxBitmap, 4, 1);
  ReadBitmapHeader(BankBoxBitmap, 5, 1);
  ReadBitmapHeader(MenuBackground, 17, 1);
  ReadBitmapHeader(RulesScreen, 3, 1);
  ReadBitmapHeader(GameBackground, 13, 1);
  ReadBitmapHeader(BonusBackground, 14, 1);
  LoadBitmap(TransparencyBitmap, 2, 1);
  LoadFonts();
  ReadBitmapHeader(TimerBar, 18, 2);
}

// --- The game --------------------------------------------------------------------

void FetchFreshQuestion(uint8_t difficulty, uint8_t& category) {
  // Left open by the original, which fetched again for as long as the text
  // repeated: a question file that cannot be read gives the same empty text for
  // ever, with the player's stake taken. After FetchRepeatLimit fetches (a real
  // file of a few dozen questions repeats 20 times running about once in 10^30)
  // the category is given up with one log line, and the next categories at the
  // same difficulty are tried in turn; if all eight repeat, the game plays what
  // it has, and the question screen's countdown still ends it.
  for (int tried = 0; tried < 8; ++tried) {
    const uint8_t c = uint8_t((category + tried) % 8);
    for (int n = 0; n < FetchRepeatLimit; ++n) {
      FetchQuestion(difficulty, c);
      if (std::strcmp(QuestionText, PreviousQuestion) != 0) {
        category = c;
        plat::FormatText(PreviousQuestion, sizeof PreviousQuestion, "%s", QuestionText);
        return;
      }
    }
    LogWrite("Question repeated %d times: difficulty %d category %d, trying the next category\n",
             FetchRepeatLimit, int(difficulty), int(c));
  }
  plat::FormatText(PreviousQuestion, sizeof PreviousQuestion, "%s", QuestionText);
}

void DropInQuestionArea(BitmapRecord& background, const ScreenRect& restore) {
  StartTween(812);
  PlaySoundEffect(Effect::Down);
  do {
    int32_t v = TweenValue(406);
    BlitToBackBuffer(background, 0, 0, 0, &restore, false);
    DrawPicture("Graphic_resource//Questions//QCounter.bmp", 0, 226, v - 406, false);
    DrawPicture("Graphic_resource//Questions//QBox.bmp", 0, 226, v - 340, false);
    DrawPicture("Graphic_resource//Questions//Answerbox.bmp", 0, 226, v - 204, false);
    PresentFrame();
  } while (!TweenDone());
}

void SetUpGame() {
  const int8_t level = GetPayoutLevel();
  FirstQuestion = true;
  CurrentRound = 1;
  RoundQuestion = 0;
  TryAgainsLeft = 0;
  PassesLeft = 0;
  RemovesLeft = 0;
  DifficultyProfile = ProfileChoice[level][RandomBelow(6)];

  const float balance = GetBalance();
  int band = 0;
  if (balance <= -300.0f)
    band = 2;
  else if (balance <= -200.0f)
    band = 1;

  for (int32_t& rung : PrizeLadder) rung = 0;
  const uint32_t row = RandomBelow(3);  // drawn in every game, used at levels 0 and 1
  for (int rung = 0; rung < 7; ++rung) {
    PrizeLadder[rung] = level < 2 ? PrizeTableA[row][rung] : PrizeTableB[band][rung];
    DebugTrace("Prizes[ %d ] = %d\n", rung, int(PrizeLadder[rung]));
  }

  TryAgainsLeft = TryAgainAllowance[PlanTryAgain % PlanValues];
  PassesLeft = PassAllowance[PlanPass % PlanValues];
  RemovesLeft = RemoveAllowance[PlanRemove % PlanValues];
  SetGameState(GameInProgress);

  // The game screen opens: background and win plan, the question area drops
  // in, the pints arrive and the first one flashes.
  FlushInput();
  BlitToBackBuffer(GameBackground, 0, 0, 0, nullptr, false);
  DrawWinPlan(0);
  PresentFrame();
  WaitForTouch(500);
  DropInQuestionArea(GameBackground, ScreenRect{220, 580, 0, 410});
  PintArrival(Shelf::Main);
  DrawGameStatus(Shelf::Main);
  PresentFrame();
  WaitForTouch(500);
  bool phase = false;
  FlashRoundPint(1, 20, Shelf::Main, phase);
}

void PresentQuestion(uint8_t difficulty) {
  uint8_t category = uint8_t(RandomBelow(8));
  FetchFreshQuestion(difficulty, category);
  SetGameState(RunQuestionScreen(difficulty, category, false, false));
  // The question area as it stands after a right answer: EndRound slides it away.
  if (GetGameState() == QuestionRight) SaveToSnapshot(2, 226, 0, 575, 406);
  DrawGameStatus(Shelf::Main);
  PresentFrame();
}

bool AskNextQuestion() {
  FlushInput();
  DrawGameStatus(Shelf::Main);
  PresentFrame();
  const uint8_t difficulty = DifficultyPlan[(CurrentRound - 1) * 35 + DifficultyProfile * 5 + RoundQuestion];
  DebugTrace("Difficulty : %d CurrentQuestion = %d\n", int(difficulty), int(RoundQuestion));
  PresentQuestion(difficulty);
  return true;
}

void GameLoop() {
  SetUpGame();
  for (;;) {
    AskNextQuestion();
    FirstQuestion = false;
    if (GetGameState() == QuestionLost) {
      SetGameState(GameNone);
      return;
    }
    ++RoundQuestion;
    const int32_t q = QuestionsPerRound[GetPayoutLevel()][CurrentRound];
    if (RoundQuestion % q == 0 && EndRound()) return;
    if (GetGameState() == GameNone || GetGameState() == GameWon) return;
  }
}

void PlayGame() {
  PlanGame(GetGamesPlayed());
  GameLoop();
  if (GetGameState() == GameBonusNext) PlayBonusGame();
  if (GetGameState() == GameNone) {
    GameWin = 0;
    ShowGameOver();
  } else if (GetGameState() == GameWon) {
    ShowCongratulations(GameWin);
  }
  BlitToBackBuffer(MenuBackground, 0, 0, 0, nullptr, false);
  EndGamePlan();
}
