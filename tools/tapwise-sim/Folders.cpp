// The files a simulated cabinet runs on, made once per run in a temporary
// folder (in /dev/shm when there is one: the game puts its meter file on disk
// after every game, and a memory file system makes that free).
//
// - Bitmap resources: every BMP and PCX the game loads, at their real sizes,
//   plain colours and magenta; without them the display is released at the
//   first draw. Fonts have 96 glyphs of 8 pixels' ink, so text is laid out.
// - Sounds: every effect, 250 ms of quiet tone. Only their length matters to
//   the game (a pass waits for its button click to end).
// - No sprite pictures, music or clips: the game draws, plays and shows
//   nothing in their place and goes on, and drawing is switched off anyway.
// - The question bank, built from the sources with the cvq tool's own reader
//   and writer, or a bank already built.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CvqFormat.h"
#include "Sim.h"
#include "Source.h"
#include "media/Sound.h"

namespace fs = std::filesystem;

namespace sim {
namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// 24-bit BMP, rows bottom first; pixel(x, y) gives 0xRRGGBB with y from the top.
Bytes Bmp24(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& pixel) {
  const uint32_t rowBytes = (uint32_t(w) * 3 + 3) & ~3u;
  const uint32_t dataBytes = rowBytes * uint32_t(h);
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  Put(b, 54 + dataBytes, 4);
  Put(b, 0, 4);
  Put(b, 54, 4);
  Put(b, 40, 4);
  Put(b, uint32_t(w), 4);
  Put(b, uint32_t(h), 4);
  Put(b, 1, 2);
  Put(b, 24, 2);
  Put(b, 0, 4);
  Put(b, dataBytes, 4);
  Put(b, 2835, 4);
  Put(b, 2835, 4);
  Put(b, 0, 4);
  Put(b, 0, 4);
  for (int32_t y = h - 1; y >= 0; --y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = pixel(x, y);
      b.push_back(uint8_t(c));
      b.push_back(uint8_t(c >> 8));
      b.push_back(uint8_t(c >> 16));
    }
    for (uint32_t pad = uint32_t(w) * 3; pad < rowBytes; ++pad) b.push_back(0);
  }
  return b;
}

