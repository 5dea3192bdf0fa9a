// Deadlines, waits, the animation clock and random numbers. Every time is the
// unsigned 32-bit millisecond count of plat::ClockMs(), and every sum and
// comparison below is unsigned 32-bit: the waits are plain comparisons and, like
// the cabinet's, are not made safe across the counter's wrap (every 49.7 days).
#pragma once
#include <cstdint>

using Deadline = uint32_t;

void SetDeadline(Deadline& deadline, int32_t milliseconds);  // now + ms
void SetDeadlineNow(Deadline& deadline);
bool DeadlinePassed(Deadline deadline);                       // now >= deadline

// Busy waits: they read the clock continuously and never sleep.
// WaitMs pumps the window's messages at once and then every 250 ms.
void WaitMs(uint32_t milliseconds);
// Flushes earlier input, then waits until a touch lands in LastTouch (left there
// for the caller) or the time is up.
void WaitForTouch(uint32_t milliseconds);
// Throws every touch away for `milliseconds` modulo 65536.
void IgnoreInputFor(uint32_t milliseconds);

// The one animation clock, TweenClock. TweenDone answers true only on the call
// after the end was first seen (by it or by TweenValue), so the last frame an
// animation loop draws is always the one with the value at its full range.
void StartTween(uint32_t duration);
int32_t TweenValue(int32_t range);
bool TweenDone();

// The C run-time library's generator: state = state * 214013 + 2531011, each
// draw giving bits 16 to 30 (0 to 32767). Seeded once at start-up.
void SeedRandom(uint32_t seed);
int32_t RandomDraw();
uint32_t RandomBelow(uint32_t n);  // 0 to n - 1; n = 0 is taken as 1
bool RandomChance(int32_t percent);

// Between loading steps: presents the loading screen at most every 10 ms.
void LoadingTick();

// A trace hook at a few points of the game; writes nothing and returns 0.
int DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
