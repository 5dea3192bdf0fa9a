// Bitmap resources: BMP and PCX files decoded once into off-screen surfaces
// in the display's format.
//
// Beyond the cabinet's own reader, which took every BMP as 24 bits with the
// pixels at offset 54 and rows without fill bytes: rows are read with their
// fill bytes, from the pixel offset the header gives, in the order the sign of
// the height gives; BMPs of other depths or compressed ones are refused. Every
// file is checked against its size before its pixels are read or a surface is
// made: a header promising more pixels than the file holds, or a picture over
// 8192 pixels a side, is refused like a missing file.
#include "display/Bitmaps.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/Files.h"
#include "shell/Log.h"

BitmapResource BitmapResourceTable[] = {
    // id  path                                                   type  surface
    {1,  "Graphic_resource\\Loading\\LoadingScreen.BMP",          1, nullptr},
    {2,  "Graphic_resource\\transparency.PCX",                    2, nullptr},
    {3,  "Graphic_resource\\Menu\\InfoScreen.BMP",                1, nullptr},
    {4,  "Graphic_resource\\Menu\\CreditBlank.BMP",               1, nullptr},
    {5,  "Graphic_resource\\Menu\\BankBlank.BMP",                 1, nullptr},
    {6,  "Graphic_resource\\Font1.BMP",                           1, nullptr},
    {7,  "Graphic_resource\\Font2.BMP",                           1, nullptr},
    {8,  "Graphic_resource\\Menu\\BankFont.BMP",                  1, nullptr},
    {9,  "Graphic_resource\\Question\\courierfontblueans.PCX",    2, nullptr},
    {10, "Graphic_resource\\Main\\pointsboxfont.BMP",             1, nullptr},
    {11, "Graphic_resource\\Main\\winplanfont.BMP",               1, nullptr},
    {12, "Graphic_resource\\Menu\\BankFont.BMP",                  1, nullptr},
    {13, "Graphic_resource\\Main\\Main.BMP",                      1, nullptr},
    {14, "Graphic_resource\\Main\\Main2.BMP",                     1, nullptr},
    {15, "Graphic_resource\\Main\\WinBackGround.BMP",             1, nullptr},
    {16, "Graphic_resource\\Main\\prizevalues.BMP",               1, nullptr},
    {17, "Graphic_resource\\Menu\\OptionBackgroundBLank.BMP",     1, nullptr},
    {18, "Graphic_resource\\Main\\Timer.BMP",                     1, nullptr},
    {0,  nullptr,                                                 0, nullptr},
};

