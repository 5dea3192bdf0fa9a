// The millisecond counter the whole game is timed by.
#pragma once
#include <cstdint>

namespace plat {

// Milliseconds since an arbitrary origin; wraps every 2^32 ms. In the headless
// backend this is a virtual clock: each read moves it on by a small step, so a
// loop that only reads the clock still sees time pass (see headless/Headless.h).
uint32_t ClockMs();

}  // namespace plat
