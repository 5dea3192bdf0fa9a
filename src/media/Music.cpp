// The music tracks and the player operations they call.
#include "media/Music.h"

#include <new>

#include "platform/Files.h"

// Reads an MP3 file whole into memory and loops it through a player that works from those bytes.
// LoadMusic sets player_ and data_ together and Discard clears both, so the play, stop, pause and
// resume calls need only test player_. Both tracks load during static initialisation.
MusicTrack BackgroundMusic("sounds//Background.mp3");
MusicTrack RulesMusic("sounds//Rules.mp3");

namespace {
constexpr uint32_t WaveBufferMs = 2000;
constexpr uint32_t LoopRepetitions = 10000;
}  // namespace

MusicTrack::MusicTrack(const char* fileName) { LoadMusic(fileName); }

MusicTrack::~MusicTrack() { Discard(); }

void MusicTrack::Discard() {
  delete player_;
  player_ = nullptr;
  delete data_;
  data_ = nullptr;
}

bool MusicTrack::LoadMusic(const char* fileName) {
  if (!fileName) return false;
  plat::File* file = plat::FileOpen(fileName, "rb");
  if (!file) return false;
  // Reached only once the new file is open, so a missing file keeps the old track, while a later
  // failure leaves the track empty.
  Discard();
  // Stays -1 when the seek fails, which skips the allocation and ends in the failure path.
  long size = -1;
  if (plat::FileSeek(file, 0, 2)) size = plat::FileTell(file);
  plat::FileSeek(file, 0, 0);
  auto* data = size >= 0 ? new (std::nothrow) std::vector<uint8_t>() : nullptr;
  bool ok = data != nullptr;
  if (ok) {
    try {
      data->assign(std::size_t(size), 0);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (ok) ok = plat::FileRead(file, data->data(), data->size()) == data->size();
  plat::FileClose(file);
  if (!ok) {
    delete data;
    return false;
  }
  auto* player = new plat::WMp3;
  if (!player->OpenMp3Stream(data->data(), data->size(), WaveBufferMs)) {
    delete player;
    delete data;
    return false;
  }
  // Ownership passes to the members only after the player has opened; until then each failure path
  // deletes what it holds.
  player_ = player;
  data_ = data;
  return true;
}

bool MusicTrack::PlayMusicLoop(int32_t startMs, int32_t lengthMs) {
  if (!player_) return false;
  if (startMs < 0) startMs = 0;
  if (lengthMs < 0) lengthMs = int32_t(player_->GetSongLength());
  player_->PlayLoopM(startMs, lengthMs, LoopRepetitions);
  return true;
}

bool MusicTrack::StopMusic() {
  if (!player_) return false;
  player_->Stop();
  return true;
}

bool MusicTrack::PauseMusic() {
  if (!player_) return false;
  plat::Mp3Status status;
  player_->GetStatus(&status);
  if (!status.playing || status.paused) return false;
  player_->Pause();
  return true;
}

bool MusicTrack::ResumeMusic() {
  if (!player_) return false;
  plat::Mp3Status status;
  player_->GetStatus(&status);
  if (!status.paused) return false;
  player_->Resume();
  return true;
}