namespace {

constexpr int32_t MaxSide = 8192;
constexpr std::size_t PcxHeaderBytes = 128;
constexpr std::size_t BmpHeaderBytes = 54;  // file header 14, information header 40

BitmapResource* FindResource(int32_t id) {
  for (BitmapResource* r = BitmapResourceTable; r->id != 0; ++r)
    if (r->id == id) return r;
  return nullptr;
}

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct Header {
  int32_t width = 0;
  int32_t height = 0;
  uint64_t dataOffset = 0;  // where the pixel data starts in the file
  uint64_t dataBytes = 0;   // how much of it is read
  uint32_t fileStride = 0;  // BMP: bytes from one row to the next in the file
  bool topDown = false;     // BMP: a negative height, the top row first
};

// The fewest bytes that can encode one PCX plane line of `width` values: a run
// writes at most 63 values in two bytes, a single byte writes one.
uint64_t MinPcxLineBytes(int32_t width) {
  uint64_t rest = uint64_t(width % 63);
  return uint64_t(width / 63) * 2 + (rest == 0 ? 0 : rest == 1 ? 1 : 2);
}

// Checks the header `head` (`headLength` bytes read from a file of `fileSize`
// bytes). Null when the file is accepted, else why it is refused.
const char* CheckHeader(int32_t fileType, const uint8_t* head, std::size_t headLength, uint64_t fileSize,
                        Header* h) {
  if (fileType == 2) {
    if (headLength < PcxHeaderBytes) return "shorter than a PCX header";
    if (head[0] != 10 || head[1] != 5 || head[2] != 1 || head[3] != 8)
      return "not a version 5 run-length PCX of 8 bits per plane";
    h->width = U16(&head[66]);                                 // bytes per plane line
    h->height = int16_t(U16(&head[10]) - U16(&head[6])) + 1;   // maximum y - minimum y, as 16 bits
    if (h->width <= 0 || h->height <= 0) return "empty picture";
    if (h->width > MaxSide || h->height > MaxSide) return "larger than 8192 pixels a side";
    h->dataOffset = PcxHeaderBytes;
    h->dataBytes = fileSize - PcxHeaderBytes;
    if (h->dataBytes < MinPcxLineBytes(h->width) * 3 * uint64_t(h->height))
      return "header promises more pixels than the file holds";
    return nullptr;
  }
  if (fileType == 1) {
    if (headLength < BmpHeaderBytes || head[0] != 'B' || head[1] != 'M') return "not a BMP file";
    const uint32_t infoSize = U32(&head[14]);
    const int64_t width = int32_t(U32(&head[18]));
    int64_t height = int32_t(U32(&head[22]));
    const uint16_t bitCount = U16(&head[28]);
    const uint32_t compression = U32(&head[30]);
    if (infoSize < 40 || bitCount != 24 || compression != 0) return "not a 24-bit uncompressed BMP";
    h->topDown = height < 0;
    if (height < 0) height = -height;
    if (width <= 0 || height <= 0) return "empty picture";
    if (width > MaxSide || height > MaxSide) return "larger than 8192 pixels a side";
    h->width = int32_t(width);
    h->height = int32_t(height);
    // A pixel offset pointing into the headers is taken to mean right after them.
    h->dataOffset = U32(&head[10]);
    if (h->dataOffset < BmpHeaderBytes) h->dataOffset = BmpHeaderBytes;
    h->fileStride = (uint32_t(width) * 3 + 3) & ~3u;  // rows are filled to a multiple of 4 bytes
    // The last row need not carry its fill bytes.
    h->dataBytes = uint64_t(h->fileStride) * uint64_t(height - 1) + uint64_t(width) * 3;
    if (h->dataOffset + h->dataBytes > fileSize) return "header promises more pixels than the file holds";
    return nullptr;
  }
  return "unknown file type";
}

// Opens `path` and checks its header; on success the file is left open for the pixels.
const char* OpenAndCheck(const char* path, int32_t fileType, Header* h, plat::File** file) {
  *file = nullptr;
  plat::File* f = plat::FileOpen(path, "rb");
  if (!f) return "cannot be opened";
  uint8_t head[PcxHeaderBytes];
  const std::size_t n = plat::FileRead(f, head, sizeof head);
  long size = -1;
  if (plat::FileSeek(f, 0, 2)) size = plat::FileTell(f);
  const char* why = size < 0 ? "cannot be read" : CheckHeader(fileType, head, n, uint64_t(size), h);
  if (why) {
    plat::FileClose(f);
    return why;
  }
  *file = f;
  return nullptr;
}

// Writes one pixel in the display's layout for `bpp` bytes a pixel. The two
// 16-bit conversions are the readers' own and give the same 5-6-5 word.
inline void StorePcxPixel(uint8_t* p, int32_t bpp, uint8_t r, uint8_t g, uint8_t b) {
  if (bpp == 2) {
    p[1] = uint8_t((r & 0xF8) | ((g & 0xE0) >> 5));
    p[0] = uint8_t(((g & 0x1C) << 3) | ((b & 0xF8) >> 3));
    return;
  }
  p[0] = b;
  p[1] = g;
  p[2] = r;
}

inline void StoreBmpPixel(uint8_t* p, int32_t bpp, uint8_t r, uint8_t g, uint8_t b) {
  if (bpp == 2) {
    const uint16_t w = uint16_t((b >> 3) + ((g >> 2) << 5) + ((r >> 3) << 11));
    p[0] = uint8_t(w);
    p[1] = uint8_t(w >> 8);
    return;
  }
  p[0] = b;
  p[1] = g;
  p[2] = r;
}

// Decodes the pixel data into the locked surface, top row first. At 32 bits the
// fourth byte of each pixel is left as it is. False when the data ends early.
bool DecodeInto(int32_t fileType, const uint8_t* data, std::size_t size, const Header& h,
                const plat::LockedPixels& out) {
  const int32_t bpp = out.depth / 8;
  if (fileType == 2) {
    uint8_t planes[3 * MaxSide];
    std::size_t at = 0;
    for (int32_t y = 0; y < h.height; ++y) {
      // Three plane lines, red, green and blue; a run never continues into the next.
      for (int plane = 0; plane < 3; ++plane) {
        uint8_t* line = &planes[std::size_t(plane) * h.width];
        int32_t x = 0;
        while (x < h.width) {
          if (at >= size) return false;
          const uint8_t b = data[at++];
          int32_t run = 1;
          uint8_t value = b;
          if ((b & 0xC0) == 0xC0) {
            run = b & 0x3F;  // a run of 0 writes nothing
            if (at >= size) return false;
            value = data[at++];
          }
          for (int32_t i = 0; i < run && x < h.width; ++i) line[x++] = value;
        }
      }
      uint8_t* row = out.pixels + std::size_t(y) * out.pitch;
      for (int32_t x = 0; x < h.width; ++x)
        StorePcxPixel(row + std::size_t(x) * bpp, bpp, planes[x], planes[h.width + x], planes[2 * h.width + x]);
    }
    return true;
  }
  for (int32_t k = 0; k < h.height; ++k) {
    // Bottom-up unless the height was negative.
    const int32_t fileRow = h.topDown ? k : h.height - 1 - k;
    const uint8_t* in = data + std::size_t(fileRow) * h.fileStride;
    uint8_t* row = out.pixels + std::size_t(k) * out.pitch;
    for (int32_t x = 0; x < h.width; ++x, in += 3) StoreBmpPixel(row + std::size_t(x) * bpp, bpp, in[2], in[1], in[0]);
  }
  return true;
}

// Lock with waiting: a busy surface is asked again, a lost one restored once.
bool LockWithRestore(plat::Surface* s, plat::LockedPixels* locked) {
  bool restored = false;
  for (;;) {
    plat::DisplayResult r = plat::LockSurface(s, locked);
    if (r == plat::DisplayResult::Ok) return true;
    if (r == plat::DisplayResult::StillDrawing) continue;
    if (r == plat::DisplayResult::SurfaceLost && !restored) {
      if (plat::RestoreSurface(s) != plat::DisplayResult::Ok) return false;
      restored = true;
      continue;
    }
    return false;
  }
}

void Fill(BitmapRecord& record, const BitmapResource& res, int32_t width, int32_t height, int32_t frames) {
  record.width = width;
  // Callers pass at least one frame; none is taken as one rather than divided by.
  record.frameHeight = frames > 0 ? height / frames : height;
  record.index = int32_t(&res - BitmapResourceTable);
  record.frameCount = frames;
}

// Every failure here releases the whole display; a file is named in the log.
void Refuse(const BitmapResource* res, const char* why) {
  if (res) LogWrite("Could not load bitmap %s: %s\n", res->path, why);
  ReleaseDisplay();
}

}  // namespace

