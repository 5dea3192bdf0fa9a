// The question screen: one multiple-choice question with its 15-second
// countdown, the try-again and pass helps, and the outcome as a game-state
// code. Serves the main game and the bonus game.
#include "display/Display.h"
#include "display/Text.h"
#include "game/Game.h"
#include "media/Sound.h"
#include "meters/Meters.h"
#include "meters/Payout.h"
#include "platform/Clock.h"
#include "questions/Questions.h"
#include "shell/Input.h"
#include "shell/Log.h"
#include "shell/Timing.h"

namespace {

// The one countdown of the program; the answer poll reads it while it waits.
struct Countdown {
  int32_t total = 0;      // ms
  int32_t remaining = 0;  // ms left when the clock last stopped
  bool running = false;
  uint32_t started = 0;   // clock time of the last start
  int32_t barWidth = 0;   // pixels at the last bar update
};
// Before the first screen it reads as a full question's time that has not
// started, so that an answer poll made outside a screen waits instead of
// taking a time-out.
Countdown Clock{15000, 15000, false, 0, 108};

constexpr int32_t BarX = 250, BarY = 192;

const char* const AnswerBoxes = "Graphic_resource//Questions//Answerboxes.bmp";
const char* const AnswerMarks = "Graphic_resource//Questions//Answerbuttons.bmp";
const char* const Counter = "Graphic_resource//Questions//QCounter.bmp";

int32_t AnswerTop(int32_t position) { return 202 + 47 * position; }

void DrawAnswerBox(int32_t position) { DrawPicture(AnswerBoxes, position, 226, AnswerTop(position), false); }

// The try-again and pass boxes: the same rules on different counters.
void UpdateHelpBox(uint8_t& left, const char* picture, int32_t y, int16_t count, bool adding) {
  if (GetGameState() == GameNone) return;
  DrawPicture(picture, left, 651, y, false);
  if (count != 0) {
    if (!adding) {
      for (int32_t v = left; v > int32_t(left) - count && v > 0; --v) {
        DrawPicture(picture, v - 1, 651, y, false);
        PresentFrame();
      }
      left = uint8_t(int32_t(left) - count < 0 ? 0 : int32_t(left) - count);
    } else {
      for (int32_t v = left + 1; v <= int32_t(left) + count; ++v) {
        if (v <= 8) {
          DrawPicture(picture, v, 651, y, false);
          PresentFrame();
        }
      }
      left = uint8_t(int32_t(left) + count > 8 ? 8 : int32_t(left) + count);
    }
  }
  DrawPicture(picture, left, 651, y, false);
}

}  // namespace

void UpdateTryAgainBox(int16_t count, bool adding) {
  UpdateHelpBox(TryAgainsLeft, "Graphic_resource//Main//TryAgainBox.bmp", 70, count, adding);
}

void UpdatePassBox(int16_t count, bool adding) {
  UpdateHelpBox(PassesLeft, "Graphic_resource//Main//PassBox.bmp", 249, count, adding);
}

// --- The countdown clock ----------------------------------------------------

void StartCountdown(int32_t duration) {
  BlitToBackBuffer(TimerBar, 0, BarX, BarY, nullptr, true);
  PresentFrame();
  // The bar fills from the left before the time starts.
  StartTween(600);
  do {
    const ScreenRect clip{BarX, BarX + TweenValue(300), BarY, BarY + 10};
    BlitToBackBuffer(TimerBar, 1, BarX, BarY, &clip, true);
    PresentFrame();
  } while (!TweenDone());
  PresentFrame();
  Clock.total = duration;
  Clock.remaining = duration;
  Clock.running = false;
  Clock.barWidth = 108;
}

void ResumeCountdown() {
  if (Clock.running) return;
  Clock.started = plat::ClockMs();
  Clock.running = true;
}

void PauseCountdown() {
  if (!Clock.running) return;
  const int32_t left = Clock.remaining - int32_t(plat::ClockMs() - Clock.started);
  Clock.remaining = left < 0 ? 0 : left;
  Clock.running = false;
}

int32_t CountdownRemaining() {
  int32_t r = Clock.remaining;
  if (Clock.running) r -= int32_t(plat::ClockMs() - Clock.started);
  if (r <= 0) PauseCountdown();
  return r;
}

bool CountdownRunning() { return Clock.running; }

void DrawCountdownBar() {
  if (CountdownRemaining() <= 0) {
    BlitToBackBuffer(TimerBar, 0, BarX, BarY, nullptr, true);
    return;
  }
  // Once a width of 0 was stored the bar is left alone until the time is gone.
  if (Clock.barWidth <= 0) return;
  int32_t width = Clock.total > 0 ? CountdownRemaining() * 300 / Clock.total : 0;
  if (width < 0) width = 0;
  Clock.barWidth = width;
  LogWrite("iCurrentPixel = %i\n", int(width));
  BlitToBackBuffer(TimerBar, 0, BarX, BarY, nullptr, true);
  const ScreenRect clip{BarX, BarX + width, BarY, BarY + 10};
  BlitToBackBuffer(TimerBar, 1, BarX, BarY, &clip, true);
}

// --- The screen ----------------------------------------------------------------

