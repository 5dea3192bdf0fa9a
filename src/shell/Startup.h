// The whole life of the cabinet program.
#pragma once

// Exit codes, by way out.
enum ExitCodes : int {
  ExitWindowFailed = -1,
  ExitSocketFailed = 1,
  ExitConnectFailed = 2,
  ExitFoldersFailed = 0,
  ExitDisplayFailed = -6,
  ExitSoundFailed = -8,
  ExitOrderly = 0,
};

int TapwiseMain();
