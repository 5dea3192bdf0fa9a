// The sound manager: one audio device, a table of 44 effect buffers filled
// on first play from the WAV files of the sound list, and the sound errors.
#include "media/Sound.h"

#include <new>
#include <vector>

#include "media/WaveFile.h"
#include "platform/Files.h"
#include "platform/Sound.h"
#include "platform/Text.h"
#include "platform/Window.h"

const char* const SoundFiles[SoundCount] = {
    "sounds\\teletype.wav",       //  1
    "sounds\\InCorrect.wav",      //  2
    "sounds\\Button.wav",         //  3
    "sounds\\AnimationSpin.wav",  //  4
    "sounds\\Timer.wav",          //  5
    "sounds\\TimerUp.wav",        //  6
    "sounds\\AddPoints.wav",      //  7
    "sounds\\Correct.wav",        //  8
    "sounds\\SmallPoints.wav",    //  9
    "sounds\\BigPoints.wav",      // 10
    "sounds\\CashWinplan.wav",    // 11
    "sounds\\DoubleOrQuits.wav",  // 12
    "sounds\\ExtraReveal.wav",    // 13
    "sounds\\TrueOrFalse.wav",    // 14
    "sounds\\LosePoints.wav",     // 15
    "sounds\\Bell.wav",           // 16
    "sounds\\YourOut.wav",        // 17
    "sounds\\Whistle.wav",        // 18
    "sounds\\LeftUn.wav",         // 19
    "sounds\\RightUn.wav",        // 20
    "sounds\\Bloop.wav",          // 21
    "sounds\\GridStop.wav",       // 22
    "sounds\\QuestionPop.wav",    // 23
    "sounds\\glass.wav",          // 24
    "sounds\\GlassDown.wav",      // 25
    "sounds\\burp.wav",           // 26
    "sounds\\ah.wav",             // 27
    "sounds\\smacky.wav",         // 28
    "sounds\\Gulp.wav",           // 29
    "sounds\\hohohoho.wav",       // 30
    "sounds\\shhhh.wav",          // 31
    "sounds\\Toilet1.wav",        // 32
    "sounds\\Toilet2.wav",        // 33
    "sounds\\Toilet3.wav",        // 34
    "sounds\\Toilet4.wav",        // 35
    "sounds\\Toilet5.wav",        // 36
    "sounds\\Toilet6.wav",        // 37
    "sounds\\Toilet7.wav",        // 38
    "sounds\\Toilet8.wav",        // 39
    "sounds\\GameOver.wav",       // 40
    "sounds\\Pour.wav",           // 41
    "sounds\\Up.wav",             // 42
    "sounds\\Down.wav",           // 43
    "sounds\\TryAgain.wav",       // 44
};

const uint8_t PintReactionSounds[4] = {26, 27, 28, 30};
const uint8_t ToiletSounds[8] = {32, 33, 34, 35, 36, 37, 38, 39};

namespace {

struct SoundManager {
  plat::SoundBuffer* buffers[SoundCount] = {};
  bool loaded[SoundCount] = {};  // loading attempted
  SoundManager* earlier = nullptr;  // a manager made before this one (only ever one in the game)
};

SoundManager* Manager = nullptr;
uint16_t ManagersMade = 0;
bool DeviceReady = false;  // the one audio device, set up by the first manager

// A modal box: the title says what failed, the text is always the same.
void SoundError(int code, const char* fileName) {
  char title[256];
  if (code == 1)
    plat::FormatText(title, sizeof title, "Couldn't init DirectSound");
  else if (code == 2)
    plat::FormatText(title, sizeof title, "Couldn't init DirectSound Cooperative level!");
  else
    plat::FormatText(title, sizeof title, "Couldn't open WAV file %s!", fileName);
  plat::ShowMessageBox(title, "Game Failed.");
}

// Reads the effect's file and makes its buffer; null when that fails. Only a
// file that cannot be opened is reported; a file the mixer cannot play (no
// "fmt " or "data" chunk, a chunk past the end, a format other than PCM or
// IEEE float) is silently left silent.
plat::SoundBuffer* LoadEffect(uint8_t id) {
  const char* name = SoundFiles[id - 1];
  plat::File* file = plat::FileOpen(name, "rb");
  if (!file) {
    SoundError(id + 3, name);
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  uint8_t block[16384];
  for (std::size_t n; (n = plat::FileRead(file, block, sizeof block)) > 0;) bytes.insert(bytes.end(), block, block + n);
  plat::FileClose(file);

  WaveData wave;
  if (ReadWave(bytes.data(), bytes.size(), &wave) != WaveResult::Ok) return nullptr;
  return plat::SoundCreateBuffer(wave.format, wave.samples, wave.sampleBytes);
}

bool ValidId(uint8_t id) { return id >= 1 && id <= SoundCount; }

}  // namespace

bool CreateSoundManager() {
  auto* manager = new (std::nothrow) SoundManager;
  if (!manager) return false;
  ++ManagersMade;
  if (ManagersMade == 1) {
    if (!plat::SoundCreateDevice()) {
      SoundError(1, nullptr);
    } else {
      DeviceReady = true;
      if (!plat::SoundSetCooperativeLevel()) SoundError(2, nullptr);
    }
  }
  manager->earlier = Manager;
  Manager = manager;
  return true;
}

void PlaySoundEffect(uint8_t id) {
  if (!Manager || !ValidId(id)) return;
  const int slot = id - 1;
  if (!Manager->loaded[slot]) {
    // Without a sound device no effect is read at all: every one stays
    // silent, and no file box follows the device's box.
    if (DeviceReady) Manager->buffers[slot] = LoadEffect(id);
    Manager->loaded[slot] = true;
  }
  if (Manager->buffers[slot]) plat::SoundPlay(Manager->buffers[slot]);
}

bool IsSoundPlaying(uint8_t id) {
  if (!Manager || !ValidId(id)) return false;
  return plat::SoundIsPlaying(Manager->buffers[id - 1]);
}

void StopSounds() {
  if (!Manager) return;
  for (int slot = 0; slot < SoundCount; ++slot)
    if (Manager->loaded[slot] && Manager->buffers[slot]) plat::SoundStop(Manager->buffers[slot]);
}

void ForgetSoundsForTest() {
  while (Manager) {
    for (plat::SoundBuffer* b : Manager->buffers) plat::SoundReleaseBuffer(b);
    SoundManager* earlier = Manager->earlier;
    delete Manager;
    Manager = earlier;
  }
  ManagersMade = 0;
  DeviceReady = false;
}