// One colour: the rows are all alike.
Bytes Plain(int32_t w, int32_t h, uint32_t colour) {
  Bytes b = Bmp24(w, 1, [colour](int32_t, int32_t) { return colour; });
  const std::size_t rowBytes = b.size() - 54;
  const uint32_t dataBytes = uint32_t(rowBytes) * uint32_t(h);
  b.reserve(54 + dataBytes);
  for (int32_t y = 1; y < h; ++y) b.insert(b.end(), b.begin() + 54, b.begin() + 54 + long(rowBytes));
  auto put32 = [&](std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
  put32(2, 54 + dataBytes);
  put32(22, uint32_t(h));
  put32(34, dataBytes);
  return b;
}

// 24-bit run-length PCX of one colour (values below 0xC0 need no run byte).
Bytes Pcx(int32_t w, int32_t h) {
  Bytes f(128, 0);
  f[0] = 10, f[1] = 5, f[2] = 1, f[3] = 8;
  f[8] = uint8_t(w - 1), f[10] = uint8_t(h - 1);
  f[65] = 3;
  f[66] = uint8_t(w);
  for (int32_t row = 0; row < h * 3; ++row)
    for (int32_t x = 0; x < w; ++x) f.push_back(0x40);
  return f;
}

// 16-bit mono PCM at 8000 Hz.
Bytes Wav(uint32_t ms) {
  const uint32_t frames = 8 * ms, dataBytes = frames * 2;
  Bytes b;
  auto id = [&](const char* s) { b.insert(b.end(), s, s + 4); };
  id("RIFF"), Put(b, 36 + dataBytes, 4), id("WAVE");
  id("fmt "), Put(b, 16, 4), Put(b, 1, 2), Put(b, 1, 2), Put(b, 8000, 4), Put(b, 16000, 4), Put(b, 2, 2),
      Put(b, 16, 2);
  id("data"), Put(b, dataBytes, 4);
  for (uint32_t i = 0; i < frames; ++i) Put(b, (i / 10) % 2 ? 400 : uint32_t(-400), 2);
  return b;
}

// The game's name of a file to a path under `dir`: backslashes and doubled
// slashes become one slash.
std::string Under(const std::string& dir, std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  for (std::size_t at; (at = name.find("//")) != std::string::npos;) name.erase(at, 1);
  return dir + "/" + name;
}

bool WriteBytes(const std::string& path, const Bytes& bytes, std::string& error) {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  if (!out) {
    error = path + ": cannot write: " + std::strerror(errno);
    return false;
  }
  return true;
}

bool WriteResources(const std::string& dir, std::string& error) {
  constexpr uint32_t Magenta = 0xFF00FF;
  struct File {
    const char* name;
    Bytes bytes;
  };
  // 96 glyphs of 12 x 20, an ink block on magenta; glyph 0 (the blank) has no ink.
  const Bytes font = Bmp24(12, 20 * 96, [](int32_t x, int32_t y) -> uint32_t {
    const bool ink = x >= 1 && x < 9 && y % 20 >= 4 && y % 20 < 16 && y / 20 != 0;
    return ink ? 0xFAFAFA : Magenta;
  });
  const std::vector<File> files = {
      {"Graphic_resource\\Loading\\LoadingScreen.BMP", Plain(800, 600, 0x5A5A5A)},
      {"Graphic_resource\\transparency.PCX", Pcx(4, 4)},
      {"Graphic_resource\\Menu\\InfoScreen.BMP", Plain(800, 600, 0x6E286E)},
      {"Graphic_resource\\Menu\\CreditBlank.BMP", Plain(233, 100, 0xC8C83C)},
      {"Graphic_resource\\Menu\\BankBlank.BMP", Plain(233, 100, 0x3CC8C8)},
      {"Graphic_resource\\Font1.BMP", font},
      {"Graphic_resource\\Font2.BMP", font},
      {"Graphic_resource\\Menu\\BankFont.BMP", font},
      {"Graphic_resource\\Main\\pointsboxfont.BMP", font},
      {"Graphic_resource\\Main\\winplanfont.BMP", font},
      {"Graphic_resource\\Main\\Main.BMP", Plain(800, 600, 0x1E3C78)},
      {"Graphic_resource\\Main\\Main2.BMP", Plain(800, 600, 0x783C1E)},
      {"Graphic_resource\\Menu\\OptionBackgroundBLank.BMP", Plain(800, 600, 0x286E28)},
      // The countdown bar: frame 0 empty, frame 1 full, 300 x 10 each.
      {"Graphic_resource\\Main\\Timer.BMP",
       Bmp24(300, 20, [](int32_t, int32_t y) -> uint32_t { return y < 10 ? 0x280000 : 0xFA1E1E; })},
  };
  for (const File& f : files)
    if (!WriteBytes(Under(dir, f.name), f.bytes, error)) return false;
  const Bytes wav = Wav(250);
  for (const char* name : SoundFiles)
    if (!WriteBytes(Under(dir, name), wav, error)) return false;
  return true;
}

bool ReadText(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return !in.bad();
}

// Builds the bank from every *.txt of `sources` into dir/Questions/.
bool BuildBank(const fs::path& sources, const std::string& dir, std::string& error) {
  std::vector<fs::path> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(sources, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".txt") names.push_back(entry.path());
  if (ec || names.empty()) {
    error = sources.string() + ": no question bank there (neither Questions/ nor *.txt sources)";
    return false;
  }
  std::sort(names.begin(), names.end());
  cvq::Bank bank;
  std::vector<std::string> errors;
  for (const fs::path& name : names) {
    std::string text;
    if (!ReadText(name, text)) {
      error = name.string() + ": cannot read";
      return false;
    }
    bank.AddSource(name.string(), text, errors);
  }
  if (!errors.empty()) {
    error = errors.front() + (errors.size() > 1 ? " (and " + std::to_string(errors.size() - 1) + " more)" : "");
    return false;
  }
  for (const auto& [key, entry] : bank.Files())
    if (!WriteBytes(dir + "/" + cvq::QuestionFileName(key.first, key.second),
                    cvq::SerializeQuestionFile(entry.file), error))
      return false;
  return true;
}

std::string TempRoot() {
  struct stat st {};
  if (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  const char* t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

}  // namespace

bool PrepareSharedFolders(const Options& options, SharedFolders& shared, std::string& error) {
  std::string pattern = TempRoot() + "/tapwise-sim-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  if (!::mkdtemp(buf.data())) {
    error = pattern + ": cannot make a temporary folder: " + std::strerror(errno);
    return false;
  }
  shared.root = buf.data();
  shared.resources = shared.root + "/resources";
  if (!WriteResources(shared.resources, error)) return false;

  fs::path questions = options.questionsDir.empty() ? fs::path(TAPWISE_SOURCE_DIR) / "data" / "questions"
                                                    : fs::path(options.questionsDir);
  std::error_code ec;
  if (fs::is_directory(questions / "Questions", ec)) {
    shared.bank = fs::absolute(questions, ec).string();
    return true;
  }
  shared.bank = shared.root + "/bank";
  return BuildBank(questions, shared.bank, error);
}

void RemoveSharedFolders(const SharedFolders& shared) {
  if (shared.root.empty()) return;
  std::error_code ec;
  fs::remove_all(shared.root, ec);
}

}  // namespace sim
