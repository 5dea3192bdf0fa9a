// clip: a clip's open and the stepping of its frames onto the back buffer,
// as the end-of-game sequence plays it (frame interval 30 ms), at the
// display's depth.
#include "FuzzTarget.h"
#include "display/Display.h"
#include "media/Clip.h"
#include "platform/headless/Headless.h"

namespace {

constexpr const char* ClipName = "Graphic_resource/avis/gameover.avi";
constexpr int MaxSteps = 40;  // frames shown at most for one input

int FuzzClip(const uint8_t* data, std::size_t size) {
  static const bool ready = (fuzz::EnterWorkFolder(), true);
  (void)ready;
  if (!DisplayReady()) FUZZ_CHECK(InitDisplay());
  fuzz::WriteInput(ClipName, data, size);

  const int32_t opened = ClipPlayer.OpenClip(ClipName, 30, 0);
  FUZZ_CHECK(opened == 0 || opened == -1);
  ClipPlayer.ShowClipFrame(-1, 0, 0);
  if (opened != 0) FUZZ_CHECK(ClipPlayer.GetClipState() == AviClipPlayer::Finished);  // the loop ends at once
  for (int i = 0; i < MaxSteps && ClipPlayer.GetClipState() == AviClipPlayer::Playing; ++i) {
    headless::AdvanceClock(31);
    // Off the corner, so the drawing is clipped on two sides.
    ClipPlayer.ShowClipFrame(1, i % 2 ? -7 : 700, i % 2 ? 560 : -3);
  }
  ClipPlayer.CloseClip();
  ClipPlayer.CloseClip();
  FUZZ_CHECK(ClipPlayer.GetClipState() == AviClipPlayer::Closed);
  return 0;
}

}  // namespace

TAPWISE_FUZZ_TARGET("clip", FuzzClip)
