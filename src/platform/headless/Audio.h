// Controls of the headless sound: faults for the sound device. Game code
// never includes this header.
//
// Headless sound is heard by nobody: a buffer plays for its length on the
// virtual clock (SoundIsPlaying reads plat::ClockMs, so a loop that only asks
// whether a sound still plays sees time pass), and an MP3 player's position
// moves on with the virtual clock (read without moving it on).
#pragma once

namespace headless {

// Back to the defaults: no faults. Tests call it beside headless::Reset().
void ResetAudio();
// SoundCreateDevice answers false: no sound device.
void FailSoundDevice(bool fail);
// SoundSetCooperativeLevel answers false.
void FailSoundCooperativeLevel(bool fail);

}  // namespace headless
