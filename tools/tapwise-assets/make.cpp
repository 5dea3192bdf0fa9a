// tapwise-assets make DIR: every file the game loads, drawn, synthesised and
// encoded here, written under DIR with the names the game asks for.
//
// The groups run on two threads (about half the work on each: the clips are
// the heaviest); each writes files of its own, so the bytes do not
// depend on which finishes first.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "MakeParts.h"
#include "Pack.h"

namespace {

struct Group {
  const char* what;
  bool (*make)(const std::string&);
};

bool RunGroups(const std::string& dir, const std::vector<Group>& groups) {
  bool ok = true;
  for (const Group& g : groups) {
    const auto start = std::chrono::steady_clock::now();
    const bool done = g.make(dir);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pack::Progress("%s %s (%.1f s)", done ? "made" : "FAILED:", g.what, s);
    ok = done && ok;
  }
  return ok;
}

}  // namespace

int MakePack(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    std::fprintf(stderr, "tapwise-assets: cannot make the folder %s\n", dir.c_str());
    return 1;
  }
  const std::vector<Group> pictures = {
      {"the screens, boxes and countdown bar (Graphic_resource/, Loading/, Menu/, Main/)", pack::MakeScreens},
      {"the six bitmap fonts", pack::MakeFonts},
      {"the question area and help boxes (Questions/, Main/)", pack::MakeQuestionArea},
      {"the prize ladder, pints, win frame and prizes (Main/)", pack::MakeWinPlan},
      {"the two music tracks (sounds/)", pack::MakeMusic},
      {"the congratulations clip (Graphic_resource/avis/)", pack::MakeCongratulationsClip},
  };
  const std::vector<Group> media = {
      {"the beer mat, glass, hands and drinking frames (Main/Pinttips/)", pack::MakePintTip},
      {"the 44 sound effects (sounds/)", pack::MakeEffects},
      {"the game-over clip (Graphic_resource/avis/)", pack::MakeGameOverClip},
  };
  bool mediaOk = true;
  std::thread other([&] { mediaOk = RunGroups(dir, media); });
  const bool picturesOk = RunGroups(dir, pictures);
  other.join();
  if (!picturesOk || !mediaOk) return 1;
  pack::Progress("the pack is in %s", dir.c_str());
  return 0;
}
