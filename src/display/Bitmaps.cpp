// Bitmap resources: BMP and PCX files decoded once into off-screen surfaces
// in the display's format.
#include "display/Bitmaps.h"

#include <cstring>
#include <vector>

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

BitmapResource* FindResource(int32_t id) {
  for (BitmapResource* r = BitmapResourceTable; r->id != 0; ++r)
    if (r->id == id) return r;
  return nullptr;
}

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

struct Header {
  int32_t width = 0;
  int32_t height = 0;
  // BMP only: where the pixels start, the row stride in the file, and the row order.
  uint32_t pixelOffset = 54;
  uint32_t fileStride = 0;
  bool topDown = false;
};

// Reads and checks the header of `bytes`; false for a refused file. The file's
// size is checked against what the header promises before anything is allocated.
bool ReadHeader(const BitmapResource& res, const uint8_t* bytes, std::size_t headLength, std::size_t fileSize,
                Header* h) {
  if (res.fileType == 2) {
    if (headLength < 128 || fileSize < 128) return false;
    if (bytes[0] != 10 || bytes[1] != 5 || bytes[2] != 1 || bytes[3] != 8) return false;
    h->width = U16(&bytes[66]);
    h->height = int16_t(U16(&bytes[10]) - U16(&bytes[6])) + 1;
    if (h->width <= 0 || h->height <= 0 || h->width > MaxSide || h->height > MaxSide) return false;
    // Each run of 2 bytes writes at most 63 pixels of one plane.
    uint64_t planeBytes = uint64_t(h->width) * 3 * uint64_t(h->height);
    if (uint64_t(fileSize - 128) * 63 < planeBytes) return false;
    return true;
  }
  if (res.fileType == 1) {
    if (headLength < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    int32_t width = int32_t(U32(&bytes[18]));
    int32_t height = int32_t(U32(&bytes[22]));
    uint16_t bitCount = U16(&bytes[28]);
    uint32_t compression = U32(&bytes[30]);
    // Only 24-bit uncompressed pictures; other layouts are refused.
    if (bitCount != 24 || compression != 0) return false;
    h->topDown = height < 0;
    if (height < 0) height = -height;
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) return false;
    h->width = width;
    h->height = height;
    h->pixelOffset = U32(&bytes[10]);
    if (h->pixelOffset < 54) h->pixelOffset = 54;
    h->fileStride = (uint32_t(width) * 3 + 3) & ~3u;  // rows carry fill bytes to a multiple of 4
    uint64_t need = uint64_t(h->pixelOffset) + uint64_t(h->fileStride) * uint64_t(height - 1) + uint64_t(width) * 3;
    if (need > fileSize) return false;
    return true;
  }
  return false;
}

void StorePixel(uint8_t* p, int32_t bpp, uint8_t r, uint8_t g, uint8_t b, bool pcx16) {
  if (bpp == 2) {
    uint16_t w;
    if (pcx16) {
      uint8_t hi = uint8_t((r & 0xF8) | ((g & 0xE0) >> 5));
      uint8_t lo = uint8_t(((g & 0x1C) << 3) | ((b & 0xF8) >> 3));
      w = uint16_t(hi << 8 | lo);
    } else {
      w = uint16_t((b >> 3) + ((g >> 2) << 5) + ((r >> 3) << 11));
    }
    p[0] = uint8_t(w);
    p[1] = uint8_t(w >> 8);
    return;
  }
  p[0] = b;
  p[1] = g;
  p[2] = r;
}

// Decodes into `rows`, top row first, each row width * bpp bytes.
bool Decode(const BitmapResource& res, const std::vector<uint8_t>& bytes, const Header& h, int32_t bpp,
            std::vector<uint8_t>& rows) {
  const std::size_t rowBytes = std::size_t(h.width) * bpp;
  rows.assign(rowBytes * std::size_t(h.height), 0);
  if (res.fileType == 2) {
    std::vector<uint8_t> planes(std::size_t(h.width) * 3);
    std::size_t at = 128;
    for (int32_t y = 0; y < h.height; ++y) {
      for (int plane = 0; plane < 3; ++plane) {
        uint8_t* line = &planes[std::size_t(plane) * h.width];
        int32_t x = 0;
        while (x < h.width) {
          if (at >= bytes.size()) return false;  // the file ends inside the picture
          uint8_t b = bytes[at++];
          int32_t run = 1;
          uint8_t value = b;
          if ((b & 0xC0) == 0xC0) {
            run = b & 0x3F;
            if (at >= bytes.size()) return false;
            value = bytes[at++];
          }
          // Runs never continue into the next plane line.
          for (int32_t i = 0; i < run && x < h.width; ++i) line[x++] = value;
        }
      }
      uint8_t* out = &rows[std::size_t(y) * rowBytes];
      for (int32_t x = 0; x < h.width; ++x)
        StorePixel(out + std::size_t(x) * bpp, bpp, planes[x], planes[h.width + x], planes[2 * h.width + x], true);
    }
    return true;
  }
  for (int32_t k = 0; k < h.height; ++k) {
    // The file stores the picture bottom-up unless its height was negative.
    int32_t fileRow = h.topDown ? k : h.height - 1 - k;
    const uint8_t* in = &bytes[h.pixelOffset + std::size_t(fileRow) * h.fileStride];
    uint8_t* out = &rows[std::size_t(k) * rowBytes];
    for (int32_t x = 0; x < h.width; ++x, in += 3)
      StorePixel(out + std::size_t(x) * bpp, bpp, in[2], in[1], in[0], false);
  }
  return true;
}

