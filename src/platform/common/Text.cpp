/*
 * Formats text into bounded buffers, writes diagnostics to stderr and ends the process.
 */
#include "platform/Text.h"

#include <cstdio>
#include <cstdlib>

namespace plat {

int FormatTextV(char* buffer, std::size_t size, const char* format, va_list args) {
  if (!buffer || size == 0) return 0;
  // The result is the full length wanted, not what fitted: "abcdef" into 4 bytes stores "abc" and
  // returns 6.
  int n = std::vsnprintf(buffer, size, format ? format : "", args);
  if (n < 0) buffer[0] = 0;
  return n;
}

int FormatText(char* buffer, std::size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatTextV(buffer, size, format, args);
  va_end(args);
  return n;
}

void DebugOutput(const char* text) {
  if (!text) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}

void ExitProcess(int status) { std::exit(status); }

}  // namespace plat
