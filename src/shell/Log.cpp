// The operator's log: one file per run, every line dated and flushed at once.
#include "shell/Log.h"

#include <cstdarg>
#include <cstring>

#include "platform/Files.h"
#include "platform/Text.h"

namespace {

constexpr const char* RuntimeFolders[] = {"~system", "~system/logs", "~system/upload"};
constexpr const char* LogPath = "~system/logs/Tapwise.txt";
constexpr const char* ProgramVersion = "1.0.0.1";

plat::File* LogFile = nullptr;
// Shared by the prefix and the message: at most 999 characters of each are written.
char LogBuffer[1000];

}  // namespace

int CreateRuntimeFolders() {
  bool failed = false;
  for (const char* folder : RuntimeFolders)
    if (plat::MakeFolder(folder) == plat::FolderResult::Failed) failed = true;
  return failed ? -1 : 0;
}

int OpenLog() {
  LogFile = plat::FileOpen(LogPath, "w");
  if (!LogFile) return -1;
  LogWrite("Tapwise Version %s - Start of Log\n\n", ProgramVersion);
  return 0;
}

int CloseLog() {
  if (!LogFile) return -1;
  plat::FileClose(LogFile);
  LogFile = nullptr;
  return 0;
}

int LogWrite(const char* format, ...) {
  if (!format || !LogFile) return 0;
  plat::LocalTime t = plat::GetLocalTime();
  plat::FormatText(LogBuffer, sizeof LogBuffer, "%02d/%02d/%02d %02d:%02d:%02d - ", t.day, t.month, t.year, t.hour,
                   t.minute, t.second);
  plat::FileWrite(LogFile, LogBuffer, std::strlen(LogBuffer));
  va_list args;
  va_start(args, format);
  plat::FormatTextV(LogBuffer, sizeof LogBuffer, format, args);
  va_end(args);
  plat::FileWrite(LogFile, LogBuffer, std::strlen(LogBuffer));
  plat::FileFlush(LogFile);
  plat::DebugOutput(LogBuffer);
  return 0;
}
