// Windows-style names mapped onto this system's files.
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/common/Internal.h"

namespace plat {

// Wraps stdio streams and file system calls behind names that may use backslashes and the wrong
// letter case. Names pass through ResolveName, which finds the spelling on disk, before they reach
// the system. An open File remembers its resolved path, against which write and sync faults are
// matched, and a sticky failure flag, so that an early bad write still shows in the flush, sync
// and close results.
struct File {
  std::FILE* stream;
  std::string path;
  bool failed;  // a write that did not land, so the close reports it
};

// Runs of separators collapse into one, so both "a\\b" and "a//b" become "a/b". Null gives an
// empty string.
std::string NormaliseName(const char* name) {
  std::string out;
  if (!name) return out;
  for (const char* p = name; *p; ++p) {
    char c = *p == '\\' ? '/' : *p;
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  return out;
}

namespace {

bool Exists(const std::string& path) {
  // lstat does not follow links, so a link whose target is gone still counts as existing.
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Finds `part` in `folder` ignoring case; the exact name is tried first.
bool MatchPart(const std::string& folder, const std::string& part, std::string* found) {
  std::string candidate = folder.empty() ? part : folder.back() == '/' ? folder + part : folder + "/" + part;
  if (Exists(candidate)) {
    *found = part;
    return true;
  }
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  bool ok = false;
  while (dirent* e = ::readdir(dir)) {
    // If several entries differ only in case, the first one readdir returns wins.
    if (::strcasecmp(e->d_name, part.c_str()) == 0) {
      *found = e->d_name;
      ok = true;
      break;
    }
  }
  ::closedir(dir);
  return ok;
}

}  // namespace

// With a folder "Data" on disk that has no "new" in it, "data\New\A.txt" becomes "Data/New/A.txt":
// the existing part takes its disk spelling, the rest keeps the caller's. This lets the same
// function serve files about to be created.
std::string ResolveName(const char* name) {
  std::string norm = NormaliseName(name);
  if (norm.empty() || Exists(norm)) return norm;
  // Match a part at a time; once a part is missing, the rest is kept as given.
  std::string resolved = norm[0] == '/' ? "/" : "";
  std::size_t start = resolved.size();
  bool matching = true;
  for (;;) {
    std::size_t slash = norm.find('/', start);
    std::string part = norm.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    std::string found = part;
    // Once one part is missing, nothing below it can exist, so no more folders are searched.
    if (matching && !part.empty() && !MatchPart(resolved, part, &found)) matching = false;
    if (!resolved.empty() && resolved.back() != '/') resolved += '/';
    resolved += found;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return resolved;
}

File* FileOpen(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  std::string path = ResolveName(name);
  if (detail::TakeFileFault(detail::FileOp::Open, path)) return nullptr;
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (!f) return nullptr;
  return new File{f, path, false};
}

std::size_t FileRead(File* file, void* buffer, std::size_t size) {
  if (!file || size == 0) return 0;
  return std::fread(buffer, 1, size, file->stream);
}

std::size_t FileWrite(File* file, const void* data, std::size_t size) {
  if (!file || size == 0) return 0;
  std::size_t allowed = size;
  if (detail::TakeFileFault(detail::FileOp::Write, file->path, &allowed)) {
    std::size_t n = allowed ? std::fwrite(data, 1, allowed, file->stream) : 0;
    // Set even if some bytes landed, so FileClose reports the loss to a caller that ignored the
    // returned count.
    file->failed = true;
    return n;
  }
  std::size_t n = std::fwrite(data, 1, size, file->stream);
  if (n != size) file->failed = true;
  return n;
}

bool FileSeek(File* file, long offset, int whence) {
  if (!file) return false;
  int w = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
  return std::fseek(file->stream, offset, w) == 0;
}

long FileTell(File* file) { return file ? std::ftell(file->stream) : -1; }

bool FileFlush(File* file) {
  if (!file) return false;
  if (std::fflush(file->stream) != 0) file->failed = true;
  // Reports earlier write failures too, even when this flush itself succeeds.
  return !file->failed;
}

bool FileSync(File* file) {
  // The flush must come first: fsync only covers data that has left the stdio buffer.
  if (!FileFlush(file)) return false;
  if (detail::TakeFileFault(detail::FileOp::Sync, file->path) || ::fsync(::fileno(file->stream)) != 0) {
    file->failed = true;
    return false;
  }
  return true;
}

// fclose writes out what is still buffered, so its result counts as well. The File is deleted
// whether or not closing succeeds and must not be used again.
int FileClose(File* file) {
  if (!file) return -1;
  bool ok = std::fclose(file->stream) == 0 && !file->failed;
  delete file;
  return ok ? 0 : -1;
}

bool ReadWholeFile(const char* name, std::vector<uint8_t>& bytes) {
  bytes.clear();
  File* f = FileOpen(name, "rb");
  if (!f) return false;
  uint8_t chunk[65536];
  bool ok = true;
  for (;;) {
    std::size_t n = FileRead(f, chunk, sizeof chunk);
    bytes.insert(bytes.end(), chunk, chunk + n);
    // A short read means either the end or an error, and ferror tells them apart. A file of
    // exactly 65536 bytes takes a second read, which returns 0. After an error the bytes read so
    // far stay in the vector.
    if (n < sizeof chunk) {
      ok = !std::ferror(f->stream);
      break;
    }
  }
  FileClose(f);
  return ok;
}

long FileSize(const char* name) {
  struct stat st;
  if (::stat(ResolveName(name).c_str(), &st) != 0) return -1;
  return long(st.st_size);
}

bool FileExists(const char* name) { return Exists(ResolveName(name)); }

bool FileWritable(const char* name) {
  struct stat st;
  if (::stat(ResolveName(name).c_str(), &st) != 0) return false;
  return (st.st_mode & S_IWUSR) != 0;
}

bool FileRemove(const char* name) { return ::unlink(ResolveName(name).c_str()) == 0; }

bool FileRename(const char* from, const char* to) {
  std::string src = ResolveName(from), dst = ResolveName(to);
  // Faults are matched against the destination's name, not the source's.
  if (detail::TakeFileFault(detail::FileOp::Rename, dst)) return false;
  return ::rename(src.c_str(), dst.c_str()) == 0;
}

// Syncing the folder itself makes changes to its entries, such as a rename, durable; FileSync
// covers a file's contents. An empty name means the current folder.
bool FolderSync(const char* name) {
  std::string path = ResolveName(name);
  int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

FolderResult MakeFolder(const char* name) {
  std::string path = ResolveName(name);
  if (::mkdir(path.c_str(), 0755) == 0) return FolderResult::Created;
  // EEXIST is also given when a plain file has the name, so only a real folder counts as Exists.
  if (errno == EEXIST) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return FolderResult::Exists;
  }
  return FolderResult::Failed;
}

}  // namespace plat