void Fill(BitmapRecord& record, const BitmapResource& res, int32_t width, int32_t height, int32_t frames) {
  record.width = width;
  record.frameHeight = frames > 0 ? height / frames : height;
  record.index = int32_t(&res - BitmapResourceTable);
  record.frameCount = frames;
}

// A bitmap that cannot be loaded releases the whole display, as every failure here does.
void Refuse(const BitmapResource* res) {
  if (res) LogWrite("Could not load bitmap %s\n", res->path);
  ReleaseDisplay();
}

// Reads just the header of the resource's file.
bool ReadHeaderOnly(const BitmapResource& res, Header* h) {
  plat::File* f = plat::FileOpen(res.path, "rb");
  if (!f) return false;
  uint8_t head[128];
  std::size_t n = plat::FileRead(f, head, sizeof head);
  plat::FileSeek(f, 0, 2);
  long size = plat::FileTell(f);
  plat::FileClose(f);
  return size >= 0 && ReadHeader(res, head, n, std::size_t(size), h);
}

bool ReadWhole(const BitmapResource& res, std::vector<uint8_t>& bytes, Header* h) {
  return plat::ReadWholeFile(res.path, bytes) && ReadHeader(res, bytes.data(), bytes.size(), bytes.size(), h);
}

}  // namespace

void ReadBitmapHeader(BitmapRecord& record, int32_t id, uint16_t frames) {
  BitmapResource* res = FindResource(id);
  if (!res) return Refuse(nullptr);
  Header h;
  if (!ReadHeaderOnly(*res, &h)) return Refuse(res);
  Fill(record, *res, h.width, h.height, frames);
}

void LoadBitmap(BitmapRecord& record, int32_t id, int16_t frames) {
  BitmapResource* res = FindResource(id);
  if (!res) return Refuse(nullptr);
  if (res->surface) {
    Fill(record, *res, res->surface->width, res->surface->height, frames);
    return;
  }
  if (!DisplayReady()) return;
  std::vector<uint8_t> bytes;
  Header h;
  if (!ReadWhole(*res, bytes, &h)) return Refuse(res);
  const int32_t bpp = DisplayDepth / 8;
  std::vector<uint8_t> rows;
  if (!Decode(*res, bytes, h, bpp, rows)) return Refuse(res);

  plat::Surface* surface = nullptr;
  if (plat::CreateMemorySurface(h.width, h.height, DisplayDepth, &surface) != plat::DisplayResult::Ok)
    return Refuse(res);
  plat::SetSourceColourKey(surface, ColourKey, ColourKey);
  plat::LockedPixels locked;
  plat::DisplayResult r = plat::LockSurface(surface, &locked);
  if (r == plat::DisplayResult::SurfaceLost && plat::RestoreSurface(surface) == plat::DisplayResult::Ok)
    r = plat::LockSurface(surface, &locked);
  if (r != plat::DisplayResult::Ok) {
    plat::ReleaseSurface(surface);
    return Refuse(res);
  }
  const std::size_t rowBytes = std::size_t(h.width) * bpp;
  for (int32_t k = 0; k < h.height; ++k)
    std::memcpy(locked.pixels + std::size_t(k) * locked.pitch, &rows[std::size_t(k) * rowBytes], rowBytes);
  plat::UnlockSurface(surface);
  res->surface = surface;
  Fill(record, *res, h.width, h.height, frames);
}

void ReleaseBitmaps() {
  for (BitmapResource* r = BitmapResourceTable; r->id != 0; ++r) {
    if (r->surface) {
      plat::ReleaseSurface(r->surface);
      r->surface = nullptr;
    }
  }
}
