// The picture registry: loading picture files into 32-bit surfaces and
// finding a named picture's frames.
#include "sprites/SpriteLibrary.h"

#include <cstdint>
#include <cstring>

#include "platform/Compositing.h"

SpriteLibrary Sprites;

void InitSpriteLibrary(plat::Surface* backBuffer) {
  Sprites.displayWidth = 0;
  Sprites.displayHeight = 0;
  Sprites.displayDepth = 0;
  if (backBuffer) {
    Sprites.displayWidth = backBuffer->width;
    Sprites.displayHeight = backBuffer->height;
    Sprites.displayDepth = backBuffer->depth;
  }
  // The transparent colour is set even without a back buffer: picture
  // surfaces here do not need the display to exist (the asset tool loads
  // pictures without one), and a key left at 0 would make black transparent.
  Sprites.transparentLow = 0x00FF00FF;
  Sprites.transparentHigh = 0x00FF00FF;
}

void ShutdownSpriteLibrary() {
  Sprites.registry.clear();
  Sprites.registry.shrink_to_fit();
}

plat::Surface* CreateImageSurface(int32_t width, int32_t height) {
  plat::Surface* surface = nullptr;
  if (plat::CreateMemorySurface(width, height, 32, &surface) != plat::DisplayResult::Ok) return nullptr;
  plat::SetSourceColourKey(surface, Sprites.transparentLow, Sprites.transparentHigh);
  return surface;
}

namespace {

// The codec's picture drawn onto a new picture surface at its own size:
// copied, or, when it carries alpha, blended source-over onto the new
// surface, which is all zeros: each colour becomes colour * alpha / 255 and
// the fourth byte the alpha.
plat::Surface* DecodeWithCodec(const char* name) {
  plat::DecodedPicture decoded;
  if (!plat::DecodePictureFile(name, &decoded)) return nullptr;
  plat::Surface* surface = CreateImageSurface(decoded.width, decoded.height);
  if (!surface) return nullptr;
  plat::LockedPixels locked;
  plat::DisplayResult r;
  while ((r = plat::LockSurface(surface, &locked)) == plat::DisplayResult::StillDrawing) {
  }
  if (r != plat::DisplayResult::Ok) {
    plat::ReleaseSurface(surface);
    return nullptr;
  }
  const std::size_t rowBytes = std::size_t(decoded.width) * 4;
  for (int32_t y = 0; y < decoded.height; ++y) {
    uint8_t* d = locked.pixels + std::size_t(y) * locked.pitch;
    const uint8_t* s = decoded.pixels.data() + std::size_t(y) * rowBytes;
    if (!decoded.hasAlpha) {
      std::memcpy(d, s, rowBytes);
      continue;
    }
    for (int32_t x = 0; x < decoded.width; ++x, d += 4, s += 4) {
      const uint32_t a = s[3];
      for (int c = 0; c < 3; ++c) {
        const uint32_t t = s[c] * a + 128;
        d[c] = uint8_t((t + (t >> 8)) >> 8);  // rounded / 255
      }
      d[3] = uint8_t(a);
    }
  }
  plat::UnlockSurface(surface);
  return surface;
}

// ".tga" or ".TGA" anywhere in the name, exactly these two spellings: a name
// ending ".Tga" goes to the codec, which reads TGA files its own way.
bool IsTgaName(const char* name) { return std::strstr(name, ".tga") || std::strstr(name, ".TGA"); }

inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

plat::Surface* LoadImageFile(const char* name, int32_t frames) {
  if (!name) return nullptr;
  plat::Surface* surface = IsTgaName(name) ? DecodeTga(name) : DecodeWithCodec(name);
  if (!surface) return nullptr;
  Sprites.registry.push_back(ImageRecord{name, surface->width, surface->height, frames});
  return surface;
}

plat::Surface* LoadSingleImage(const char* name) { return LoadImageFile(name, 1); }

const plat::Rect* GetImage(const char* name, int32_t frame) {
  if (!name) return nullptr;
  const std::size_t length = std::strlen(name);
  for (const ImageRecord& record : Sprites.registry) {
    // The record's name must be a case-blind prefix of the one asked for.
    const std::size_t n = record.name.size();
    if (n > length) continue;
    bool same = true;
    for (std::size_t i = 0; i < n && same; ++i) same = Lower(record.name[i]) == Lower(name[i]);
    if (!same || frame < 0 || frame >= record.frames) continue;
    const int32_t frameHeight = record.height / record.frames;
    Sprites.frameRect.left = 0;
    Sprites.frameRect.top = frame * frameHeight;
    Sprites.frameRect.right = record.width;
    Sprites.frameRect.bottom = Sprites.frameRect.top + frameHeight;
    return &Sprites.frameRect;
  }
  return nullptr;
}
