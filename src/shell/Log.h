// The run-time folders and the operator's log, "~system/logs/Tapwise.txt".
#pragma once

int CreateRuntimeFolders();  // 0 when every folder exists afterwards, -1 otherwise
int OpenLog();               // 0, or -1 when the file cannot be opened
int CloseLog();              // 0 when a log was open, -1 otherwise
// One line: the local date and time, " - ", then the message (callers end it
// with "\n"); flushed at once, and the message also goes to the debugger output.
int LogWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));
