// fuzz-seeds OUTDIR: writes the first inputs of every fuzz target into
// OUTDIR/<target>/, made with the test suite's own fixture makers, each in the
// target's input layout (a selector byte where the target takes one).
#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CvqFormat.h"
#include "cvq/TestFiles.h"
#include "display/Fixtures.h"
#include "media/MediaFixtures.h"
#include "meters/Meters.h"
#include "sprites/SpriteFixtures.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Root of everything written here. main sets it before any maker runs, because Seed and the
// temporary files of Pictures and Media build their paths on it.
fs::path out;

// Writes prefix and then bytes as one input, the prefix being the target's selector. The counter
// is shared by all targets, so numbers do not restart per folder: the twelve bitmap-resource and
// four bitmap-header seeds come first, and the first tga seed is seed-17. A seed added or skipped
// early on therefore renames every later one.
void Seed(const std::string& target, const Bytes& bytes, const Bytes& prefix = {}) {
  static int n = 0;
  fs::create_directories(out / target);
  std::ofstream f(out / target / ("seed-" + std::to_string(++n)), std::ios::binary);
  f.write(reinterpret_cast<const char*>(prefix.data()), std::streamsize(prefix.size()));
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Gives an empty vector when the file cannot be opened, since the iterator of a failed stream
// already equals the end iterator.
Bytes FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A literal passed here becomes a std::string first and so stops at its first zero byte; a seed
// with zeros inside has to be built as Bytes.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The remainder keeps each value within a byte: x = 7 gives 280 % 256 = 24. The third value
// alternates like a chessboard, so neighbouring pixels always differ.
display_fixtures::Rgb Stripes(int x, int y) { return {x * 40 % 256, y * 70 % 256, (x + y) % 2 ? 255 : 0}; }

void Pictures() {
  using namespace display_fixtures;
  const Bytes bmp = MakeBmp(8, 4, Stripes);
  const Bytes bmpOdd = MakeBmp(5, 3, Stripes, BmpOptions{60, true});
  const Bytes pcx = MakePcx(6, 4, Stripes);
  Bytes runs = MakePcxRaw(4, 1, {0xC4, 0x7F, 0xC3, 0x10, 0x20, 0xC0, 0xC4, 0xFF});
  // Bit 0 of the selector is 0 for the BMP seeds and 1 for the PCX ones, with the depth index
  // above it: depth 2 gives 4 for a BMP and 5 for a PCX.
  for (uint8_t depth = 0; depth < 3; ++depth) {
    Seed("bitmap-resource", bmp, {uint8_t(depth << 1)});
    Seed("bitmap-resource", bmpOdd, {uint8_t(depth << 1)});
    Seed("bitmap-resource", pcx, {uint8_t(depth << 1 | 1)});
    Seed("bitmap-resource", runs, {uint8_t(depth << 1 | 1)});
  }
  // The first prefix byte is the id less one, the second the number of frames.
  Seed("bitmap-header", bmp, {0, 1, 0});          // id 1, one frame
  Seed("bitmap-header", pcx, {1, 1, 0});          // id 2
  // 192 rows divide evenly into 96 frames of 2 rows.
  Seed("bitmap-header", MakeBmp(4, 192, Stripes), {5, 96, 0});  // id 6, a font of 96 frames
  Seed("bitmap-header", runs, {8, 2, 0});         // id 9, a PCX font

  using sprites_test::MakeTga;
  using sprites_test::Concat;
  // Type 2 is uncompressed, the one kind for which the tga target also compares the first pixel
  // with the bottom row.
  const Bytes raw = MakeTga(2, 2, 2, 32, sprites_test::Bytes({0xFF0000FF, 0x8000FF00, 0x00FF0000, 0xFFFFFFFF}));
  // Type 10 is run-length coded. The packets are a run of 4 (0x83), 2 literal pixels (0x01) and a
  // run of 2 (0x81): 4 + 2 + 2 = 8 pixels, exactly the 4 x 2 picture. A change to one packet must
  // keep that sum.
  const Bytes rle = MakeTga(10, 4, 2, 32,
                            Concat({{0x83}, sprites_test::Bytes({0xFF112233}), {0x01},
                                    sprites_test::Bytes({0x80FF00FF, 0x00000000}), {0x81},
                                    sprites_test::Bytes({0x7F7F7F7F})}));
  Seed("tga", raw);
  Seed("tga", rle);
  // Bit 0 set picks the .tga name, and the bits above it add frames: 0x01 asks for one frame, 0x03
  // for two, and 0x04 below for three under the BMP name, one for each row of bmpOdd.
  Seed("picture", raw, {0x01});
  Seed("picture", rle, {0x03});
  Seed("picture", bmp, {0x00});
  Seed("picture", bmpOdd, {0x04});
  const uint8_t rgba[4 * 3 * 4] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 255, 0, 255, 255,
                                   10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160,
                                   1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const fs::path png = out / "tmp.png";
  // The last argument is the row stride, 4 pixels of 4 bytes. The writer returns 0 on failure, and
  // then only this seed is left out.
  if (stbi_write_png(png.c_str(), 4, 3, 4, rgba, 16)) {
    // Bit 0 is clear, so these PNG bytes are stored under the BMP name and reach the codec, which
    // goes by content; the TGA reader would get them otherwise.
    Seed("picture", FileBytes(png), {0x02});
    fs::remove(png);
  }
}

void Media() {
  using namespace fixtures;
  Seed("wav", PcmWav(22050, 1, 40));
  Seed("wav", PcmWav(44100, 2, 16, -3000));
  Bytes chunks;
  const Bytes extra = {1, 2};
  // LIST stands before the format, so a reader has to walk past a chunk it does not need.
  PutChunk(chunks, "LIST", Text("INFOname"));
  // Format 3 is floating point: two channels of 32 bits make 8 bytes a frame, so the 64 data bytes
  // below are 8 frames. Four bytes of 0x3F read as a float of about 0.75, within the normal range.
  PutChunk(chunks, "fmt ", FmtContents(3, 2, 8000, 32, &extra));
  PutChunk(chunks, "data", Bytes(64, 0x3F));
  Seed("wav", Riff(chunks));

  const fs::path mp3 = out / "tmp.mp3";
  // Both tracks use the same temporary path, so each is read back before the next is made.
  // Removing it afterwards is harmless even if neither was written.
  if (MakeMp3(mp3.string(), 44100, 2, 11025, 64000)) Seed("mp3", FileBytes(mp3));
  if (MakeMp3(mp3.string(), 22050, 1, 8000, 32000)) Seed("mp3", FileBytes(mp3));
  fs::remove(mp3);

  const fs::path avi = out / "tmp.avi";
  AviSpec small;
  small.frames = 3;
  small.width = 16;
  small.height = 8;
  if (MakeAvi(avi.string(), small)) Seed("clip", FileBytes(avi));
  // The second clip keeps the frame count and size set above and changes only these two fields.
  small.raw = true;
  small.audioStreams = 1;
  if (MakeAvi(avi.string(), small)) Seed("clip", FileBytes(avi));
  fs::remove(avi);
}

void Questions() {
  for (int answers : {3, 4}) {
    const Bytes file = cvq::SerializeQuestionFile(cvqtest::NumberedFile(3, answers));
    // The selector must agree with the answer count, as only difficulty 4 has four answers. 0x38
    // is 56: 56 % 5 = 1 and 56 >> 3 = 7, so difficulty 1, category 7. 0x04 gives difficulty 4,
    // category 0.
    Seed("cvq-file", file, {uint8_t(answers == 3 ? 0x38 : 0x04)});
  }
  // Covers a comment, a blank line, both line endings and a pound sign that takes two bytes in
  // UTF-8. A hex escape runs on over following hex digits, so the character after \xA3 must not be
  // one.
  Seed("cvq-source", Text("# a comment\n"
                          "2\tsport\tWho?\tMe\tYou\tThem\n"
                          "4\tshowbiz\tHow much, in \xC2\xA3?\t5\t6\t7\t8\r\n"
                          "\n"
                          "0\tfoodAndDrink\tWhat?\tThis\tThat\tOther\n"));
}

void Credit() {
  // One request and the reply of one line, in pieces; 255 a receive error, 254 a close.
  auto record = [](uint8_t request, std::initializer_list<std::string> pieces) {
    // The count includes the error and close marks, although each of those adds a single byte and
    // no text.
    Bytes b = {request, uint8_t(pieces.size())};
    for (const std::string& p : pieces) {
      if (p == "<error>" || p == "<closed>") {
        b.push_back(p == "<error>" ? 255 : 254);
        continue;
      }
      // A piece is its length and then its bytes, so {"C", "TEL,5\r\n"} becomes 2, 1, C, 7, TEL,5
      // and the line end. Pieces must stay below 254 bytes, or the length would read as a mark.
      b.push_back(uint8_t(p.size()));
      b.insert(b.end(), p.begin(), p.end());
    }
    return b;
  };
  auto join = [](std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  Seed("credit-reply", join({record(0, {"CTEL,250\r\n"}), record(1, {"BTEL,300\r\n"}), record(2, {"CTEL,200\r\n"}),
                             record(3, {"BTEL,400\r\n"}), record(4, {"CTEL,230\r\n"})}));
  Seed("credit-reply", join({record(5, {"CTEL,150\r\n"}), record(0, {"BTEL,520\r\n"}), record(6, {"BTEL,1520\r\n"}),
                             record(0, {"CTEL,34\r\n"})}));
  Seed("credit-reply", join({record(0, {"FAIL\r\n"}), record(5, {"FAIL\r\n"}), record(1, {"CTEL,5"}),
                             record(0, {"C", "TEL,5\r\n"}), record(0, {"<error>", "CTEL,9\r\n"}),
                             record(1, {"<closed>"})}));
  // Replies in pieces whose rest is still in flight at the next request.
  Seed("credit-reply", join({record(3, {"BTEL,12", "00\r\n"}), record(4, {"CTEL,34\r\n"}),
                             record(5, {"FA", "IL\r\n"}), record(2, {"C", "T", "EL,0\r\n"}),
                             record(6, {"BTEL,1", "200\r\n", "\r\n"}), record(0, {"CTEL,3", "<closed>"})}));
}

void MeterFiles() {
  MeterRecords r{};
  r.balance[0] = -15.0f;
  r.balance[1] = 2.5f;
  // Different values in each meter make a swapped or shifted record show up.
  for (int i = 0; i < MeterCount; ++i) r.meters[i] = i * 3;
  const Bytes whole = EncodeMeterFile(r, "01/29/07");
  Seed("meter-file", whole);
  // The cuts that follow are files broken off early. The longest takes 170 bytes, so the encoded
  // file must be at least that long for the iterators to be valid.
  Seed("meter-file", Bytes(whole.begin(), whole.begin() + 12));
  Seed("meter-file", Bytes(whole.begin(), whole.begin() + 10));
  Seed("meter-file", Bytes(whole.begin(), whole.begin() + 170));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz-seeds OUTDIR\n");
    return 2;
  }
  out = argv[1];
  fs::create_directories(out);
  Pictures();
  Media();
  Questions();
  Credit();
  MeterFiles();
  return 0;
}
