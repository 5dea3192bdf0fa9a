// tapwise-assets, run as an operator runs it: `make` into a fresh folder
// (twice, for the same bytes), the question bank built beside it with `cvq
// build`, and `check --json` over that pack and over packs with faults.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    char name[] = "/tmp/tapwise-assets-test-XXXXXX";
    path = mkdtemp(name);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

int RunCommand(const std::string& command) {
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// One entry of `check --json`, which prints one file a line.
struct Entry {
  std::string path, kind, error;
  bool ok = false;
  long width = -1, height = -1, frames = -1, ms = -1;
};

std::string StringField(const std::string& line, const std::string& key) {
  const std::string k = "\"" + key + "\": \"";
  const std::size_t at = line.find(k);
  if (at == std::string::npos) return "";
  const std::size_t start = at + k.size();
  return line.substr(start, line.find('"', start) - start);
}

long NumberField(const std::string& line, const std::string& key) {
  const std::string k = "\"" + key + "\": ";
  const std::size_t at = line.find(k);
  return at == std::string::npos ? -1 : std::strtol(line.c_str() + at + k.size(), nullptr, 10);
}

std::map<std::string, Entry> ParseCheck(const std::string& json) {
  std::map<std::string, Entry> entries;
  std::istringstream in(json);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("\"path\"") == std::string::npos) continue;
    Entry e;
    e.path = StringField(line, "path");
    e.kind = StringField(line, "kind");
    e.error = StringField(line, "error");
    e.ok = line.find("\"ok\": true") != std::string::npos;
    e.width = NumberField(line, "width");
    e.height = NumberField(line, "height");
    e.frames = NumberField(line, "frames");
    e.ms = NumberField(line, "ms");
    entries[e.path] = e;
  }
  return entries;
}

// Every file under `dir` by its relative path, with a hash of its bytes.
std::map<std::string, uint64_t> TreeHashes(const fs::path& dir) {
  std::map<std::string, uint64_t> out;
  for (const auto& item : fs::recursive_directory_iterator(dir)) {
    if (!item.is_regular_file()) continue;
    const std::string bytes = ReadText(item.path());
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    out[fs::relative(item.path(), dir).string()] = h ^ bytes.size();
  }
  return out;
}

std::vector<uint8_t> Bmp24(int width, int height, char first = 'B') {
  const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u, size = 54 + stride * uint32_t(height);
  std::vector<uint8_t> b(size, 0x40);
  auto put32 = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
  b[0] = uint8_t(first), b[1] = 'M';
  put32(2, size), put32(6, 0), put32(10, 54), put32(14, 40);
  put32(18, uint32_t(width)), put32(22, uint32_t(height));
  b[26] = 1, b[27] = 0, b[28] = 24, b[29] = 0;
  put32(30, 0), put32(34, stride * uint32_t(height)), put32(38, 2835), put32(42, 2835), put32(46, 0), put32(50, 0);
  return b;
}

std::vector<uint8_t> Tga32(int width, int height) {
  std::vector<uint8_t> t(18, 0);
  t[2] = 2;
  t[12] = uint8_t(width), t[13] = uint8_t(width >> 8), t[14] = uint8_t(height), t[15] = uint8_t(height >> 8);
  t[16] = 32, t[17] = 8;
  t.resize(18 + std::size_t(width) * height * 4, 0x80);
  return t;
}

const std::string Tool = TAPWISE_ASSETS_BIN;

}  // namespace

