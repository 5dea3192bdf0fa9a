// The headless backend: a virtual clock, scripted input, frames kept in memory
// and written as PNG on request, and the faults tests ask for.
#include "platform/headless/Headless.h"

#include "platform/headless/Audio.h"

#include <stb_image_write.h>

#include <algorithm>
#include <ctime>
#include <deque>

#include "platform/Clock.h"
#include "platform/Socket.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "platform/common/Internal.h"
#include "platform/common/SocketInternal.h"

namespace headless {
namespace {

constexpr uint32_t StartClock = 1000000;

uint32_t clockNow = StartClock;
uint32_t clockStep = 1;

struct Scheduled {
  uint32_t at;
  plat::InputEvent event;
};
// ReleaseDue looks only at the front, so an entry out of order would hold back those behind it.
std::vector<Scheduled> scheduled;  // kept in time order
std::deque<plat::InputEvent> queue;
std::function<void()> presentHook, pumpHook;

uint32_t framesPresented = 0;
// The surface last presented, borrowed from the display code. It is null until the first present
// and again once the chain is released, which makes CaptureFrame answer false.
plat::Surface* primary = nullptr;
bool deviceOpen = false;

bool failWindow = false, failDevice = false, failSocket = false, failConnect = false;
std::vector<int32_t> refusedDepths;

uint16_t portOverride = 0;
bool peerSet = false;
Peer peer;
// The handle that stands for the in-process peer. No descriptor is behind it, so the socket calls
// must catch it before they reach the real ones.
constexpr int PeerSocket = 1000;

std::vector<MessageBoxRecord> boxes;
// A year of 0 means nothing is pinned; the other fields are read only when the year is set.
int pinnedYear = 0, pinnedMonth, pinnedDay, pinnedHour, pinnedMinute, pinnedSecond;

// Moves events that have come due from the schedule to the queue, earliest first. The signed
// difference keeps the order across a clock wrap as long as times lie less than 2^31 ms apart: at
// clock 1000005 an event for 1000003 gives 2 and is released, one for 1000010 gives -5 and waits.
void ReleaseDue() {
  while (!scheduled.empty() && int32_t(clockNow - scheduled.front().at) >= 0) {
    queue.push_back(scheduled.front().event);
    scheduled.erase(scheduled.begin());
  }
}

// Inserts before the first entry that is later than `at`, so events for the same time keep the
// order they were scheduled in. With entries at 10, 20 and 20, a new one for 20 goes last. The
// comparison is by signed difference, as in ReleaseDue, and the two must agree.
void Schedule(uint32_t at, plat::InputEvent e) {
  auto it = std::upper_bound(scheduled.begin(), scheduled.end(), at,
                             [](uint32_t t, const Scheduled& s) { return int32_t(t - s.at) < 0; });
  scheduled.insert(it, Scheduled{at, e});
}

}  // namespace

// The display's own state, primary and deviceOpen, is not touched: it follows the opening,
// presenting and releasing done by the display code.
void Reset() {
  clockNow = StartClock;
  clockStep = 1;
  scheduled.clear();
  queue.clear();
  presentHook = nullptr;
  pumpHook = nullptr;
  framesPresented = 0;
  failWindow = failDevice = failSocket = failConnect = false;
  refusedDepths.clear();
  portOverride = 0;
  peerSet = false;
  peer = Peer{};
  boxes.clear();
  pinnedYear = 0;
  plat::detail::ResetFaults();
  ResetAudio();
}

// Moving the clock releases no input by itself; events that have come due reach the queue at the
// next WindowPollEvent.
void SetClock(uint32_t ms) { clockNow = ms; }
void SetClockStep(uint32_t step) { clockStep = step; }
void AdvanceClock(uint32_t ms) { clockNow += ms; }
uint32_t PeekClock() { return clockNow; }

void ScheduleTouch(uint32_t atMs, int16_t x, int16_t y) {
  plat::InputEvent e;
  e.kind = plat::InputEvent::Press;
  e.x = x;
  e.y = y;
  Schedule(atMs, e);
}
void ScheduleCloseRequest(uint32_t atMs) {
  plat::InputEvent e;
  e.kind = plat::InputEvent::CloseRequest;
  Schedule(atMs, e);
}
// Skips the schedule, so the press comes after events already released and before those still
// scheduled.
void Touch(int16_t x, int16_t y) {
  plat::InputEvent e;
  e.kind = plat::InputEvent::Press;
  e.x = x;
  e.y = y;
  queue.push_back(e);
}
void ClearScheduledInput() {
  scheduled.clear();
  queue.clear();
}
void SetPresentHook(std::function<void()> hook) { presentHook = std::move(hook); }
void SetPumpHook(std::function<void()> hook) { pumpHook = std::move(hook); }

bool WriteSurfacePng(const plat::Surface* s, const std::string& path) {
  if (!s || !s->pixels) return false;
  std::vector<uint8_t> rgb(std::size_t(s->width) * s->height * 3);
  for (int32_t y = 0; y < s->height; ++y) {
    // Surface rows are pitch bytes apart, which may be more than their pixels take; the rows
    // written to the PNG are packed at three bytes a pixel.
    const uint8_t* row = s->pixels + std::size_t(y) * s->pitch;
    uint8_t* out = rgb.data() + std::size_t(y) * s->width * 3;
    for (int32_t x = 0; x < s->width; ++x, out += 3) {
      if (s->depth == 16) {
        uint16_t p = uint16_t(row[x * 2] | row[x * 2 + 1] << 8);
        plat::detail::Widen565(p, &out[0], &out[1], &out[2]);
      } else {
        // Other depths are taken as whole bytes a pixel, stored blue, green, red, while the PNG
        // wants red first. At depth 32, pixel 5 starts at byte 20 and its fourth byte is ignored.
        const uint8_t* p = row + x * (s->depth / 8);
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
      }
    }
  }
  return stbi_write_png(path.c_str(), s->width, s->height, 3, rgb.data(), s->width * 3) != 0;
}

bool CaptureFrame(const std::string& path) { return WriteSurfacePng(primary, path); }
uint32_t FramesPresented() { return framesPresented; }
plat::Surface* PrimarySurfaceForTest() { return primary; }
void SetDrawingDisabled(bool disabled) { plat::detail::drawingDisabled = disabled; }

void FailWindowCreation(bool fail) { failWindow = fail; }
void FailDisplayDevice(bool fail) { failDevice = fail; }
void RefuseDepths(std::vector<int32_t> depths) { refusedDepths = std::move(depths); }
void FailSurfaceCreation(int count) { plat::detail::QueueSurfaceCreationFaults(count); }
void InjectSurfaceResult(plat::SurfaceKind kind, plat::DisplayResult result, int count) {
  plat::detail::QueueSurfaceFault(kind, result, count);
}
void FailRestores(int count) { plat::detail::QueueRestoreFaults(count); }
void FailSocketCreation(bool fail) { failSocket = fail; }
void FailSocketConnect(bool fail) { failConnect = fail; }
void InjectFileFault(FileFault fault, const std::string& nameFragment, int skip, int count) {
  // The cast carries only the number over, so FileFaultKind must keep its faults in the same order
  // as FileFault.
  plat::detail::QueueFileFault(static_cast<plat::detail::FileFaultKind>(fault), nameFragment, skip, count);
}
void ClearFileFaults() { plat::detail::ClearFileFaults(); }

void SetPortOverride(uint16_t port) { portOverride = port; }
void SetPeer(Peer p) {
  peer = std::move(p);
  peerSet = true;
}
void ClearPeer() {
  peer = Peer{};
  peerSet = false;
}

const std::vector<MessageBoxRecord>& MessageBoxes() { return boxes; }

void SetLocalTime(int year, int month, int day, int hour, int minute, int second) {
  pinnedYear = year;
  pinnedMonth = month;
  pinnedDay = day;
  pinnedHour = hour;
  pinnedMinute = minute;
  pinnedSecond = second;
}

}  // namespace headless

