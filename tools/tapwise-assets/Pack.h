// The asset pack of tapwise-assets: what `make` writes and `check` reads.
//
// Every file the game loads, under the name the game asks for, is listed once
// in PackFiles(); `make` draws, synthesises and encodes them and `check` loads
// them back through the game's own readers. Names are those of the program
// (backslashes and doubled slashes included); PackPath() turns one into the
// relative path on disk with single forward slashes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pack {

enum class Kind : uint8_t {
  Resource,  // a bitmap resource (BMP or PCX) of the display's table
  Picture,   // a sprite picture (TGA or BMP) loaded by LoadImageFile
  Effect,    // a WAV sound effect
  Music,     // an MP3 music track
  Clip,      // an AVI clip
  Questions, // a .cvq question file (made by `cvq build`, not by `make`)
};

struct PackFile {
  std::string name;   // exactly as the game names it
  Kind kind;
  int32_t frames;     // frames stacked in a picture or resource (1 for the rest)
  int32_t resourceId; // Resource only: the id of the bitmap resource table
  int32_t minMs;      // Music only: the track must last at least this long
};

// Every file of the pack, in the order the game meets them: the bitmap
// resources, the pictures of LoadGamePictures, the effects, the tracks, the
// clips and the question files.
const std::vector<PackFile>& PackFiles();

// "Graphic_resource\\Main\\Main.BMP" -> "Graphic_resource/Main/Main.BMP".
std::string PackPath(const std::string& name);

const char* KindName(Kind kind);

// Progress lines on stderr, one per group of files.
void Progress(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace pack

// The `make` and `check` commands; DIR is the pack's top folder.
int MakePack(const std::string& dir);
int CheckPack(const std::string& dir, bool json);
