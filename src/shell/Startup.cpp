// The whole life of the cabinet program: start-up in a fixed order, the main
// loop of menu and game, and the ways out with their exit codes.
#include "shell/Startup.h"

#include "credit/CreditLink.h"
#include "credit/Money.h"
#include "display/Bitmaps.h"
#include "display/Display.h"
#include "display/Transitions.h"
#include "game/Game.h"
#include "media/Sound.h"
#include "meters/Meters.h"
#include "meters/Payout.h"
#include "platform/Clock.h"
#include "platform/Socket.h"
#include "platform/Text.h"
#include "shell/Input.h"
#include "shell/Log.h"
#include "shell/Timing.h"

namespace {

BitmapRecord LoadingScreen{};

void CloseCreditLink(int exitCode) {
  SendTerm(exitCode);
  plat::SocketClose(CreditSocket);
  CreditSocket = plat::InvalidSocket;
}

int FailureExit(int exitCode) {
  ReleaseBitmaps();
  ReleaseDisplay();
  CloseCreditLink(exitCode);
  return exitCode;
}

void ShowLoadingScreen() {
  ClearBackBuffer();
  LoadBitmap(LoadingScreen, 1, 1);
  WaitMs(1);
  BlitToBackBuffer(LoadingScreen, 0, 0, 0, nullptr, false);
  PresentFrame();
}

// From the loading screen, still in the back buffer, to the menu background.
void CrossfadeToMenu() {
  SaveToSnapshot(1, 0, 0, ScreenWidth, ScreenHeight);
  CaptureFadeSource(&WholeScreen);
  BlitToSnapshot(0, MenuBackground, 0, 0, 0, nullptr, false);
  CaptureFadeTarget(&WholeScreen);
  StartTween(800);
  do {
    int32_t p = TweenValue(100);
    CrossfadeStep(p, &WholeScreen, 1);
    PresentFrame();
  } while (!TweenDone());
}

void PlayOneGame() {
  IncrementMeter(1 + GetPayoutLevel());
  uint32_t t0 = plat::ClockMs();
  PlayGame();
  uint32_t t1 = plat::ClockMs();
  AddToMeter(37, int32_t((t1 - t0) / 1000));
  RecordWin();
  SaveMeters();
  IgnoreInputFor(200);
}

}  // namespace

int TapwiseMain() {
  PrimarySurface = nullptr;
  BackBuffer = nullptr;
  LinkFailed = 0;
  LastTouch = {-1, -1};
  GameStake = 50;

  if (!CreateMainWindow()) return ExitWindowFailed;

  plat::SocketStartup();
  CreditSocket = plat::SocketCreate();
  if (CreditSocket == plat::InvalidSocket) return ExitSocketFailed;
  if (!plat::SocketConnect(CreditSocket, CreditServiceAddress, CreditServicePort)) return ExitConnectFailed;

  // No TERM and no close: the process ends at once, and its end closes the socket.
  if (CreateRuntimeFolders() != 0) plat::ExitProcess(ExitFoldersFailed);
  OpenLog();

  if (!InitDisplay()) {
    CloseCreditLink(ExitDisplayFailed);
    return ExitDisplayFailed;
  }
  ShowLoadingScreen();
  LoadMeters();
  if (!CreateSoundManager()) return FailureExit(ExitSoundFailed);
  SeedRandom(plat::ClockMs());
  LoadGamePictures();
  CrossfadeToMenu();

  while (RunMenu()) PlayOneGame();
  // The display was lost on the way (a failed restore or a picture that could
  // not be loaded): the end is orderly, but reported as a display failure.
  const int exitCode = DisplayReady() ? ExitOrderly : ExitDisplayFailed;

  LogWrite("Closing log\n");
  CloseLog();
  ClearBackBuffer();
  FlipAndPace();
  ClearBackBuffer();
  ReleaseBitmaps();
  ReleaseDisplay();
  CloseCreditLink(exitCode);
  return exitCode;
}
