// Faults queued by the headless controls. In the real backend nothing queues
// any, and every check below answers "no fault" at the cost of a branch.
#include <cerrno>
#include <vector>

#include "platform/common/Internal.h"

namespace plat::detail {
namespace {

// Holds queues and counters of failures to come, which the display and file code query just before
// doing the real work. The Queue functions fill them, and each Take function that reports a fault
// also uses up one count, so asking has a side effect. Surface and file faults are searched in the
// order they were queued, and the first match decides.
struct SurfaceFault {
  SurfaceKind kind;
  DisplayResult result;
  int count;
};
std::vector<SurfaceFault> surfaceFaults;
int restoreFaults = 0;
int creationFaults = 0;

struct FileFault {
  FileFaultKind kind;
  std::string fragment;
  // Matching operations to let through before the fault begins: skip 2 with count 1 fails only the
  // third.
  int skip;
  int count;
};
std::vector<FileFault> fileFaults;

// Both write faults match the same operation; they differ in how many bytes TakeFileFault lets
// through.
bool Matches(FileFaultKind kind, FileOp op) {
  switch (kind) {
    case FileFaultKind::OpenFails: return op == FileOp::Open;
    case FileFaultKind::ShortWrite:
    case FileFaultKind::NoSpace: return op == FileOp::Write;
    case FileFaultKind::RenameFails: return op == FileOp::Rename;
    case FileFaultKind::SyncFails: return op == FileOp::Sync;
  }
  return false;
}

}  // namespace

bool drawingDisabled = false;

DisplayResult TakeSurfaceFault(Surface* surface) {
  if (surfaceFaults.empty()) return DisplayResult::Ok;
  for (auto it = surfaceFaults.begin(); it != surfaceFaults.end(); ++it) {
    if (it->kind != surface->kind) continue;
    DisplayResult r = it->result;
    if (--it->count <= 0) surfaceFaults.erase(it);
    // A loss outlives its queue entry: the flag stays set, and Usable keeps refusing the surface
    // until RestoreSurface clears it.
    if (r == DisplayResult::SurfaceLost) surface->lost = true;
    return r;
  }
  return DisplayResult::Ok;
}

bool TakeRestoreFault() {
  if (restoreFaults <= 0) return false;
  --restoreFaults;
  return true;
}

bool TakeSurfaceCreationFault() {
  if (creationFaults <= 0) return false;
  --creationFaults;
  return true;
}

bool TakeFileFault(FileOp op, const std::string& name, std::size_t* allowed) {
  for (auto it = fileFaults.begin(); it != fileFaults.end(); ++it) {
    if (!Matches(it->kind, op)) continue;
    if (!it->fragment.empty() && name.find(it->fragment) == std::string::npos) continue;
    if (it->skip > 0) {
      --it->skip;
      // A match still being skipped ends the search, so later entries are not consulted for this
      // operation.
      return false;
    }
    // The kind is copied first because erase may destroy the entry that the iterator points to.
    FileFaultKind kind = it->kind;
    if (--it->count <= 0) fileFaults.erase(it);
    if (kind == FileFaultKind::ShortWrite) {
      // Half the request may land: of 1000 bytes, 500.
      if (allowed) *allowed = *allowed / 2;
      errno = EIO;
    } else if (kind == FileFaultKind::NoSpace) {
      if (allowed) *allowed = 0;
      errno = ENOSPC;
    } else {
      errno = EACCES;
    }
    return true;
  }
  return false;
}

void QueueSurfaceFault(SurfaceKind kind, DisplayResult result, int count) {
  if (count > 0) surfaceFaults.push_back({kind, result, count});
}
// Replaces the count left over, whereas surface and file faults are added to their queues.
void QueueRestoreFaults(int count) { restoreFaults = count; }
void QueueSurfaceCreationFaults(int count) { creationFaults = count; }
void QueueFileFault(FileFaultKind kind, const std::string& fragment, int skip, int count) {
  if (count > 0) fileFaults.push_back({kind, fragment, skip, count});
}
void ClearFileFaults() { fileFaults.clear(); }

void ResetFaults() {
  surfaceFaults.clear();
  restoreFaults = 0;
  creationFaults = 0;
  fileFaults.clear();
  drawingDisabled = false;
}

}  // namespace plat::detail
