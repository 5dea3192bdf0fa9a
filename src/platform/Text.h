// Formatted text, the debugger output and the local date and time: what the
// game would otherwise take from the C library's stdio and time functions.
#pragma once
#include <cstdarg>
#include <cstddef>

namespace plat {

// vsnprintf rules: at most size - 1 characters and a terminating zero; returns
// the length the whole text would have had.
int FormatText(char* buffer, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int FormatTextV(char* buffer, std::size_t size, const char* format, va_list args);

// The stand-in for the debugger output: the text goes to standard error.
void DebugOutput(const char* text);

struct LocalTime {
  int year;    // four digits
  int month;   // 1 to 12
  int day;     // 1 to 31
  int hour;
  int minute;
  int second;
};
LocalTime GetLocalTime();

// Ends the process at once with `status`, through the C library's normal exit.
[[noreturn]] void ExitProcess(int status);

}  // namespace plat
