// AVI clips: files, their streams and formats, and the n-th decoded frame of
// a video stream (the role AVIFile played), on FFmpeg's libavformat,
// libavcodec and libswscale. Any codec FFmpeg decodes plays: Cinepak, MS
// Video 1, Indeo, MJPEG, uncompressed DIB. Game thread only; decoding happens
// inside AviStreamGetFrame.
#pragma once
#include <cstdint>

namespace plat {

// Stream types, as the four letters of an AVI stream header.
constexpr uint32_t StreamTypeAudio = 0x73647561;  // "auds"
constexpr uint32_t StreamTypeVideo = 0x73646976;  // "vids"

// The bitmap header that starts every video format and every decoded frame
// (40 bytes, little-endian, a positive height for rows stored bottom-up).
#pragma pack(push, 1)
struct BitmapInfoHeader {
  uint32_t size;         // 40
  int32_t width;
  int32_t height;
  uint16_t planes;       // 1
  uint16_t bitCount;
  uint32_t compression;  // 0 for plain RGB, else the codec's four letters
  uint32_t sizeImage;    // bytes of pixel bits
  int32_t xPelsPerMeter;
  int32_t yPelsPerMeter;
  uint32_t clrUsed;
  uint32_t clrImportant;
};
#pragma pack(pop)
static_assert(sizeof(BitmapInfoHeader) == 40);

struct AviFile;
struct AviStream;
struct AviFrameDecoder;

// Library start and end; the clip player calls them at its creation and
// destruction. Every other call works without them too.
void AviFileInit();
void AviFileExit();

// Opens a clip for reading (the program's file name, mapped as Files.h maps
// names). Null when it cannot be opened or is not a clip FFmpeg can read.
AviFile* AviFileOpenRead(const char* name);
// The n-th stream (from 0) of a type, in file order; null when there is none.
AviStream* AviFileGetStream(AviFile* file, uint32_t type, int32_t n);
// The stream's format at its start: for video a BitmapInfoHeader followed by
// the codec's extra data, for audio the 18 bytes of a wave format with its
// extra-byte count, then the extra bytes. First ask the size, then read.
bool AviStreamReadFormatSize(AviStream* stream, int32_t* size);
bool AviStreamReadFormat(AviStream* stream, void* format, int32_t size);
// Frames (video) or blocks (audio) in the stream.
int32_t AviStreamLength(AviStream* stream);

// A frame decoder on a video stream, in the default uncompressed format: a
// packed bitmap of 32-bit pixels (blue, green, red, a zero byte), rows
// bottom-up. Null when the codec is unknown.
AviFrameDecoder* AviStreamGetFrameOpen(AviStream* stream);
// The decoded frame at `position` as a packed bitmap (BitmapInfoHeader, then
// sizeImage bytes of pixels, no colour table), valid until the next call on
// this decoder. Null past the last frame and for a frame that cannot be
// decoded. Asking for the frame after the last one asked decodes one frame;
// asking for the same one again decodes nothing.
const uint8_t* AviStreamGetFrame(AviFrameDecoder* decoder, int32_t position);
void AviStreamGetFrameClose(AviFrameDecoder* decoder);

// A file stays open until it and every stream taken from it are released.
void AviStreamRelease(AviStream* stream);
void AviFileRelease(AviFile* file);

}  // namespace plat