uint8_t RunQuestionScreen(uint8_t difficulty, uint8_t category, bool passReplacement, bool bonus) {
  (void)passReplacement;  // changes nothing visible
  DebugTrace("lQuestionDifficulty = %d\n", int(difficulty));
  TextCentre = true;
  TextMiddle = true;  // nothing clears it again

  uint8_t result = QuestionRight;
  uint8_t wrongTries = 0;
  bool tried[4] = {false, false, false, false};
  bool answered = false;
  bool blink = false;

  BitmapRecord& background = bonus ? BonusBackground : GameBackground;
  BlitToBackBuffer(background, 0, 0, 0, nullptr, false);
  const int32_t q = QuestionsPerRound[GetPayoutLevel()][CurrentRound];
  const int32_t left = q > 0 ? q - RoundQuestion % q : 0;  // counting this one
  DrawPicture(Counter, left, 226, 0, false);
  DrawPicture("Graphic_resource//Questions//QBox.bmp", 0, 226, 66, false);
  DrawPicture("Graphic_resource//Questions//Answerbox.bmp", 0, 226, 202, false);
  DrawGameStatus(bonus ? Shelf::Bonus : Shelf::Main);

  for (int i = 0; i < 5; ++i) {
    blink = !blink;
    if (blink) PlaySoundEffect(Effect::QuestionPop);
    DrawPicture(Counter, blink ? left : 0, 226, 0, false);
    PresentFrame();
    WaitMs(250);
  }

  for (int32_t p = 0; p < AnswerCount; ++p) DrawAnswerBox(p);
  StartCountdown(15000);
  DrawCountdownBar();
  PresentFrame();
  FlushInput();

  TextCentre = true;
  TextTypewriter = true;
  DrawFontText(GetQuestionText(), 242, 66, 316, 136, 6);
  for (uint8_t p = 0; p < 4; ++p) {
    TextCentre = true;
    DrawFontText(GetAnswerText(p), 276, 207 + 47 * p, 268, 39, 6);
  }
  PresentFrame();

  FlushInput();
  ResumeCountdown();  // the 15 seconds run from here

  for (;;) {
    const int32_t b = WaitForAnswerButton();
    DebugTrace("bSwitch = %d\n", int(b));

    if (b >= 0 && b <= 3 && !answered && !tried[b]) {
      tried[b] = true;
      if (b != CorrectSlot && wrongTries < AnswerCount - 1 && (FirstQuestion || TryAgainsLeft > 0)) {
        // Try again: the answer is struck out and the player chooses again;
        // the first question of a game gives it free.
        PlaySoundEffect(Effect::TryAgain);
        DrawAnswerBox(b);
        DrawPicture("Graphic_resource//Questions//TryAgainText.bmp", 0, 276, 207 + 47 * b, false);
        PresentFrame();
        if (!FirstQuestion) UpdateTryAgainBox(1, false);
        PresentFrame();
        ++wrongTries;
      } else if (b != CorrectSlot) {
        PlaySoundEffect(Effect::InCorrect);
        DrawPicture(AnswerMarks, 2 * b + 1, 226, AnswerTop(b), false);
        PresentFrame();
        WaitMs(500);
        result = QuestionLost;
        answered = true;
        IncrementMeter(10);
      } else {
        PlaySoundEffect(Effect::Correct);
        DrawPicture(AnswerMarks, 2 * b, 226, AnswerTop(b), false);
        PresentFrame();
        WaitMs(500);
        result = QuestionRight;
        answered = true;
        IncrementMeter(9);
      }
    }

    if (b == 4 && PassesLeft > 0 && !answered) {
      PlaySoundEffect(Effect::Button);
      UpdatePassBox(1, false);
      StartTween(400);
      do {
        for (int32_t p = 0; p < AnswerCount; ++p) {
          DrawAnswerBox(p);
          DrawPicture("Graphic_resource//Questions//PassText.bmp", 0, 276, 207 + 47 * p, false);
        }
        PresentFrame();
      } while (!TweenDone());
      while (IsSoundPlaying(Effect::Button)) PumpMessages();
      UpdatePassBox(0, true);
      WaitMs(1000);
      UpdateTryAgainBox(0, true);
      UpdatePassBox(0, true);
      DebugTrace("Pass bCategory = %d\n", int(category));
      FetchFreshQuestion(difficulty, category);
      // The replacement is a whole new screen with a fresh 15 seconds.
      return RunQuestionScreen(difficulty, category, true, bonus);
    }

    if (answered) break;

    if (b == 6) {
      PlaySoundEffect(Effect::Button);
      for (int32_t p = 0; p < AnswerCount; ++p) DrawAnswerBox(p);
      for (int i = 0; i < 11; ++i) {
        blink = !blink;
        DrawPicture("Graphic_resource//Questions//TimeOutText.bmp", blink ? 1 : 0, 226, 66, false);
        PresentFrame();
        WaitMs(200);
      }
      DrawPicture("Graphic_resource//Questions//TimeOutText.bmp", 1, 226, 66, false);
      PresentFrame();
      result = QuestionLost;
      WaitForTouch(1000);
      IncrementMeter(8);
      break;
    }

    PresentFrame();
  }
  return result;
}
