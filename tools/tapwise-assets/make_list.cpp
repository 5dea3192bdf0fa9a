// The list of the pack's files, shared by `make` and `check`.
#include <cstdarg>
#include <cstdio>

#include "Pack.h"

namespace pack {

namespace {

// Names keep their mixed separators here, with backslashes, double slashes or single ones;
// PackPath turns them into real paths. The order of the entries follows the order of the calls
// below.
std::vector<PackFile> BuildList() {
  std::vector<PackFile> files;
  auto resource = [&](int32_t id, const char* name, int32_t frames) {
    // Only resources carry an id. The last field is 0 except for music, where it holds the length
    // the track must reach.
    files.push_back({name, Kind::Resource, frames, id, 0});
  };
  // The bitmap resource table; ids 8 and 12 share one file, listed once under
  // 12 (the id the game loads, with 96 frames).
  resource(1, "Graphic_resource\\Loading\\LoadingScreen.BMP", 1);
  resource(2, "Graphic_resource\\transparency.PCX", 1);
  resource(3, "Graphic_resource\\Menu\\InfoScreen.BMP", 1);
  resource(4, "Graphic_resource\\Menu\\CreditBlank.BMP", 1);
  resource(5, "Graphic_resource\\Menu\\BankBlank.BMP", 1);
  // The 96 frames of the font entries match the strips that MakeFonts draws, one frame per glyph;
  // changing the glyph count means changing both.
  resource(6, "Graphic_resource\\Font1.BMP", 96);
  resource(7, "Graphic_resource\\Font2.BMP", 96);
  resource(9, "Graphic_resource\\Question\\courierfontblueans.PCX", 96);
  resource(10, "Graphic_resource\\Main\\pointsboxfont.BMP", 96);
  resource(11, "Graphic_resource\\Main\\winplanfont.BMP", 96);
  resource(12, "Graphic_resource\\Menu\\BankFont.BMP", 96);
  resource(13, "Graphic_resource\\Main\\Main.BMP", 1);
  resource(14, "Graphic_resource\\Main\\Main2.BMP", 1);
  resource(15, "Graphic_resource\\Main\\WinBackGround.BMP", 1);
  resource(16, "Graphic_resource\\Main\\prizevalues.BMP", 1);
  resource(17, "Graphic_resource\\Menu\\OptionBackgroundBLank.BMP", 1);
  resource(18, "Graphic_resource\\Main\\Timer.BMP", 2);

  // LoadGamePictures, in its order.
  auto picture = [&](const std::string& name, int32_t frames) {
    // The prefix is added here, so the names below start under Graphic_resource.
    files.push_back({"Graphic_resource//" + name, Kind::Picture, frames, 0, 0});
  };
  picture("Menu//Play-Button.bmp", 2);
  picture("Menu//InsertCoins.bmp", 2);
  picture("Questions//QCounter.bmp", 6);
  picture("Questions//Answerbox.bmp", 1);
  picture("Questions//Answerboxes.bmp", 4);
  picture("Questions//QBox.bmp", 1);
  picture("Main//TryAgainBox.bmp", 6);
  picture("Main//PassBox.bmp", 6);
  picture("Questions//PassText.bmp", 1);
  picture("Questions//TryAgainText.bmp", 1);
  picture("Questions//TimeOutText.bmp", 2);
  picture("Questions//Answerbuttons.bmp", 8);
  picture("Main//prizeamounts.tga", 15);
  picture("Main//Winframe.bmp", 1);
  picture("Main//PintOn.tga", 22);
  picture("Main//winplanback.tga", 1);
  picture("Main//ValuesGreen.tga", 16);
  picture("Main//ValuesGrey.tga", 16);
  picture("Main//RoundsGreen.bmp", 7);
  picture("Main//Pinttips//beer-mat.tga", 1);
  picture("Main//Pinttips//empty-glass.tga", 1);
  // The numbers start at 1 and are not padded: handempty1.tga to handempty8.tga.
  for (int i = 1; i <= 8; ++i) picture("Main//Pinttips//handempty" + std::to_string(i) + ".tga", 1);
  for (int i = 1; i <= 6; ++i) picture("Main//Pinttips//handpintempty" + std::to_string(i) + ".tga", 1);
  for (int i = 1; i <= 10; ++i) picture("Main//Pinttips//handpintfull" + std::to_string(i) + ".tga", 1);
  for (int i = 1; i <= 20; ++i) picture("Main//Pinttips//PintTip" + std::to_string(i) + ".tga", 1);

  // The sound list, ids 1 to 44 in order.
  static const char* const effects[] = {
      "teletype", "InCorrect", "Button",  "AnimationSpin", "Timer",      "TimerUp",  "AddPoints",   "Correct",
      "SmallPoints", "BigPoints", "CashWinplan", "DoubleOrQuits", "ExtraReveal", "TrueOrFalse", "LosePoints",
      "Bell",     "YourOut",   "Whistle", "LeftUn",        "RightUn",    "Bloop",    "GridStop",    "QuestionPop",
      "glass",    "GlassDown", "burp",    "ah",            "smacky",     "Gulp",     "hohohoho",    "shhhh",
      "Toilet1",  "Toilet2",   "Toilet3", "Toilet4",       "Toilet5",    "Toilet6",  "Toilet7",     "Toilet8",
      "GameOver", "Pour",      "Up",      "Down",          "TryAgain"};
  // Guards the count alone. The names must also equal those in the Effects table of
  // make_effects.cpp, which writes the files.
  static_assert(sizeof effects / sizeof effects[0] == 44);
  // The first piece is made a std::string because two plain C strings cannot be joined with +.
  for (const char* e : effects) files.push_back({std::string("sounds\\") + e + ".wav", Kind::Effect, 1, 0, 0});

  // The tracks must reach the end of the loops the menu and rules screens ask for.
  files.push_back({"sounds//Background.mp3", Kind::Music, 1, 0, 86 + 80001});
  // The sum comes to 30069 here and to 80087 for the background track.
  files.push_back({"sounds//Rules.mp3", Kind::Music, 1, 0, 69 + 30000});

  files.push_back({"Graphic_resource/avis/congratulations.avi", Kind::Clip, 1, 0, 0});
  files.push_back({"Graphic_resource/avis/gameover.avi", Kind::Clip, 1, 0, 0});

  // The question files the game reads: difficulties 0 to 4 (FetchQuestion
  // never asks for 5) of the eight categories.
  static const char* const categories[8] = {"artAndLiterature", "showbiz", "peopleAndPlaces", "foodAndDrink",
                                            "popMusic", "scienceAndNature", "sport", "generalKnowledge"};
  // Five difficulties of eight categories make 40 files, such as Questions//0//sport.cvq.
  for (int d = 0; d <= 4; ++d)
    for (const char* c : categories)
      files.push_back({"Questions//" + std::to_string(d) + "//" + c + ".cvq", Kind::Questions, 1, 0, 0});
  return files;
}

}  // namespace

// The list is built on the first call and kept until the program ends, so callers may hold on to
// the reference and to its entries.
const std::vector<PackFile>& PackFiles() {
  static const std::vector<PackFile> files = BuildList();
  return files;
}

// Gives the path relative to the pack folder: Graphic_resource\Menu\BankFont.BMP becomes
// Graphic_resource/Menu/BankFont.BMP, the name make_fonts.cpp writes. Letter case is left as it
// is.
std::string PackPath(const std::string& name) {
  std::string out;
  for (char c : name) {
    // Must come before the check for doubled slashes, so that a mixed pair such as a backslash
    // followed by a slash also collapses.
    if (c == '\\') c = '/';
    // A run of slashes leaves one, so Menu//Play-Button.bmp becomes Menu/Play-Button.bmp. A
    // leading slash is kept, as out is still empty then.
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  return out;
}

const char* KindName(Kind kind) {
  // With no default case, compilers can warn when a new Kind lacks a name here.
  switch (kind) {
    case Kind::Resource: return "resource";
    case Kind::Picture: return "picture";
    case Kind::Effect: return "effect";
    case Kind::Music: return "music";
    case Kind::Clip: return "clip";
    case Kind::Questions: return "questions";
  }
  // Reached only by a value that is none of the kinds above.
  return "?";
}

// Takes a printf format, and the arguments must match it in type and number. The newline is added
// here, so the format should not end with one.
void Progress(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  // Going to stderr keeps these messages apart from anything printed on standard output.
  std::fputs("tapwise-assets: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  // Every va_start needs its va_end before the function returns, so an early return must not be
  // added in between.
  va_end(args);
}

}  // namespace pack
