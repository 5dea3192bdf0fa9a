// The two end-of-game clips: 800 x 600 animations drawn with cairo and
// encoded to AVI with MS Video 1 (RGB555) through FFmpeg's libraries. The
// game shows one frame every 30 ms, whatever rate the file declares, and the
// win frame and prize are drawn over the congratulations clip's last frame.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "MakeDraw.h"
#include "MakeParts.h"
#include "MakeScene.h"

namespace pack {

namespace {

// Renders 80 frames for each clip on one reused canvas and encodes them as they are drawn. Each
// public function paints the pub once on a backdrop canvas and hands Encode a callback; Encode
// clears the canvas, calls back with the frame number, converts the pixels to 15-bit colour and
// moves the resulting packets into the file. The drawing functions keep no state between frames:
// every position and fade comes from t, the frame number scaled to 0..1. The callbacks borrow the
// backdrop by reference, which holds because Encode finishes before it returns.
constexpr int W = 800, H = 600, Frames = 80;

using DrawFrame = std::function<void(Canvas&, int)>;

// The result is false in every case, so a caller can report and fail in one expression, as in
// "return Fail(...)" or "ok || Fail(...)".
bool Fail(const char* what, const std::string& path) {
  std::fprintf(stderr, "tapwise-assets: %s: %s\n", path.c_str(), what);
  return false;
}

bool Encode(const std::string& path, const DrawFrame& draw) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MSVIDEO1);
  if (!codec) return Fail("FFmpeg has no MS Video 1 encoder", path);
  AVFormatContext* fmt = nullptr;
  if (avformat_alloc_output_context2(&fmt, nullptr, "avi", path.c_str()) < 0 || !fmt)
    return Fail("cannot make an AVI file", path);
  fmt->flags |= AVFMT_FLAG_BITEXACT;  // no library versions in the file: the same bytes on every run
  AVStream* st = avformat_new_stream(fmt, nullptr);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->width = W;
  ctx->height = H;
  ctx->pix_fmt = AV_PIX_FMT_RGB555LE;
  ctx->time_base = AVRational{3, 100};  // 30 ms a frame, the game's pace
  ctx->framerate = AVRational{100, 3};
  ctx->gop_size = 25;
  ctx->flags |= AV_CODEC_FLAG_BITEXACT;
  // Must be set before avcodec_open2: a container that keeps codec headers in its own header needs
  // the encoder to put them in extradata.
  if (fmt->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Each step runs only if the ones before it worked. The codec must be open before its parameters
  // are copied to the stream, and the file open before the header is written.
  bool ok = avcodec_open2(ctx, codec, nullptr) >= 0;
  ok = ok && avcodec_parameters_from_context(st->codecpar, ctx) >= 0;
  // Only a request: avformat_write_header may choose another time base, which is why drain
  // rescales each packet.
  st->time_base = ctx->time_base;
  ok = ok && avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
  ok = ok && avformat_write_header(fmt, nullptr) >= 0;
  if (!ok) {
    avcodec_free_context(&ctx);
    // pb is set only once avio_open has succeeded, so an earlier failure has no file to close.
    if (fmt->pb) avio_closep(&fmt->pb);
    avformat_free_context(fmt);
    return Fail("cannot start the clip", path);
  }

  AVFrame* frame = av_frame_alloc();
  frame->format = ctx->pix_fmt;
  frame->width = W;
  frame->height = H;
  // Allocates the pixel buffer from the format, width and height above, so those must be set
  // first.
  av_frame_get_buffer(frame, 0);
  AVPacket* packet = av_packet_alloc();
  auto drain = [&]() {
    // One frame may yield no packet or several. The loop ends when the encoder wants more input or
    // has been fully flushed.
    while (avcodec_receive_packet(ctx, packet) == 0) {
      av_packet_rescale_ts(packet, ctx->time_base, st->time_base);
      packet->stream_index = st->index;
      if (av_interleaved_write_frame(fmt, packet) < 0) ok = false;
    }
  };
  Canvas canvas(W, H);
  for (int f = 0; f < Frames && ok; ++f) {
    cairo_save(canvas.cr());
    // Wipes the canvas to transparent; the save and restore around it bring back the normal
    // operator for the drawing that follows.
    cairo_set_operator(canvas.cr(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(canvas.cr());
    cairo_restore(canvas.cr());
    draw(canvas, f);
    // The encoder may still hold a reference to the last frame's buffer; this gives the frame a
    // fresh one in that case instead of overwriting it.
    av_frame_make_writable(frame);
    for (int y = 0; y < H; ++y) {
      const uint32_t* src = canvas.Row(y);
      uint16_t* dst = reinterpret_cast<uint16_t*>(frame->data[0] + std::size_t(y) * frame->linesize[0]);
      for (int x = 0; x < W; ++x) {
        const uint32_t p = src[x];
        // Keeps the top five bits of each colour and drops alpha. 0xFFFF8000 gives red 31, green
        // 16, blue 0, packed as 0x7E00.
        dst[x] = uint16_t(((p >> 19) & 31) << 10 | ((p >> 11) & 31) << 5 | ((p >> 3) & 31));
      }
    }
    frame->pts = f;
    if (avcodec_send_frame(ctx, frame) < 0) ok = false;
    drain();
  }
  // A null frame tells the encoder that input has ended, so the drain after it collects any
  // packets held back. Both must come before the trailer.
  avcodec_send_frame(ctx, nullptr);
  drain();
  if (av_write_trailer(fmt) < 0) ok = false;
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  avio_closep(&fmt->pb);
  avformat_free_context(fmt);
  return ok || Fail("cannot write the clip", path);
}

// The pub behind both clips.
void Backdrop(Canvas& c) {
  Wallpaper(c, 0, 390, Hex(0x5E1A1A), 71);
  Panelling(c, 390, 480, 72);
  BarCounter(c, 480, 540, 73);
  Sconce(c.cr(), 160, 60);
  Sconce(c.cr(), 640, 60);
}

void Congratulations(Canvas& c, int f, Canvas& backdrop) {
  cairo_t* cr = c.cr();
  cairo_set_source_surface(cr, backdrop.surface(), 0, 0);
  cairo_paint(cr);
  // Dividing by 79 makes the last frame land exactly on t = 1, the finished picture.
  const double t = f / double(Frames - 1);
  // Golden rays turning behind everything.
  cairo_save(cr);
  cairo_translate(cr, 400, 250);
  cairo_rotate(cr, t * 0.8);
  // Eighteen wedges, 20 degrees apart and about 5 wide, go into one path and one fill. Radius 700
  // reaches past the farthest corner, about 531 away.
  for (int i = 0; i < 18; ++i) {
    const double a = i * 2 * M_PI / 18;
    cairo_move_to(cr, 0, 0);
    cairo_arc(cr, 0, 0, 700, a, a + 0.09);
    cairo_close_path(cr);
  }
  cairo_set_source_rgba(cr, 1, 0.8, 0.3, 0.18 * std::min(1.0, t * 3));
  cairo_fill(cr);
  cairo_restore(cr);
  Glow(cr, 400, 250, 300, Hex(0xFFD070), 0.3 * std::min(1.0, t * 2));
  // Two pints meeting in a toast.
  const double meet = std::min(1.0, t / 0.5);
  // Fast at first, then settling: meet 0.5 gives 0.75. The left pint ends at x = 320 and is 90
  // wide, so it meets the right one at 410.
  const double ease = 1 - (1 - meet) * (1 - meet);
  const double lift = std::sin(M_PI * std::min(1.0, t / 0.5)) * 30;
  for (int side = 0; side < 2; ++side) {
    const double x = side == 0 ? 150 + 170 * ease : 580 - 170 * ease;
    cairo_save(cr);
    // Puts the origin at the middle of the foot, so each glass tilts about its base towards the
    // other.
    cairo_translate(cr, x + 45, 470 - lift);
    cairo_rotate(cr, (side == 0 ? 1 : -1) * 0.2 * ease);
    Pint(cr, -45, -150, 90, 150, 1, "");
    cairo_restore(cr);
  }
  if (t > 0.5) {
    // The clink: a burst of light where the glasses touch.
    const double k = (t - 0.5) / 0.5;
    Glow(cr, 400, 350, 60 + 80 * k, Hex(0xFFFFFF), 0.6 * (1 - k));
  }
  // Confetti falling.
  for (int i = 0; i < 140; ++i) {
    const double x0 = 800 * Noise(i, 1, 81), speed = 200 + 300 * Noise(i, 2, 81);
    // Wraps over 680 pixels, from -40 to 640, so a piece jumps back to the top only while it is
    // outside the 600-pixel picture.
    const double y = -40 + std::fmod(Noise(i, 3, 81) * 640 + speed * t * 2.4, 680);
    const double x = x0 + 20 * std::sin(t * 12 + i);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, t * 9 + i);
    cairo_rectangle(cr, -4, -2, 8, 4);
    const Rgb colours[4] = {Hex(0xFFD24A), Hex(0xE0403A), Hex(0x4AC06A), Hex(0xF2EEE2)};
    Fill(cr, colours[i % 4]);
    cairo_restore(cr);
  }
  // The words, growing in.
  const double s = std::min(1.0, t / 0.35);
  // Frame 0 has s = 0 and shows no words; they reach full size at t = 0.35.
  if (s > 0) {
    cairo_save(cr);
    cairo_translate(cr, 400, 120);
    cairo_scale(cr, 0.3 + 0.7 * s, 0.3 + 0.7 * s);
    UseFace(cr, Face::SerifBold, 62);
    Text(cr, "CONGRATULATIONS!", 3, 24, Align::Centre, Hex(0x000000), 0.6);
    Text(cr, "CONGRATULATIONS!", 0, 21, Align::Centre, colour::BrassLight);
    cairo_restore(cr);
  }
}

void GameOver(Canvas& c, int f, Canvas& backdrop) {
  cairo_t* cr = c.cr();
  cairo_set_source_surface(cr, backdrop.surface(), 0, 0);
  cairo_paint(cr);
  const double t = f / double(Frames - 1);
  // A glass knocked over on the bar, its beer spreading.
  const double tip = std::min(1.0, t / 0.3);
  cairo_save(cr);
  cairo_translate(cr, 420, 505);
  // Squaring tip makes the fall speed up. The glass box ends at the origin, so it turns about its
  // lower right corner through 90 degrees.
  cairo_rotate(cr, tip * tip * M_PI / 2);
  Pint(cr, -80, -130, 80, 130, 1 - 0.6 * tip, "");
  cairo_restore(cr);
  if (t > 0.25) {
    const double k = std::min(1.0, (t - 0.25) / 0.5);
    cairo_save(cr);
    cairo_translate(cr, 520, 515);
    cairo_scale(cr, 40 + 160 * k, 8 + 10 * k);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Restored before the fill: the path keeps its stretched shape, while the scale no longer
    // affects later drawing.
    cairo_restore(cr);
    Fill(cr, Hex(0xD88A22), 0.8);
  }
  // The lights go down: closing time.
  cairo_rectangle(cr, 0, 0, W, H);
  // Painted before the words, so the dimming covers the scene and leaves the text bright.
  Fill(cr, Hex(0x000000), 0.7 * std::min(1.0, t / 0.8));
  // Invisible until t = 0.3, half there at 0.5, solid from 0.7 on.
  const double a = std::clamp((t - 0.3) / 0.4, 0.0, 1.0);
  UseFace(cr, Face::SerifBold, 86);
  Text(cr, "GAME OVER", 403, 253, Align::Centre, Hex(0x000000), 0.7 * a);
  Text(cr, "GAME OVER", 400, 250, Align::Centre, Hex(0xE04A3A), a);
  UseFace(cr, Face::Serif, 26);
  Text(cr, "time, ladies and gentlemen, please", 400, 300, Align::Centre, colour::Cream, a);
}

}  // namespace

bool MakeCongratulationsClip(const std::string& dir) {
  Canvas backdrop(W, H);
  Backdrop(backdrop);
  return Encode(dir + "/Graphic_resource/avis/congratulations.avi",
                [&](Canvas& c, int f) { Congratulations(c, f, backdrop); });
}

bool MakeGameOverClip(const std::string& dir) {
  Canvas backdrop(W, H);
  Backdrop(backdrop);
  return Encode(dir + "/Graphic_resource/avis/gameover.avi", [&](Canvas& c, int f) { GameOver(c, f, backdrop); });
}

}  // namespace pack
