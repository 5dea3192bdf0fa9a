// Stand-in until the transitions land: the fade shows its target at once.
#include "display/Transitions.h"

void ToScreenRect(const ScreenRect* r, CornerRect* out) {
  *out = r ? CornerRect{r->left, r->top, r->right, r->bottom} : CornerRect{0, 0, ScreenWidth, ScreenHeight};
}
void SaveToSnapshot(uint8_t, int32_t, int32_t, int32_t, int32_t) {}
void CopySnapshotToBack(uint8_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void CaptureFadeTarget(const ScreenRect*) {}
void CaptureFadeSource(const ScreenRect*) {}
void CrossfadeStep(int32_t percent, const ScreenRect*, int32_t) {
  if (percent >= 100 && BackBuffer && SnapshotSurface[0])
    plat::FastBlit(BackBuffer, 0, 0, SnapshotSurface[0], nullptr, false);
}
