/*
 * Measures time by comparing plat::ClockMs() with stored start times and deadlines. The waits
 * block the caller, but their loops keep calling PumpMessages or FlushInput so that messages are
 * handled meanwhile. StartTween comes before TweenValue and TweenDone, which share TweenClock and
 * its done flag. The random draws step one shared RandomState, so a draw in one place changes what
 * later callers get.
 */
#include "shell/Timing.h"

#include "display/Display.h"
#include "platform/Clock.h"
#include "shell/Input.h"

namespace {

struct Tween {
  uint32_t duration = 0;
  uint32_t start = 0;
  bool done = false;
};
Tween TweenClock;

uint32_t RandomState = 1;  // the run-time library's state before any seeding
// Zero counts as passed, so the first LoadingTick presents at once.
Deadline LoadingDeadline = 0;

}  // namespace

void SetDeadline(Deadline& deadline, int32_t milliseconds) { deadline = plat::ClockMs() + uint32_t(milliseconds); }
void SetDeadlineNow(Deadline& deadline) { deadline = plat::ClockMs(); }
bool DeadlinePassed(Deadline deadline) { return plat::ClockMs() >= deadline; }

void WaitMs(uint32_t milliseconds) {
  const uint32_t start = plat::ClockMs();
  Deadline pump;
  SetDeadlineNow(pump);
  do {
    if (DeadlinePassed(pump)) {
      PumpMessages();
      SetDeadline(pump, 250);
    }
  } while (start + milliseconds > plat::ClockMs());
}

void WaitForTouch(uint32_t milliseconds) {
  FlushInput();
  Deadline deadline;
  SetDeadline(deadline, int32_t(milliseconds));
  for (;;) {
    if (DeadlinePassed(deadline)) return;
    if (LastTouch.x != -1) return;
    PumpMessages();
  }
}

void IgnoreInputFor(uint32_t milliseconds) {
  Deadline deadline;
  SetDeadline(deadline, int32_t(milliseconds % 65536));
  do {
    FlushInput();
    WaitMs(20);
  } while (!DeadlinePassed(deadline));
}

void StartTween(uint32_t duration) {
  TweenClock.done = false;
  TweenClock.duration = duration;
  TweenClock.start = plat::ClockMs();
}

int32_t TweenValue(int32_t range) {
  uint32_t elapsed = plat::ClockMs() - TweenClock.start;
  if (elapsed >= TweenClock.duration) {
    elapsed = TweenClock.duration;
    TweenClock.done = true;
  }
  // A zero duration has set done above and must leave before the division. Otherwise the value
  // grows in proportion: range 300, duration 1000 and 250 ms elapsed give 75.
  if (TweenClock.duration == 0) return range;
  return int32_t((uint32_t(range) * elapsed) / TweenClock.duration);
}

bool TweenDone() {
  if (TweenClock.done) return true;
  if (plat::ClockMs() - TweenClock.start >= TweenClock.duration) TweenClock.done = true;
  return false;
}

void SeedRandom(uint32_t seed) { RandomState = seed; }

int32_t RandomDraw() {
  RandomState = RandomState * 214013u + 2531011u;
  return int32_t((RandomState >> 16) & 0x7FFF);
}

uint32_t RandomBelow(uint32_t n) {
  if (n == 0) n = 1;
  return uint32_t(RandomDraw()) % n;
}

// The draw is 0 to 99, so 0 percent is never true and 100 always is.
bool RandomChance(int32_t percent) { return int32_t(RandomBelow(100)) < percent; }

void LoadingTick() {
  if (DeadlinePassed(LoadingDeadline)) {
    SetDeadline(LoadingDeadline, 10);
    PresentFrame();
  }
}

int DebugTrace(const char*, ...) { return 0; }
