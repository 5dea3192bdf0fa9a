// Small media files made on the spot for the media tests and benchmarks: WAV
// bytes, MP3 files (FFmpeg's libmp3lame encoder and MP3 muxer, with the
// encoder-delay tag gapless decoding reads) and AVI files (MS Video 1 frames
// of solid colours, PCM audio streams). Header-only, so that bench/ can use it.
#pragma once
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fixtures {

inline void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline void PutId(std::vector<uint8_t>& b, const char* id) { b.insert(b.end(), id, id + 4); }

// A chunk: id, size (or `declaredSize` when given), contents, pad byte.
inline void PutChunk(std::vector<uint8_t>& b, const char* id, const std::vector<uint8_t>& contents,
                     int64_t declaredSize = -1) {
  PutId(b, id);
  Put32(b, declaredSize >= 0 ? uint32_t(declaredSize) : uint32_t(contents.size()));
  b.insert(b.end(), contents.begin(), contents.end());
  if (contents.size() & 1) b.push_back(0);
}

inline std::vector<uint8_t> FmtContents(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                        const std::vector<uint8_t>* extra = nullptr) {
  std::vector<uint8_t> f;
  uint16_t align = uint16_t(channels * bits / 8);
  Put16(f, tag);
  Put16(f, channels);
  Put32(f, rate);
  Put32(f, rate * align);
  Put16(f, align);
  Put16(f, bits);
  if (extra) {
    Put16(f, uint16_t(extra->size()));
    f.insert(f.end(), extra->begin(), extra->end());
  }
  return f;
}

// A RIFF WAVE file of the given chunks (already laid out).
inline std::vector<uint8_t> Riff(const std::vector<uint8_t>& chunks) {
  std::vector<uint8_t> b;
  PutId(b, "RIFF");
  Put32(b, uint32_t(4 + chunks.size()));
  PutId(b, "WAVE");
  b.insert(b.end(), chunks.begin(), chunks.end());
  return b;
}

// A 16-bit PCM WAV of `frames` frames of a steady value.
inline std::vector<uint8_t> PcmWav(uint32_t rate, uint16_t channels, uint32_t frames, int16_t value = 1000) {
  std::vector<uint8_t> data;
  for (uint32_t i = 0; i < frames * channels; ++i) Put16(data, uint16_t(value));
  std::vector<uint8_t> chunks;
  PutChunk(chunks, "fmt ", FmtContents(1, channels, rate, 16));
  PutChunk(chunks, "data", data);
  return Riff(chunks);
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// An MP3 of `frames` stereo (or mono) frames of a 440 Hz tone; false on failure.
inline bool MakeMp3(const std::string& path, int rate, int channels, int64_t frames, int64_t bitRate = 128000) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP3);
  if (!codec) return false;
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "mp3", path.c_str()) < 0) return false;
  AVStream* st = avformat_new_stream(out, nullptr);
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->sample_rate = rate;
  c->bit_rate = bitRate;
  c->sample_fmt = AV_SAMPLE_FMT_S16P;
  av_channel_layout_default(&c->ch_layout, channels);
  c->time_base = AVRational{1, rate};
  bool ok = avcodec_open2(c, codec, nullptr) >= 0 && avcodec_parameters_from_context(st->codecpar, c) >= 0;
  st->time_base = c->time_base;
  ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
  AVFrame* frame = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  auto drain = [&] {
    while (avcodec_receive_packet(c, pkt) == 0) {
      av_packet_rescale_ts(pkt, c->time_base, st->time_base);
      pkt->stream_index = 0;
      av_interleaved_write_frame(out, pkt);
    }
  };
  int64_t done = 0;
  while (ok && done < frames) {
    int n = int(std::min<int64_t>(c->frame_size, frames - done));
    frame->nb_samples = n;
    frame->format = c->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
    frame->sample_rate = rate;
    if (av_frame_get_buffer(frame, 0) < 0) { ok = false; break; }
    for (int ch = 0; ch < channels; ++ch) {
      auto* s = reinterpret_cast<int16_t*>(frame->data[ch]);
      for (int i = 0; i < n; ++i) s[i] = int16_t(8000 * std::sin(2 * M_PI * 440 * double(done + i) / rate));
    }
    frame->pts = done;
    ok = avcodec_send_frame(c, frame) >= 0;
    av_frame_unref(frame);
    drain();
    done += n;
  }
  if (ok) {
    avcodec_send_frame(c, nullptr);
    drain();
    av_write_trailer(out);
  }
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&c);
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}

// The solid colour of frame i of a fixture clip, as 8-bit blue, green, red
// (multiples of 8, so that RGB555 keeps them exactly).
inline void FrameColour(int i, uint8_t* b, uint8_t* g, uint8_t* r) {
  *r = uint8_t((i * 40 + 16) & 0xF8);
  *g = uint8_t((i * 24 + 64) & 0xF8);
  *b = uint8_t((255 - i * 16) & 0xF8);
}

