// tga: the program's own TGA reader, DecodeTga.
#include <cstring>

#include "FuzzTarget.h"
#include "platform/Display.h"
#include "sprites/SpriteLibrary.h"

namespace {

int FuzzTga(const uint8_t* data, std::size_t size) {
  static const bool ready = (fuzz::EnterWorkFolder(), true);
  (void)ready;
  const char* name = "Graphic_resource//Main//fuzz.tga";
  fuzz::WriteInput(name, data, size);
  plat::Surface* s = DecodeTga(name);
  if (!s) return 0;
  // Only a whole 32-bit header gets this far; the surface has its size.
  FUZZ_CHECK(size >= 18 && data[16] == 32);
  FUZZ_CHECK(s->width == (data[12] | data[13] << 8) && s->height == (data[14] | data[15] << 8));
  FUZZ_CHECK(s->depth == 32);
  // The file's first pixel is the bottom row's first (raw files only: there
  // the pixels follow the header directly).
  if (data[2] == 2) {
    uint32_t first, shown;
    std::memcpy(&first, data + 18, 4);
    std::memcpy(&shown, s->pixels + std::size_t(s->height - 1) * s->pitch, 4);
    FUZZ_CHECK(first == shown);
  }
  plat::ReleaseSurface(s);
  return 0;
}

}  // namespace

TAPWISE_FUZZ_TARGET("tga", FuzzTga)
