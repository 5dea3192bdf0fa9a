// The MP3 player the music tracks drive: the operations of the WMp3 kit the
// program uses, on libmpg123, playing from the caller's bytes in memory.
//
// Output is the mixer of platform/Sound.h (44,100 Hz stereo): the SDL backend
// decodes in its audio callback; the headless backend decodes nothing and
// moves the play position on with the virtual clock, so the player's state
// (looping, the last repetition ending) follows virtual time.
// Every call comes from the game thread.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

namespace detail {
class Mp3Stream;
}

struct Mp3Status {
  bool playing = false;  // playing and not paused
  bool paused = false;
  bool stopped = true;
};

class WMp3 {
 public:
  WMp3();  // a closed player
  // Stops playback and closes the player.
  ~WMp3();
  WMp3(const WMp3&) = delete;
  WMp3& operator=(const WMp3&) = delete;

  // Opens the player on MPEG audio (Layer I, II or III) in memory; the player
  // reads `data` until it is destroyed, so the caller keeps it alive that
  // long. `waveBufferMs` is the output buffer length the kit asks for: 200
  // or more, else false. False when the data holds no playable MPEG audio.
  bool OpenMp3Stream(const uint8_t* data, std::size_t size, uint32_t waveBufferMs);
  // Stopped: plays from `startMs` for `lengthMs`, then jumps back to the
  // start, `repetitions` times in all, sample-exact. A negative start is 0, a
  // negative length the whole song; a loop past the end of the song ends at
  // its end. Paused: resumes instead. Playing: changes nothing.
  bool PlayLoopM(int32_t startMs, int32_t lengthMs, uint32_t repetitions);
  // Stops; the next PlayLoopM starts again from its loop start.
  bool Stop();
  // Halts where it is (only while playing).
  bool Pause();
  // Goes on where it was paused (only while paused).
  bool Resume();
  void GetStatus(Mp3Status* status);
  // Length of the song in ms: the decoded samples, without the encoder's delay
  // and padding. 0 when closed.
  uint32_t GetSongLength();
  // Play position in ms from the start of the song.
  uint32_t GetPosition();

 private:
  detail::Mp3Stream* stream_ = nullptr;
};

}  // namespace plat
