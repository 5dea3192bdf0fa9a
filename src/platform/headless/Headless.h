// Controls of the headless backend, for tests and the simulator. Game code
// never includes this header.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace headless {

// Puts every control back to its default: the clock at 1,000,000 ms with a
// step of 1 ms a read, no scripted input, no faults (sound ones included), no
// peer, drawing on.
void Reset();

// --- The virtual clock ---------------------------------------------------
// Each ClockMs() returns the current time and then moves it on by `step` ms.
void SetClock(uint32_t ms);
void SetClockStep(uint32_t step);
void AdvanceClock(uint32_t ms);
// The time without moving it on.
uint32_t PeekClock();

// --- Input ---------------------------------------------------------------
// A press at (x, y) that reaches the event queue once the clock reaches `atMs`.
void ScheduleTouch(uint32_t atMs, int16_t x, int16_t y);
void ScheduleCloseRequest(uint32_t atMs);
// A press queued at once.
void Touch(int16_t x, int16_t y);
void ClearScheduledInput();
// Called at each Flip, after the frame is shown: tests and the simulator look
// at the game's state there and script their next move.
void SetPresentHook(std::function<void()> hook);
// Called whenever the game pumps its events (before pending events are handed out).
void SetPumpHook(std::function<void()> hook);

// --- Frames --------------------------------------------------------------
// Writes the visible surface as an RGB PNG. False without a display.
bool CaptureFrame(const std::string& path);
// Writes any surface as an RGB PNG (16-bit pixels widened by bit replication).
bool WriteSurfacePng(const plat::Surface* surface, const std::string& path);
uint32_t FramesPresented();
plat::Surface* PrimarySurfaceForTest();
// Off: surfaces keep their sizes and formats; pixel work, presents and captures are skipped.
void SetDrawingDisabled(bool disabled);

// --- Faults --------------------------------------------------------------
void FailWindowCreation(bool fail);
void FailDisplayDevice(bool fail);
// Depths that SetDisplayMode answers with InvalidMode.
void RefuseDepths(std::vector<int32_t> depths);
// The next `count` CreateFlipChain / CreateOffscreenSurface calls fail.
void FailSurfaceCreation(int count);
// The next `count` operations (blits, fills, flips, locks) on surfaces of
// `kind` answer `result` (SurfaceLost or StillDrawing); a lost answer also
// marks the surface lost until it is restored.
void InjectSurfaceResult(plat::SurfaceKind kind, plat::DisplayResult result, int count);
// The next `count` restores fail.
void FailRestores(int count);
void FailSocketCreation(bool fail);
void FailSocketConnect(bool fail);
// File faults, counted over FileOpen / FileWrite / FileRename calls whose name
// contains `nameFragment` (empty: any file).
enum class FileFault { OpenFails, ShortWrite, NoSpace, RenameFails, SyncFails };
void InjectFileFault(FileFault fault, const std::string& nameFragment, int skip = 0, int count = 1);
void ClearFileFaults();

// --- The credit link -----------------------------------------------------
// By default the socket is a real loopback socket; the port the game asks for
// can be redirected, so tests can run peers on ports of their own.
void SetPortOverride(uint16_t port);  // 0: none
// An in-process peer instead of a socket: `onSend` sees every line the game
// sends; `onReceive` is asked for the bytes of each receive call, at most
// `capacity`; it returns them, or an empty string for a closed connection,
// or sets `error` for a receive error.
// `onDiscard`, when set, drops what the peer has already sent and the game has
// not received, returning the count (SocketDiscardPending).
struct Peer {
  std::function<void(const std::string& sent)> onSend;
  std::function<std::string(int capacity, bool& error)> onReceive;
  std::function<int()> onDiscard;
};
void SetPeer(Peer peer);
void ClearPeer();

// --- Message boxes -------------------------------------------------------
struct MessageBoxRecord {
  std::string title, text;
};
// Every box shown so far; each is answered at once.
const std::vector<MessageBoxRecord>& MessageBoxes();

// --- Local time ----------------------------------------------------------
// Pins the local date and time (year, month, day, hour, minute, second);
// year 0 goes back to the system's.
void SetLocalTime(int year, int month, int day, int hour, int minute, int second);

}  // namespace headless
