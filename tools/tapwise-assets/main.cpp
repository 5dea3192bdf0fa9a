// tapwise-assets: tools for the game's asset files.
//
//   tapwise-assets make DIR
//       writes into DIR every picture, bitmap resource, sound effect, music
//       track and clip the game loads, under the names it asks for.
//   tapwise-assets check [--json] DIR
//       loads every file the game loads from DIR through the game's own
//       readers and lists each: what it holds, or why it fails.
//   tapwise-assets decode --as picture FILE OUT.png
//       FILE read as the sprite library reads pictures, written as RGBA PNG.
//   tapwise-assets decode --as resource [--depth 32|24|16] FILE OUT.png
//       FILE (.bmp or .pcx) read as the display reads bitmap resources, into a
//       surface of that depth (32 unless told), written as RGB PNG.
//
// Exit status 0 on success, 1 when a file is rejected, missing or cannot be
// written, 2 for a usage error.
#include <cstdio>
#include <cstring>

#include "Pack.h"

int DecodePicture(const char* file, const char* out);
// Defined beside the bitmap-resource readers; weak so that the tool builds
// before that part is there.
int DecodeResource(const char* file, const char* out, int depth) __attribute__((weak));

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tapwise-assets make DIR\n"
               "       tapwise-assets check [--json] DIR\n"
               "       tapwise-assets decode --as picture FILE OUT.png\n"
               "       tapwise-assets decode --as resource [--depth 32|24|16] FILE OUT.png\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "make") == 0) return MakePack(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "check") == 0) return CheckPack(argv[2], false);
  if (argc == 4 && std::strcmp(argv[1], "check") == 0 && std::strcmp(argv[2], "--json") == 0)
    return CheckPack(argv[3], true);
  if (argc == 6 && std::strcmp(argv[1], "decode") == 0 && std::strcmp(argv[2], "--as") == 0 &&
      std::strcmp(argv[3], "picture") == 0)
    return DecodePicture(argv[4], argv[5]);
  if ((argc == 6 || argc == 8) && std::strcmp(argv[1], "decode") == 0 && std::strcmp(argv[2], "--as") == 0 &&
      std::strcmp(argv[3], "resource") == 0) {
    int depth = 32;
    if (argc == 8) {
      if (std::strcmp(argv[4], "--depth") != 0) return Usage();
      if (std::strcmp(argv[5], "32") == 0) depth = 32;
      else if (std::strcmp(argv[5], "24") == 0) depth = 24;
      else if (std::strcmp(argv[5], "16") == 0) depth = 16;
      else return Usage();
    }
    if (!DecodeResource) {
      std::fprintf(stderr, "tapwise-assets: decode --as resource is not built in yet\n");
      return 2;
    }
    return DecodeResource(argv[argc - 2], argv[argc - 1], depth);
  }
  return Usage();
}
