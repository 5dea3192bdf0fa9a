// The working folder, input files and failed checks of the fuzz targets.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "FuzzTarget.h"
#include "platform/Files.h"
#include "platform/headless/Headless.h"
#include "platform/headless/Audio.h"

namespace fuzz {
namespace {

// Gives a fuzz target its place on disk, its silenced output and its way of failing. An empty name
// here means no folder has been entered yet, which makes repeated entry harmless. Inputs are
// written relative to the working folder, so entering it has to come before the first write.
std::string workFolder;

void RemoveWorkFolder() {
  std::error_code ec;
  if (!workFolder.empty()) std::filesystem::remove_all(workFolder, ec);
}

}  // namespace

void EnterWorkFolder() {
  if (!workFolder.empty()) return;
  std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string pattern = base + "/tapwise-fuzz-XXXXXX";
  // mkdtemp replaces the X's in place, so afterwards the pattern holds the folder's real name.
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  workFolder = pattern;
  std::filesystem::current_path(workFolder);
  std::atexit(RemoveWorkFolder);
  headless::Reset();
  headless::ResetAudio();
}

void WriteInput(const char* name, const uint8_t* data, std::size_t size) {
  const std::string path = plat::NormaliseName(name);
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // A size of 0 skips fwrite and leaves an empty file. The result of fclose counts too, since
  // buffered bytes may only reach the disk there.
  if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
}

QuietOutput::QuietOutput(int fd) : fd_(fd) {
  // Text buffered earlier must leave before the switch, or it would end up in /dev/null.
  std::fflush(stdout);
  std::fflush(stderr);
  saved_ = ::dup(fd_);
  const int null = ::open("/dev/null", O_WRONLY);
  if (saved_ < 0 || null < 0 || ::dup2(null, fd_) < 0) std::abort();
  ::close(null);
}

QuietOutput::~QuietOutput() {
  // Flushed while the descriptor still points to /dev/null, so that leftover text does not appear
  // once it is restored.
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(saved_, fd_);
  ::close(saved_);
}

void CheckFailed(const char* what, const char* file, int line) {
#ifdef TAPWISE_FUZZ_REPLAY
  // Throwing unwinds the target, so a QuietOutput on its stack restores its descriptor.
  throw std::runtime_error(std::string(file) + ":" + std::to_string(line) + ": check failed: " + what);
#else
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
#endif
}

}  // namespace fuzz
