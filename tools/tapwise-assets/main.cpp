// tapwise-assets: tools for the game's asset files.
//
//   tapwise-assets decode --as picture FILE OUT.png
//       FILE read as the sprite library reads pictures, written as RGBA PNG.
//   tapwise-assets decode --as resource FILE OUT.png
//       FILE read as the display reads bitmap resources.
//
// Exit status 0 on success, 1 when the file is rejected or the output cannot
// be written, 2 for a usage error.
#include <cstdio>
#include <cstring>

int DecodePicture(const char* file, const char* out);
// Defined beside the bitmap-resource readers; weak so that the tool builds
// before that part is there.
int DecodeResource(const char* file, const char* out) __attribute__((weak));

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tapwise-assets decode --as picture FILE OUT.png\n"
               "       tapwise-assets decode --as resource FILE OUT.png\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "decode") == 0 && std::strcmp(argv[2], "--as") == 0) {
    if (std::strcmp(argv[3], "picture") == 0) return DecodePicture(argv[4], argv[5]);
    if (std::strcmp(argv[3], "resource") == 0) {
      if (!DecodeResource) {
        std::fprintf(stderr, "tapwise-assets: decode --as resource is not built in yet\n");
        return 2;
      }
      return DecodeResource(argv[4], argv[5]);
    }
  }
  return Usage();
}
