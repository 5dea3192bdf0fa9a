// The bonus game: rounds 4 to 7 of the prize ladder, five questions each on
// the bonus screen (Main2.BMP), where the money is won. Called by PlayGame
// when the main game ended in GameBonusNext; leaves GameWon with GameWin set,
// or GameNone with GameWin 0.
#include <cstring>

#include "credit/Money.h"
#include "display/Display.h"
#include "display/Transitions.h"
#include "game/Game.h"
#include "media/Sound.h"
#include "meters/Meters.h"
#include "meters/Payout.h"
#include "platform/Text.h"
#include "questions/Questions.h"
#include "shell/Log.h"
#include "shell/Timing.h"

// clang-format off
const uint8_t BonusDifficultyHard[7][5] = {
    // q1 q2 q3 q4 q5
    {  4, 4, 4, 4, 4 },  // level 0
    {  3, 4, 4, 4, 4 },  // level 1
    {  2, 3, 4, 4, 4 },  // level 2
    {  2, 3, 3, 4, 4 },  // level 3
    {  2, 2, 3, 4, 4 },  // level 4
    {  2, 2, 2, 3, 4 },  // level 5
    {  1, 2, 2, 3, 3 },  // level 6
};
const uint8_t BonusDifficultyEasy[7][5] = {
    {  2, 3, 4, 4, 4 },  // level 0
    {  2, 2, 3, 4, 4 },  // level 1
    {  1, 2, 3, 4, 4 },  // level 2
    {  1, 2, 3, 3, 4 },  // level 3
    {  1, 2, 2, 3, 3 },  // level 4
    {  1, 1, 2, 2, 3 },  // level 5
    {  1, 1, 1, 1, 2 },  // level 6
};
// clang-format on

bool BonusFlashPhase = false;

namespace {

const ScreenRect BonusQuestionArea{226, 575, 0, 406};
const ScreenRect BonusShelfArea{184, 605, 412, 600};

// The question area saved in snapshot 2 slides up and out of view, the bonus
// screen restored under it in every frame (as at the end of a main round).
void SlideQuestionAreaOut() {
  StartTween(812);
  PlaySoundEffect(Effect::Up);
  do {
    const int32_t v = TweenValue(406);
    BlitToBackBuffer(BonusBackground, 0, 0, 0, &BonusQuestionArea, false);
    CopySnapshotToBack(2, 0, -v, 0, 226, 0, 575, 406 - v);
    PresentFrame();
  } while (!TweenDone());
}

}  // namespace

uint8_t BonusDifficulty(int8_t level, int32_t round, int32_t question) {
  if (level < 0 || level > 6 || question < 0 || question > 4) return 4;
  // Round 4 is eased at the generous levels; from round 5 on every level asks the hard table.
  if (round <= 4 && level >= 2) return BonusDifficultyEasy[level][question];
  return BonusDifficultyHard[level][question];
}

void FetchBonusQuestion(uint8_t difficulty, uint8_t& category) {
  // Unlike the main game, every repeated fetch draws its category again. The
  // repetition is bounded as the main game's is: a difficulty whose files all
  // keep giving one text (unreadable files give the same empty text) would
  // otherwise hold the game here for ever, with the stake taken.
  for (int n = 0; n < BonusFetchLimit; ++n) {
    category = uint8_t(RandomBelow(8));
    FetchQuestion(difficulty, category);
    if (std::strcmp(QuestionText, PreviousQuestion) != 0) break;
    if (n == BonusFetchLimit - 1)
      LogWrite("Question repeated %d times at difficulty %d in the bonus game, playing it\n", BonusFetchLimit,
               int(difficulty));
  }
  plat::FormatText(PreviousQuestion, sizeof PreviousQuestion, "%s", QuestionText);
}

void BonusIntro() {
  // Snapshot 1 holds the last main-game screen (EndRound saved it).
  CaptureFadeSource(&WholeScreen);
  BlitToSnapshot(0, BonusBackground, 0, 0, 0, nullptr, false);
  CaptureFadeTarget(&WholeScreen);
  StartTween(800);
  do {
    CrossfadeStep(TweenValue(100), &WholeScreen, 1);
    UpdateTryAgainBox(0, false);
    UpdatePassBox(0, false);
    DrawWinPlan(2);
    PresentFrame();
  } while (!TweenDone());
  DrawWinPlan(1);
  DropInQuestionArea(BonusBackground, BonusQuestionArea);
  PintArrival(Shelf::Bonus);
  BlitToBackBuffer(BonusBackground, 0, 0, 0, &BonusShelfArea, false);
  DrawGameStatus(Shelf::Bonus);
  PresentFrame();
  // The opening flash has a phase of its own, starting false: it starts with
  // the labelled pint.
  bool phase = false;
  FlashRoundPint(CurrentRound, 30, Shelf::Bonus, phase);
}

void PlayBonusGame() {
  BonusIntro();
  bool win = false, gameOver = false;
  int32_t q = 0;
  RoundQuestion = 0;
  BonusFlashPhase = false;  // once per bonus game; the flashes between rounds carry it on

  do {
    bool roundDone = false;
    do {
      const uint8_t difficulty = BonusDifficulty(GetPayoutLevel(), CurrentRound, q);
      uint8_t category = 0;
      FetchBonusQuestion(difficulty, category);
      RoundQuestion = q;
      SetGameState(RunQuestionScreen(difficulty, category, false, true));
      ++q;

      if (GetGameState() == QuestionLost) {
        SetGameState(GameNone);
        gameOver = roundDone = true;
        // The prize of the last round completed, if that rung carries money.
        win = CurrentRound >= 5 && PrizeLadder[CurrentRound - 2] >= 0;
      } else if (GetGameState() == QuestionRight && q == 5) {
        SaveToSnapshot(2, 226, 0, 575, 406);
        roundDone = win = true;
        // The completed round's prize goes into the payout balance now; the
        // rung is taken as 16 bits, as the cabinet's did.
        AddToBalance(float(int16_t(PrizeLadder[CurrentRound - 1])));
        if (CurrentRound <= 7) {
          SlideQuestionAreaOut();
          PlayPintTip(Shelf::Bonus);
          ++CurrentRound;
          DrawPintShelf(CurrentRound - 1, 2, Shelf::Bonus);
          PresentFrame();
        }
        if (CurrentRound <= 7) {
          DropInQuestionArea(BonusBackground, BonusQuestionArea);
          FlashRoundPint(CurrentRound, 30, Shelf::Bonus, BonusFlashPhase);
        }
        q = 0;
        DrawGameStatus(Shelf::Bonus);
        PresentFrame();
        WaitForTouch(1000);
        if (CurrentRound == 8) gameOver = true;
      }
    } while (!roundDone);
  } while (!gameOver);

  if (win) {
    GameWin = PrizeLadder[CurrentRound - 2];
    SetGameState(GameWon);
  } else {
    SetGameState(GameNone);
    IncrementMeter(24);
    GameWin = 0;
  }
}
