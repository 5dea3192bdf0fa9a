// Screen transitions: slides of a saved region and cross-fades between two
// full pictures, built on the three snapshot surfaces.
#pragma once
#include <cstdint>

#include "display/Display.h"

struct CornerRect {
  int32_t left, top, right, bottom;
};
void ToScreenRect(const ScreenRect* region, CornerRect* out);
void SaveToSnapshot(uint8_t number, int32_t left, int32_t top, int32_t right, int32_t bottom);
void CopySnapshotToBack(uint8_t number, int32_t shiftX, int32_t shiftY, int32_t keyed, int32_t left, int32_t top,
                        int32_t right, int32_t bottom);
void CaptureFadeTarget(const ScreenRect* region);
void CaptureFadeSource(const ScreenRect* region);
void CrossfadeStep(int32_t percent, const ScreenRect* region, int32_t keyed);
