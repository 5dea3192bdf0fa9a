#!/usr/bin/env bash
# Game code reaches the system only through src/platform/: no SDL, no stdio,
# no C library clock or random numbers in the subsystem folders.
set -u
src="$1/src"
bad=$(grep -n -E '#include *[<"](SDL[^>"]*|cstdio|stdio\.h|ctime|time\.h|chrono|random|sys/[^>"]*|unistd\.h)[>"]|\b(s?rand|time|fopen|printf|sprintf|getenv)\s*\(' \
  "$src"/{shell,display,sprites,media,credit,questions,game,meters}/*.{h,cpp} 2>/dev/null \
  | grep -v -E '^\S+:[0-9]+:\s*//' | grep -v -E 'plat::|FormatText|DebugTrace|LogWrite' )
if [ -n "$bad" ]; then
  echo "game code must use the platform layer:"
  echo "$bad"
  exit 1
fi
exit 0
