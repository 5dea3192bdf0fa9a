// The groups of files `make` writes, each into the pack's folder `dir`.
// Each returns false when a file could not be written (already reported).
#pragma once
#include <string>

namespace pack {

bool MakeFonts(const std::string& dir);        // the six glyph strips
bool MakeScreens(const std::string& dir);      // full-screen backgrounds and the other bitmap resources
bool MakeQuestionArea(const std::string& dir); // question panels, answer boxes, help boxes, texts
bool MakeWinPlan(const std::string& dir);      // win plan, prize values, pints, win frame, prizes
bool MakePintTip(const std::string& dir);      // beer mat, glass, hands and the drinking frames
bool MakeEffects(const std::string& dir);      // the 44 sound effects
bool MakeMusic(const std::string& dir);        // the two MP3 tracks
bool MakeCongratulationsClip(const std::string& dir);  // the two AVI clips
bool MakeGameOverClip(const std::string& dir);

}  // namespace pack