plat::Surface* DecodeBitmapFile(const char* path, int32_t fileType, int32_t depth, const char** why) {
  const char* unused;
  if (!why) why = &unused;
  *why = nullptr;
  if (depth != 16 && depth != 24 && depth != 32) {
    *why = "unsupported depth";
    return nullptr;
  }
  Header h;
  plat::File* f = nullptr;
  if ((*why = OpenAndCheck(path, fileType, &h, &f))) return nullptr;
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[std::size_t(h.dataBytes)]);
  const bool read = data && plat::FileSeek(f, long(h.dataOffset), 0) &&
                    plat::FileRead(f, data.get(), std::size_t(h.dataBytes)) == h.dataBytes;
  plat::FileClose(f);
  if (!data) {
    *why = "out of memory";
    return nullptr;
  }
  if (!read) {
    *why = "cannot be read";
    return nullptr;
  }

  plat::Surface* surface = nullptr;
  if (plat::CreateMemorySurface(h.width, h.height, depth, &surface) != plat::DisplayResult::Ok) {
    *why = "no memory for its surface";
    return nullptr;
  }
  const uint32_t key = depth == 16 ? 0xF81Fu : 0xFF00FFu;
  plat::SetSourceColourKey(surface, key, key);
  plat::LockedPixels locked;
  if (!LockWithRestore(surface, &locked)) {
    plat::ReleaseSurface(surface);
    *why = "its surface cannot be locked";
    return nullptr;
  }
  const bool decoded = DecodeInto(fileType, data.get(), std::size_t(h.dataBytes), h, locked);
  plat::UnlockSurface(surface);
  if (!decoded) {
    plat::ReleaseSurface(surface);
    *why = "the file ends inside the picture";
    return nullptr;
  }
  return surface;
}

void ReadBitmapHeader(BitmapRecord& record, int32_t id, uint16_t frames) {
  BitmapResource* res = FindResource(id);
  if (!res) return Refuse(nullptr, nullptr);
  Header h;
  plat::File* f = nullptr;
  if (const char* why = OpenAndCheck(res->path, res->fileType, &h, &f)) return Refuse(res, why);
  plat::FileClose(f);
  Fill(record, *res, h.width, h.height, frames);
}

void LoadBitmap(BitmapRecord& record, int32_t id, int16_t frames) {
  BitmapResource* res = FindResource(id);
  if (!res) return Refuse(nullptr, nullptr);
  if (res->surface) {
    Fill(record, *res, res->surface->width, res->surface->height, frames);
    return;
  }
  // Without a display there is no format to decode into.
  if (!DisplayReady()) return;
  const char* why = nullptr;
  plat::Surface* surface = DecodeBitmapFile(res->path, res->fileType, DisplayDepth, &why);
  if (!surface) return Refuse(res, why);
  res->surface = surface;
  Fill(record, *res, surface->width, surface->height, frames);
}

void ReleaseBitmaps() {
  for (BitmapResource* r = BitmapResourceTable; r->id != 0; ++r) {
    if (r->surface) {
      plat::ReleaseSurface(r->surface);
      r->surface = nullptr;
    }
  }
}