struct AviSpec {
  int frames = 10;
  int width = 32, height = 24;
  int videoStreams = 1;
  int audioStreams = 0;
  bool noise = false;  // frames of noise rather than solid colours (for benchmarks)
  bool raw = false;    // uncompressed 24-bit frames rather than MS Video 1
};

// An AVI of MS Video 1 (or uncompressed) streams and PCM audio streams;
// frame i of every video stream is FrameColour(i) below a black band of
// the top four rows (or noise). False on failure.
inline bool MakeAvi(const std::string& path, const AviSpec& avi) {
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "avi", path.c_str()) < 0) return false;
  std::vector<AVCodecContext*> codecs;
  bool ok = true;
  for (int v = 0; v < avi.videoStreams && ok; ++v) {
    const AVCodec* codec = avcodec_find_encoder(avi.raw ? AV_CODEC_ID_RAWVIDEO : AV_CODEC_ID_MSVIDEO1);
    AVStream* st = avformat_new_stream(out, nullptr);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = avi.width;
    c->height = avi.height;
    c->pix_fmt = avi.raw ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_RGB555;
    c->time_base = AVRational{1, 15};
    c->gop_size = 5;
    ok = avcodec_open2(c, codec, nullptr) >= 0 && avcodec_parameters_from_context(st->codecpar, c) >= 0;
    st->time_base = c->time_base;
    codecs.push_back(c);
  }
  for (int a = 0; a < avi.audioStreams && ok; ++a) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    AVStream* st = avformat_new_stream(out, nullptr);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->sample_rate = 11025;
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&c->ch_layout, 1);
    c->time_base = AVRational{1, 11025};
    ok = avcodec_open2(c, codec, nullptr) >= 0 && avcodec_parameters_from_context(st->codecpar, c) >= 0;
    st->time_base = c->time_base;
    codecs.push_back(c);
  }
  ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
  AVPacket* pkt = av_packet_alloc();
  auto drain = [&](int index) {
    AVCodecContext* c = codecs[std::size_t(index)];
    while (avcodec_receive_packet(c, pkt) == 0) {
      av_packet_rescale_ts(pkt, c->time_base, out->streams[index]->time_base);
      pkt->stream_index = index;
      av_interleaved_write_frame(out, pkt);
    }
  };
  uint32_t seed = 12345;
  for (int i = 0; i < avi.frames && ok; ++i) {
    for (int v = 0; v < avi.videoStreams; ++v) {
      AVFrame* f = av_frame_alloc();
      f->format = avi.raw ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_RGB555;
      f->width = avi.width;
      f->height = avi.height;
      av_frame_get_buffer(f, 0);
      uint8_t b, g, r;
      FrameColour(i, &b, &g, &r);
      uint16_t solid = uint16_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
      for (int y = 0; y < avi.height; ++y) {
        const bool band = y < 4;
        if (avi.raw) {
          uint8_t* row = f->data[0] + y * f->linesize[0];
          for (int x = 0; x < avi.width; ++x)
            row[x * 3] = band ? 0 : b, row[x * 3 + 1] = band ? 0 : g, row[x * 3 + 2] = band ? 0 : r;
          continue;
        }
        auto* row = reinterpret_cast<uint16_t*>(f->data[0] + y * f->linesize[0]);
        for (int x = 0; x < avi.width; ++x) {
          seed = seed * 1664525u + 1013904223u;
          row[x] = avi.noise ? uint16_t(seed >> 17) : band ? uint16_t(0) : solid;
        }
      }
      f->pts = i;
      avcodec_send_frame(codecs[std::size_t(v)], f);
      av_frame_free(&f);
      drain(v);
    }
    for (int a = 0; a < avi.audioStreams; ++a) {
      int index = avi.videoStreams + a;
      AVCodecContext* c = codecs[std::size_t(index)];
      AVFrame* f = av_frame_alloc();
      f->format = AV_SAMPLE_FMT_S16;
      f->nb_samples = 735;
      f->sample_rate = 11025;
      av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
      av_frame_get_buffer(f, 0);
      std::memset(f->data[0], 0, 735 * 2);
      f->pts = int64_t(i) * 735;
      avcodec_send_frame(c, f);
      av_frame_free(&f);
      drain(index);
    }
  }
  for (std::size_t i = 0; ok && i < codecs.size(); ++i) {
    avcodec_send_frame(codecs[i], nullptr);
    drain(int(i));
  }
  if (ok) av_write_trailer(out);
  av_packet_free(&pkt);
  for (AVCodecContext* c : codecs) avcodec_free_context(&c);
  if (out->pb) avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}

// A fresh folder under the system's temporary folder, removed at the end of scope.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    char tmpl[] = "/tmp/tapwise-media-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

}  // namespace fixtures