// --- The platform operations, headless -------------------------------------

namespace plat {

// Moving on at each read lets a loop that waits on the clock finish without real time passing.
// With a step of 0 only SetClock and AdvanceClock move it, and such a loop would not end by
// itself.
uint32_t ClockMs() {
  uint32_t now = headless::clockNow;
  headless::clockNow += headless::clockStep;
  return now;
}

void ScreenSize(int* width, int* height) {
  *width = 800;
  *height = 600;
}
bool WindowCreate(const char*) { return !headless::failWindow; }
void WindowShow() {}
void WindowHideCursor() {}

bool WindowPollEvent(InputEvent* event) {
  // The hook runs only when the queue is empty, and before the release, so input it queues or
  // schedules for the current time is handed out by this same poll.
  if (headless::pumpHook && headless::queue.empty()) headless::pumpHook();
  headless::ReleaseDue();
  if (headless::queue.empty()) return false;
  *event = headless::queue.front();
  headless::queue.pop_front();
  return true;
}

void ShowMessageBox(const char* title, const char* text) {
  // A null title or text is kept as an empty string, since a std::string must not be built from
  // null.
  headless::boxes.push_back({title ? title : "", text ? text : ""});
}

LocalTime GetLocalTime() {
  if (headless::pinnedYear != 0)
    return LocalTime{headless::pinnedYear, headless::pinnedMonth,  headless::pinnedDay,
                     headless::pinnedHour, headless::pinnedMinute, headless::pinnedSecond};
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // The C library counts years from 1900 and months from 0: a tm_year of 100 and a tm_mon of 0
  // become year 2000, month 1.
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

bool SocketStartup() { return true; }

SocketHandle SocketCreate() {
  // The fault is checked first, so creation fails even when a peer is set.
  if (headless::failSocket) return InvalidSocket;
  if (headless::peerSet) return headless::PeerSocket;
  return detail::RealSocketCreate();
}

bool SocketConnect(SocketHandle s, const char* address, uint16_t port) {
  if (headless::failConnect) return false;
  if (s == headless::PeerSocket && headless::peerSet) return true;
  // The override redirects real connections only; a peer has answered above, whatever the address
  // and port.
  return detail::RealSocketConnect(s, address, headless::portOverride ? headless::portOverride : port);
}

int SocketSend(SocketHandle s, const void* data, int length) {
  if (s == headless::PeerSocket && headless::peerSet) {
    if (headless::peer.onSend) headless::peer.onSend(std::string(static_cast<const char*>(data), std::size_t(length)));
    // The whole length counts as sent even without an onSend hook, so a peer never causes a
    // partial send.
    return length;
  }
  return detail::RealSocketSend(s, data, length);
}

int SocketReceive(SocketHandle s, void* buffer, int capacity) {
  if (s == headless::PeerSocket && headless::peerSet) {
    // Without the hook the peer looks like a closed connection, which a receive reports as 0.
    if (!headless::peer.onReceive) return 0;
    bool error = false;
    std::string bytes = headless::peer.onReceive(capacity, error);
    if (error) return -1;
    // Bytes beyond the capacity are dropped, not kept for the next call: 10 bytes returned for a
    // capacity of 4 deliver the first 4.
    int n = int(std::min<std::size_t>(bytes.size(), std::size_t(capacity)));
    std::copy(bytes.begin(), bytes.begin() + n, static_cast<char*>(buffer));
    return n;
  }
  return detail::RealSocketReceive(s, buffer, capacity);
}

int SocketDiscardPending(SocketHandle s) {
  if (s == headless::PeerSocket && headless::peerSet)
    return headless::peer.onDiscard ? headless::peer.onDiscard() : 0;
  return detail::RealSocketDiscardPending(s);
}

void SocketClose(SocketHandle s) {
  // Checked by handle alone, so a peer's handle still open after ClearPeer does not reach the
  // system's close.
  if (s == headless::PeerSocket) return;
  detail::RealSocketClose(s);
}

namespace detail {

bool BackendOpenDevice() {
  if (headless::failDevice) return false;
  headless::deviceOpen = true;
  return true;
}
void BackendCloseDevice() { headless::deviceOpen = false; }

// The depth alone decides; width and height are accepted as they come.
DisplayResult BackendCheckMode(int32_t, int32_t, int32_t depth) {
  for (int32_t d : headless::refusedDepths)
    if (d == depth) return DisplayResult::InvalidMode;
  return DisplayResult::Ok;
}
bool renderOnPresent = true;
bool BackendChainCreated(int32_t) { return true; }
void BackendChainReleased() { headless::primary = nullptr; }

void BackendPresent(const Surface* p) {
  // The surface and the count are set before the hook runs, so the hook can capture this frame and
  // sees it counted.
  headless::primary = const_cast<Surface*>(p);
  ++headless::framesPresented;
  if (headless::presentHook) headless::presentHook();
}

}  // namespace detail
}  // namespace plat