// The pack: every file the game loads, under its own name, each accepted by
// check at the sizes the screens are laid out for; and the same bytes twice.
TEST(AssetPack, MakeGivesEveryFileTheSameBytesTwiceAndCheckAcceptsThemAll) {
  TempDir a, b;
  ASSERT_EQ(RunCommand(Tool + " make " + a.path.string() + " 2>" + (a.path / "make.err").string()), 0);
  ASSERT_EQ(RunCommand(Tool + " make " + b.path.string() + " 2>/dev/null"), 0);
  const std::string progress = ReadText(a.path / "make.err");
  fs::remove(a.path / "make.err");

  const auto ha = TreeHashes(a.path), hb = TreeHashes(b.path);
  EXPECT_EQ(ha.size(), 130u);  // 17 bitmap files, 65 pictures, 44 effects, 2 tracks, 2 clips
  for (const auto& [path, hash] : ha) {
    auto it = hb.find(path);
    ASSERT_NE(it, hb.end()) << path << " made only once";
    EXPECT_EQ(hash, it->second) << path << " differs between two runs";
  }
  EXPECT_EQ(ha.size(), hb.size());
  // A progress line per group of files.
  std::size_t lines = 0;
  for (std::size_t at = progress.find("made "); at != std::string::npos; at = progress.find("made ", at + 1)) ++lines;
  EXPECT_GE(lines, 8u) << progress;

  ASSERT_EQ(RunCommand(std::string(TAPWISE_CVQ_BIN) + " build " + TAPWISE_SOURCE_DIR + "/data/questions/*.txt " +
                a.path.string() + " >/dev/null"),
            0);
  const fs::path json = a.path.parent_path() / (a.path.filename().string() + ".json");
  const int status = RunCommand(Tool + " check --json " + a.path.string() + " >" + json.string());
  const auto entries = ParseCheck(ReadText(json));
  fs::remove(json);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(entries.size(), 170u);  // the 130 above and 40 question files
  for (const auto& [path, e] : entries) EXPECT_TRUE(e.ok) << path << ": " << e.error;

  struct Expect {
    const char* path;
    long width, height, frames;
  };
  const Expect sizes[] = {
      {"Graphic_resource/Main/Main.BMP", 800, 600, 1},
      {"Graphic_resource/Menu/OptionBackgroundBLank.BMP", 800, 600, 1},
      {"Graphic_resource/Main/Timer.BMP", 300, 20, 2},  // the 300 x 10 countdown bar, empty and full
      {"Graphic_resource/Questions/QCounter.bmp", 349, 66 * 6, 6},
      {"Graphic_resource/Questions/QBox.bmp", 349, 136, 1},
      {"Graphic_resource/Questions/Answerbox.bmp", 349, 204, 1},
      {"Graphic_resource/Questions/Answerboxes.bmp", 349, 47 * 4, 4},  // rows 47 apart
      {"Graphic_resource/Main/PintOn.tga", 71, 121 * 22, 22},          // the flash box
      {"Graphic_resource/Main/Pinttips/PintTip20.tga", 800, 600, 1},
      {"Graphic_resource/Menu/Play-Button.bmp", 170, 203 * 2, 2},
      {"Graphic_resource/avis/congratulations.avi", 800, 600, -1},
  };
  for (const Expect& s : sizes) {
    auto it = entries.find(s.path);
    ASSERT_NE(it, entries.end()) << s.path;
    EXPECT_EQ(it->second.width, s.width) << s.path;
    EXPECT_EQ(it->second.height, s.height) << s.path;
    if (s.frames > 0) EXPECT_EQ(it->second.frames, s.frames) << s.path;
  }
  // Fonts: 96 glyph frames, rows of 3-byte pixels without fill bytes.
  for (const char* font : {"Graphic_resource/Font1.BMP", "Graphic_resource/Font2.BMP", "Graphic_resource/Menu/BankFont.BMP",
                           "Graphic_resource/Main/pointsboxfont.BMP", "Graphic_resource/Main/winplanfont.BMP",
                           "Graphic_resource/Question/courierfontblueans.PCX"}) {
    const Entry& e = entries.at(font);
    EXPECT_EQ(e.frames, 96) << font;
    EXPECT_EQ(e.width % 4, 0) << font;
  }
  // The tracks outlast the loops the menu and rules screens play.
  EXPECT_GE(entries.at("sounds/Background.mp3").ms, 86 + 80001);
  EXPECT_GE(entries.at("sounds/Rules.mp3").ms, 69 + 30000);
  EXPECT_GT(entries.at("Graphic_resource/avis/gameover.avi").frames, 10);
  EXPECT_GT(entries.at("sounds/Pour.wav").ms, 0);
}

// A pack with faults: a missing file, a refused header and a strip drawn for
// another frame count each fail with their reason, a good file passes, all
// found under another case, and the exit status says the pack is not whole.
TEST(AssetPack, CheckReportsMissingRefusedAndWrongFrameCount) {
  TempDir d;
  // The folders in another case, as a pack copied from a case-blind disk.
  const fs::path g = d.path / "graphic_resource" / "main";
  WriteBytes(g / "Main.BMP", Bmp24(8, 8, 'X'));     // not "BM"
  WriteBytes(g / "Timer.BMP", Bmp24(300, 15));       // 2 frames of 7.5 rows
  WriteBytes(g / "PintOn.tga", Tga32(4, 121 * 21));  // 21 frames, not 22
  WriteBytes(g / "MAIN2.BMP", Bmp24(8, 8));          // good
  const fs::path json = d.path / "check.json";
  const int status = RunCommand(Tool + " check --json " + d.path.string() + " >" + json.string());
  const auto entries = ParseCheck(ReadText(json));
  EXPECT_EQ(status, 1);
  ASSERT_EQ(entries.size(), 170u);

  const Entry& refused = entries.at("graphic_resource/main/Main.BMP");
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error, "");
  EXPECT_NE(refused.error, "missing");

  const Entry& timer = entries.at("graphic_resource/main/Timer.BMP");
  EXPECT_FALSE(timer.ok);
  EXPECT_NE(timer.error.find("2 frames"), std::string::npos) << timer.error;
  EXPECT_EQ(timer.height, 15);

  const Entry& pint = entries.at("graphic_resource/main/PintOn.tga");
  EXPECT_FALSE(pint.ok);
  EXPECT_NE(pint.error.find("22 frames"), std::string::npos) << pint.error;

  // Each is listed under its name on disk, as the game's lookup finds it.
  auto found = entries.find("graphic_resource/main/MAIN2.BMP");
  ASSERT_NE(found, entries.end());
  EXPECT_TRUE(found->second.ok) << found->second.error;
  EXPECT_EQ(found->second.width, 8);

  for (const char* missing : {"sounds/Pour.wav", "sounds/Rules.mp3", "graphic_resource/avis/gameover.avi",
                              "graphic_resource/Font1.BMP", "Questions/4/sport.cvq"}) {
    ASSERT_TRUE(entries.count(missing)) << missing;
    EXPECT_FALSE(entries.at(missing).ok) << missing;
    EXPECT_EQ(entries.at(missing).error, "missing") << missing;
  }
}
