// tapwise-assets decode --as resource: one BMP or PCX file read exactly as the
// display reads its bitmap resources (the game's own reader, DecodeBitmapFile)
// into a surface of the depth asked for, written as an RGB PNG. At 16 bits the
// 5-6-5 pixels are widened by bit replication, so the PNG shows what the
// cabinet shows at that depth. The file type comes from the name: ".bmp" or
// ".pcx", in any case.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "display/Bitmaps.h"
#include "platform/headless/Headless.h"

int DecodeResource(const char* file, const char* out, int depth) {
  const char* dot = std::strrchr(file, '.');
  const int32_t type = !dot ? 0 : strcasecmp(dot, ".bmp") == 0 ? 1 : strcasecmp(dot, ".pcx") == 0 ? 2 : 0;
  if (type == 0) {
    std::fprintf(stderr, "tapwise-assets: %s: a bitmap resource is a .bmp or .pcx file\n", file);
    return 1;
  }
  const char* why = nullptr;
  plat::Surface* surface = DecodeBitmapFile(file, type, depth, &why);
  if (!surface) {
    std::fprintf(stderr, "tapwise-assets: %s: refused by the bitmap-resource reader: %s\n", file, why ? why : "?");
    return 1;
  }
  const bool written = headless::WriteSurfacePng(surface, out);
  plat::ReleaseSurface(surface);
  if (!written) {
    std::fprintf(stderr, "tapwise-assets: cannot write %s\n", out);
    return 1;
  }
  return 0;
}
