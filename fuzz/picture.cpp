// picture: LoadImageFile, both branches: names with ".tga" go to the TGA
// reader, every other name to the picture codec (the game's BMP buttons and
// boxes; the codec reads whatever it recognises). Then the frame lookup and
// one draw, as the game uses a loaded picture.
//
// Input: byte 0 picks the name (bit 0: 0 a ".BMP" name, 1 a ".tga" name) and
// the frame count (1 + (byte >> 1) % 22); the rest is the file.
#include "FuzzTarget.h"
#include "platform/Display.h"
#include "sprites/SpriteLibrary.h"

namespace {

plat::Surface* Target() {
  static plat::Surface* target = [] {
    plat::Surface* s = nullptr;
    plat::CreateMemorySurface(64, 48, 32, &s);
    return s;
  }();
  return target;
}

int FuzzPicture(const uint8_t* data, std::size_t size) {
  static const bool ready = (fuzz::EnterWorkFolder(), InitSpriteLibrary(Target()), true);
  (void)ready;
  if (size < 1) return 0;
  const char* name = (data[0] & 1) ? "Graphic_resource//Main//PintOn.tga" : "Graphic_resource//Main//Button.BMP";
  const int32_t frames = 1 + (data[0] >> 1) % 22;
  fuzz::WriteInput(name, data + 1, size - 1);

  ShutdownSpriteLibrary();
  plat::Surface* s = LoadImageFile(name, frames);
  if (!s) {
    FUZZ_CHECK(Sprites.registry.empty());  // nothing registered for a rejected file
    return 0;
  }
  FUZZ_CHECK(s->depth == 32 && s->width > 0 && s->height > 0);
  FUZZ_CHECK(Sprites.registry.size() == 1 && Sprites.registry[0].width == s->width &&
             Sprites.registry[0].height == s->height);
  const plat::Rect* frame = GetImage(name, frames - 1);
  FUZZ_CHECK(frame != nullptr);
  FUZZ_CHECK(frame->bottom <= s->height && frame->right == s->width);
  DrawSprite(s, frame, Target(), -5, 7, 1.0f, 1.0f, 0.0f, true, 1.0f, 0.0f);
  DrawSprite(s, nullptr, Target(), 3, -2, 0.5f, 1.5f, 30.0f, false, 0.5f, 1.2f);
  plat::ReleaseSurface(s);
  ShutdownSpriteLibrary();
  return 0;
}

}  // namespace

TAPWISE_FUZZ_TARGET("picture", FuzzPicture)
