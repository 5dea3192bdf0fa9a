// Files and folders under the program's own, Windows-style names.
//
// Names are relative to the working folder as the game gives them:
// "sounds\Button.wav", "Graphic_resource//Main//PintOn.tga". Backslashes and
// runs of slashes become one slash, and a name whose exact case does not exist
// is found case-insensitively, folder by folder, since asset packs come from
// case-blind file systems.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// The name with its separators mapped to this system, without looking at the disk.
std::string NormaliseName(const char* name);
// The name mapped and matched against the disk: the exact path when it exists,
// else the first case-insensitive match of each part, else the normalised name.
std::string ResolveName(const char* name);

struct File;

// `mode` as for fopen: "rb", "wb", "r+b", "ab", "r", "w". A name that is
// created keeps the case the caller gave (in a folder found case-blind). Null on
// failure.
File* FileOpen(const char* name, const char* mode);
// Short counts at the end of the file or on an error, as fread/fwrite.
std::size_t FileRead(File* file, void* buffer, std::size_t size);
std::size_t FileWrite(File* file, const void* data, std::size_t size);
// whence: 0 from the start, 1 from here, 2 from the end. False on failure.
bool FileSeek(File* file, long offset, int whence);
long FileTell(File* file);
// Writes buffered data to the system; false on an error.
bool FileFlush(File* file);
// FileFlush, then asks the system to put the file on disk; false on an error.
bool FileSync(File* file);
// 0 on success, -1 on an error (a write that failed to land included).
int FileClose(File* file);

// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(const char* name, std::vector<uint8_t>& bytes);
// Size in bytes, -1 when the file does not exist.
long FileSize(const char* name);
bool FileExists(const char* name);
// The owner's write permission bit: false for a file an operator made read-only.
bool FileWritable(const char* name);
bool FileRemove(const char* name);
// Replaces `to` by `from` in one step (POSIX rename). False on failure.
bool FileRename(const char* from, const char* to);
// Puts the folder's entries (a rename, a new file) on disk. False on failure.
bool FolderSync(const char* name);

enum class FolderResult { Created, Exists, Failed };
FolderResult MakeFolder(const char* name);

}  // namespace plat
