// Sound effects, music tracks and clips of an asset pack, checked through
// the code the game plays them with.
#include "check_media.h"

#include <cstdarg>
#include <cstring>

#include "media/Clip.h"
#include "media/Sound.h"
#include "media/WaveFile.h"
#include "platform/Files.h"
#include "platform/Music.h"
#include "platform/Sound.h"
#include "platform/Video.h"

namespace {

// The tracks and clips as the game names them (the music Part's instances
// and the end-of-game screens).
const char* const MusicFiles[] = {"sounds//Background.mp3", "sounds//Rules.mp3"};
// CheckPack looks results up by these exact strings, so a different spelling, even of a slash,
// makes the clip count as not among the media checks.
const char* const ClipFiles[] = {"Graphic_resource/avis/congratulations.avi", "Graphic_resource/avis/gameover.avi"};

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 511 characters is cut off rather than overrunning the buffer.
std::string Format(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

const char* TagName(const plat::WaveFormat& f) {
  uint16_t tag = f.formatTag;
  // An extensible format keeps its real tag in the first two bytes of the sub-format GUID, which
  // follows 2 bytes of valid bits and 4 of channel mask, hence offset 6. Bytes 01 00 give 1, PCM.
  // The 22 is those 6 bytes plus the 16 of the GUID.
  if (tag == plat::WaveFormatExtensible && f.extra.size() >= 22) tag = uint16_t(f.extra[6] | f.extra[7] << 8);
  return tag == plat::WaveFormatPcm ? "PCM" : tag == plat::WaveFormatIeeeFloat ? "IEEE float" : "format";
}

// Goes from file to chunks to format rules to sample data, and the first step that fails leaves
// its reason in `detail` with `ok` still false and `ms` at -1.
MediaCheck CheckEffect(const char* name) {
  MediaCheck c{"sound", name, false, ""};
  std::vector<uint8_t> bytes;
  if (!plat::ReadWholeFile(name, bytes)) {
    c.detail = "cannot be opened";
    return c;
  }
  WaveData wave;
  WaveResult r = ReadWave(bytes.data(), bytes.size(), &wave);
  if (r != WaveResult::Ok) {
    c.detail = WaveResultText(r);
    return c;
  }
  const plat::WaveFormat& f = wave.format;
  std::string format = Format("%s %u-bit, %u channel%s, %u Hz", TagName(f), f.bitsPerSample, f.channels,
                              f.channels == 1 ? "" : "s", f.samplesPerSec);
  // Shows the raw tag when it is not plain PCM or float, so an extensible file reads "tag 0xFFFE
  // PCM 16-bit, ...".
  if (f.formatTag != plat::WaveFormatPcm && f.formatTag != plat::WaveFormatIeeeFloat)
    format = Format("tag 0x%04X ", f.formatTag) + format;
  if (const char* problem = plat::SoundFormatProblem(f)) {
    c.detail = format + ": " + problem;
    return c;
  }
  // Less than one block, which is one sample for every channel, holds nothing to play: 3 bytes of
  // 16-bit stereo fall short of its 4-byte block.
  if (wave.sampleBytes < f.blockAlign) {
    c.detail = format + ": no samples";
    return c;
  }
  c.ok = true;
  c.ms = plat::SoundLengthMs(f, wave.sampleBytes);
  c.detail = format + Format(", %lld ms", c.ms);
  return c;
}

// Only reports the length; whether it is long enough is decided in check.cpp against the pack's
// `minMs`.
MediaCheck CheckTrack(const char* name) {
  MediaCheck c{"music", name, false, ""};
  std::vector<uint8_t> bytes;
  if (!plat::ReadWholeFile(name, bytes)) {
    c.detail = "cannot be opened";
    return c;
  }
  plat::WMp3 player;
  if (!player.OpenMp3Stream(bytes.data(), bytes.size(), 2000)) {
    c.detail = "not playable MPEG audio";
    return c;
  }
  c.ok = true;
  c.ms = player.GetSongLength();
  c.detail = Format("song length %lld ms", c.ms);
  return c;
}

MediaCheck CheckClip(const char* name) {
  MediaCheck c{"clip", name, false, ""};
  // First as the game opens it.
  AviClipPlayer player;
  if (player.OpenClip(name, 30, 0) != 0) {
    player.CloseClip();
    // Opens the file again only to tell an AVI without usable video from a file that is no AVI at
    // all.
    plat::AviFile* f = plat::AviFileOpenRead(name);
    c.detail = f ? "no video stream" : "cannot be opened as a clip";
    plat::AviFileRelease(f);
    return c;
  }
  player.CloseClip();
  // Then every frame of video stream 0, as the player asks for them.
  plat::AviFile* file = plat::AviFileOpenRead(name);
  plat::AviStream* video = plat::AviFileGetStream(file, plat::StreamTypeVideo, 0);
  int32_t size = 0;
  // Zeroed so that an unreadable or too short format is reported as 0 x 0.
  plat::BitmapInfoHeader h{};
  std::vector<uint8_t> format;
  if (plat::AviStreamReadFormatSize(video, &size) && size >= int32_t(sizeof h)) {
    // The format can be longer than the header, for instance with a palette, so the whole of it is
    // read and only the header part copied out.
    format.resize(std::size_t(size));
    if (plat::AviStreamReadFormat(video, format.data(), size)) std::memcpy(&h, format.data(), sizeof h);
  }
  const int32_t length = plat::AviStreamLength(video);
  plat::AviFrameDecoder* decoder = plat::AviStreamGetFrameOpen(video);
  int32_t frames = 0;
  // Counts up to the first frame that does not decode. The count is therefore also the index of
  // that frame, from 0: if frames 0 to 39 decode, `frames` is 40 and frame 40 failed.
  if (decoder)
    while (plat::AviStreamGetFrame(decoder, frames)) ++frames;
  plat::AviStreamGetFrameClose(decoder);
  plat::AviStreamRelease(video);
  plat::AviFileRelease(file);
  // A negative height marks a bitmap stored top row first; the size reported is its absolute
  // value.
  const int32_t height = h.height < 0 ? -h.height : h.height;
  if (!decoder) {
    c.detail = "no decoder for its video codec";
  } else if (frames == 0) {
    c.detail = "no frame decodes";
  } else if (length > 0 && frames < length) {
    c.detail = Format("frame %d of %d does not decode (the clip would end there)", frames, length);
  } else {
    c.ok = true;
  }
  // The figures are filled in for failures too, and the text then carries both, as in "no frame
  // decodes (0 frames, 320 x 240)".
  c.frames = frames;
  c.width = h.width;
  c.height = height;
  std::string found = Format("%d frames, %d x %d", frames, h.width, height);
  c.detail = c.ok ? found : c.detail + " (" + found + ")";
  return c;
}

}  // namespace

std::vector<MediaCheck> CheckSoundEffects() {
  std::vector<MediaCheck> out;
  for (const char* name : SoundFiles) out.push_back(CheckEffect(name));
  return out;
}

std::vector<MediaCheck> CheckMusicTracks() {
  std::vector<MediaCheck> out;
  for (const char* name : MusicFiles) out.push_back(CheckTrack(name));
  return out;
}

std::vector<MediaCheck> CheckClips() {
  std::vector<MediaCheck> out;
  for (const char* name : ClipFiles) out.push_back(CheckClip(name));
  return out;
}

// Failed entries stay in the list, so the caller gets one result for each name in the three lists.
std::vector<MediaCheck> CheckMedia() {
  std::vector<MediaCheck> out = CheckSoundEffects();
  for (auto& c : CheckMusicTracks()) out.push_back(c);
  for (auto& c : CheckClips()) out.push_back(c);
  return out;
}

// The padding fits "FAILED" and the longest kind, so the columns line up. A return of 0 means that
// everything passed or the list was empty.
int PrintMediaChecks(const std::vector<MediaCheck>& checks, std::FILE* out) {
  int failures = 0;
  for (const MediaCheck& c : checks) {
    if (!c.ok) ++failures;
    std::fprintf(out, "%-6s %-5s  %s  %s\n", c.ok ? "ok" : "FAILED", c.kind.c_str(), c.file.c_str(), c.detail.c_str());
  }
  return failures;
}
