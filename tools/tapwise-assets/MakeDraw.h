// Drawing for `make`: cairo canvases, DejaVu faces through FreeType, the
// pack's look (wood, brass, glass, chalk), and the picture writers.
//
// Everything here is deterministic: cairo image surfaces, FreeType faces read
// from fixed files with hinting off, and our own hash noise in place of any
// random source, so two runs give the same bytes.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pack {

struct Rgb {
  double r, g, b;
};
inline Rgb Hex(uint32_t v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }

// A premultiplied ARGB32 cairo image, transparent when made.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Pixel (x, y) as 0xAARRGGBB, premultiplied; flushes cairo first.
  uint32_t* Row(int y);
  void SavePng(const std::string& path);  // for looking at a picture while working

 private:
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

enum class Face : uint8_t { Sans, SansBold, SansCondBold, Serif, SerifBold, SerifCondBold, Mono, MonoBold, Count };

// Sets the face and pixel size on `cr`, with hinting off.
void UseFace(cairo_t* cr, Face face, double pixels);
// Ink extents of UTF-8 text in the current face.
cairo_text_extents_t Measure(cairo_t* cr, const std::string& utf8);

enum class Align : uint8_t { Left, Centre, Right };
// Text with its baseline at y; x is the left, centre or right of the advance.
void Text(cairo_t* cr, const std::string& utf8, double x, double y, Align align, Rgb colour, double alpha = 1);
// Text centred (by its ink) in a box, with a soft dark shadow when `shadow`.
void TextInBox(cairo_t* cr, const std::string& utf8, double x, double y, double w, double h, Rgb colour,
               bool shadow = true);

// Shapes.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void Fill(cairo_t* cr, Rgb c, double alpha = 1);
void VerticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha = 1);

// Hash noise in [0, 1), the same for the same arguments on every run.
double Noise(int x, int y, uint32_t seed);
double SmoothNoise(double x, double y, uint32_t seed);  // value noise, bilinear

// Paints wood across (x, y, w, h): grain along x, planks `plank` pixels high
// (0 for one board), `base` the wood's mid colour.
void Wood(Canvas& canvas, int x, int y, int w, int h, Rgb base, int plank, uint32_t seed);
// A polished brass frame of thickness t around (x, y, w, h), inside it.
void BrassFrame(cairo_t* cr, double x, double y, double w, double h, double t, double radius);
// A flat brass plate filling (x, y, w, h).
void BrassPlate(cairo_t* cr, double x, double y, double w, double h, double radius);
// A chalkboard filling (x, y, w, h) with faint smudges.
void Chalkboard(Canvas& canvas, int x, int y, int w, int h, uint32_t seed);
// A warm glow of light centred at (x, y).
void Glow(cairo_t* cr, double x, double y, double radius, Rgb colour, double alpha);
// A screw head or rivet.
void Rivet(cairo_t* cr, double x, double y, double r);

// A nonic pint glass standing in the box (x, y, w, h): `beer` from 0 (empty)
// to 1 (full, with a head); `label` drawn on a round badge when not empty.
void Pint(cairo_t* cr, double x, double y, double w, double h, double beer, const std::string& label,
          bool bonus = false);
// The beer mat seen at a slant, filling (x, y, w, h).
void BeerMat(cairo_t* cr, double x, double y, double w, double h);

// Writers. Keyed pictures turn every pixel less than half covered into
// magenta (255, 0, 255); the rest lose their alpha. Unkeyed pictures are
// taken as opaque. BMP rows are padded to 4 bytes as the format wants (the
// bitmap resources have widths that need no padding).
bool WriteBmp(const std::string& path, Canvas& canvas, bool keyed);
bool WritePcx(const std::string& path, Canvas& canvas, bool keyed);
// 32-bit TGA with straight alpha, run-length encoded when that is smaller.
bool WriteTga(const std::string& path, Canvas& canvas);
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// The pack's palette.
namespace colour {
inline const Rgb Chalk = Hex(0xF2EEE2);
inline const Rgb ChalkBoard = Hex(0x1E2A25);   // panel colour behind font 6
inline const Rgb Brass = Hex(0xC9A04A);
inline const Rgb BrassDark = Hex(0x6E5220);
inline const Rgb BrassLight = Hex(0xF6DE92);
inline const Rgb Amber = Hex(0xFFB52E);
inline const Rgb Window = Hex(0x160D07);       // amount windows behind font 12
inline const Rgb Cream = Hex(0xF3E6C4);
inline const Rgb Oxblood = Hex(0x5A1414);
inline const Rgb BottleGreen = Hex(0x15402A);
inline const Rgb Night = Hex(0x0C0A12);
}  // namespace colour

}  // namespace pack
