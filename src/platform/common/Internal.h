// Shared between the common platform code and the two backends; never
// included by game code.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Display.h"

namespace plat::detail {

// --- Backend hooks: each backend defines these ---------------------------
bool BackendOpenDevice();
void BackendCloseDevice();
// Ok, or InvalidMode for a depth the screen does not take.
DisplayResult BackendCheckMode(int32_t width, int32_t height, int32_t depth);
// A flip chain of this depth was made / is going away.
bool BackendChainCreated(int32_t depth);
void BackendChainReleased();
// The primary surface holds a new frame: the real backend uploads it into its
// streaming texture and, unless `renderOnPresent` is off (the present
// benchmark measures the upload alone), draws the texture to the window.
void BackendPresent(const Surface* primary);
extern bool renderOnPresent;

// --- Faults: set by the headless controls, inert otherwise ---------------
// Answers a fault queued for an operation on this surface, or Ok.
DisplayResult TakeSurfaceFault(Surface* surface);
bool TakeRestoreFault();
bool TakeSurfaceCreationFault();
extern bool drawingDisabled;

enum class FileOp { Open, Write, Rename, Sync };
// True when the next operation of this kind on `name` must fail; for writes,
// `allowed` is set to the bytes that may still land (short write).
bool TakeFileFault(FileOp op, const std::string& name, std::size_t* allowed = nullptr);
void ResetFaults();

// One row of the display's pixels to XRGB8888 (blue in the low byte).
void WidenRow24(const uint8_t* src, uint32_t* dst, int32_t width);
void WidenRow16(const uint8_t* src, uint32_t* dst, int32_t width);

// 16-bit 5-6-5 to 8-bit channels by bit replication.
inline void Widen565(uint16_t p, uint8_t* r, uint8_t* g, uint8_t* b) {
  uint32_t r5 = p >> 11, g6 = (p >> 5) & 63, b5 = p & 31;
  *r = uint8_t(r5 << 3 | r5 >> 2);
  *g = uint8_t(g6 << 2 | g6 >> 4);
  *b = uint8_t(b5 << 3 | b5 >> 2);
}

}  // namespace plat::detail

namespace plat::detail {
// Setters behind the headless controls.
void QueueSurfaceFault(SurfaceKind kind, DisplayResult result, int count);
void QueueRestoreFaults(int count);
void QueueSurfaceCreationFaults(int count);
enum class FileFaultKind { OpenFails, ShortWrite, NoSpace, RenameFails, SyncFails };
void QueueFileFault(FileFaultKind kind, const std::string& nameFragment, int skip, int count);
void ClearFileFaults();
}  // namespace plat::detail
