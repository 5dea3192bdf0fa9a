// Screen transitions: slides of a saved region and cross-fades between two
// full pictures, built on the three snapshot surfaces.
//
// Snapshot surfaces by use: 0 composes the picture to come and receives each
// blended frame, 1 holds the screen being left, 2 holds the question area for
// the slide.
#pragma once
#include <cstdint>

#include "display/Display.h"

// A rectangle by its corners: left, top, right, bottom (right and bottom exclusive).
struct CornerRect {
  int32_t left, top, right, bottom;
};
// The region as corners; none is the whole screen.
void ToScreenRect(const ScreenRect* region, CornerRect* out);
// Copies that rectangle of the back buffer to the same place on snapshot surface `number`.
void SaveToSnapshot(uint8_t number, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Draws snapshot surface `number` into the destination rectangle of the back
// buffer moved by (shiftX, shiftY), cut where either rectangle leaves the
// screen; keyed (non-zero): pixels of ColourKey are not copied.
void CopySnapshotToBack(uint8_t number, int32_t shiftX, int32_t shiftY, int32_t keyed, int32_t left, int32_t top,
                        int32_t right, int32_t bottom);

// A cross-fade over a region: the picture being left goes into snapshot surface
// 1 and CaptureFadeSource; the picture to come is composed in snapshot surface
// 0 and CaptureFadeTarget; then each frame CrossfadeStep(TweenValue(100), ...)
// and PresentFrame. Both captures must be made over the region before the first step.
void CaptureFadeTarget(const ScreenRect* region);
void CaptureFadeSource(const ScreenRect* region);
// Writes the blend for `percent` (0: the source, 100: the target; outside 0 to
// 100 nothing happens) into snapshot surface 0 over the region and copies it to
// the back buffer. Keyed (non-zero): target pixels of the colour key stay the
// key, so the back buffer shows through there.
void CrossfadeStep(int32_t percent, const ScreenRect* region, int32_t keyed);

// The slide of the question area in the main and the bonus game: save the area
// of the back buffer once, then each frame repaint its background and draw the
// saved panel moved up by v (TweenValue(406)): rows v to 405 at rows 0 to 405 - v.
constexpr CornerRect QuestionArea = {226, 0, 575, 406};
void SaveQuestionArea();
void DrawQuestionAreaSlidUp(int32_t v);
