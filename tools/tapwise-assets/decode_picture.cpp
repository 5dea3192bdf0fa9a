// tapwise-assets decode --as picture: one picture file read exactly as the game
// reads it (LoadImageFile: our TGA reader for ".tga"/".TGA" names, the picture
// codec for the rest), written as an RGBA PNG.
#include <stb_image_write.h>

#include <cstdio>
#include <vector>

#include "sprites/SpriteLibrary.h"

int DecodePicture(const char* file, const char* out) {
  InitSpriteLibrary(nullptr);
  plat::Surface* picture = LoadSingleImage(file);
  if (!picture) {
    std::fprintf(stderr, "tapwise-assets: %s: not a picture the game can load\n", file);
    return 1;
  }
  // Blue, green, red, alpha in the surface; red, green, blue, alpha in the
  // PNG. Colour bytes are kept where alpha is 0.
  const int32_t w = picture->width, h = picture->height;
  std::vector<uint8_t> rgba(std::size_t(w) * h * 4);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = picture->pixels + std::size_t(y) * picture->pitch;
    uint8_t* d = &rgba[std::size_t(y) * w * 4];
    for (int32_t x = 0; x < w; ++x, s += 4, d += 4) d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
  }
  plat::ReleaseSurface(picture);
  if (!stbi_write_png(out, w, h, 4, rgba.data(), w * 4)) {
    std::fprintf(stderr, "tapwise-assets: cannot write %s\n", out);
    return 1;
  }
  return 0;
}
