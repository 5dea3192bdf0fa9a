// What every fuzz target shares: how it is entered, a working folder for the
// files the game reads by name, and checks that fail the run.
//
// Each target is one function of (bytes, size) that hands the bytes to the
// game's own reader. Built with -DTAPWISE_FUZZ_REPLAY (tests/fuzz-regressions)
// the same functions are registered by name, so the ordinary test suite
// replays every kept crashing input through exactly the code the fuzzer ran;
// otherwise each file becomes a libFuzzer program of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

using TargetFunction = int (*)(const uint8_t* data, std::size_t size);

// Makes a fresh folder (in /dev/shm when there is one: the targets write a
// file for every input) and makes it the working folder; removed at exit.
// Also resets the headless backend. Called once, before the first input.
void EnterWorkFolder();
// Writes `size` bytes to `name` (a game name: backslashes and doubled slashes
// allowed), creating its folders.
void WriteInput(const char* name, const uint8_t* data, std::size_t size);
// File descriptor `fd` (1 or 2) goes to /dev/null while one of these lives:
// the tools print their reports there.
class QuietOutput {
 public:
  explicit QuietOutput(int fd);
  ~QuietOutput();
  QuietOutput(const QuietOutput&) = delete;
  QuietOutput& operator=(const QuietOutput&) = delete;

 private:
  int fd_;
  int saved_ = -1;
};

// A check that failed: abort under the fuzzer (a crash it saves), a test
// failure in the replay.
[[noreturn]] void CheckFailed(const char* what, const char* file, int line);

#ifdef TAPWISE_FUZZ_REPLAY
struct Registration {
  Registration(const char* name, TargetFunction function);
};
#endif

}  // namespace fuzz

#define FUZZ_CHECK(condition)                                                 \
  do {                                                                         \
    if (!(condition)) ::fuzz::CheckFailed(#condition, __FILE__, __LINE__);    \
  } while (0)

#ifdef TAPWISE_FUZZ_REPLAY
#define TAPWISE_FUZZ_TARGET(name, function) static ::fuzz::Registration fuzzRegistration(name, function);
#else
#define TAPWISE_FUZZ_TARGET(name, function)                                         \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { \
    return function(data, size);                                                   \
  }
#endif
