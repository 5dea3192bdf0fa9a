// AVI clips on FFmpeg: a file and its streams by type, their formats as the
// AVI headers would give them, and a frame decoder that yields frame n of a
// video stream as a packed 32-bit bottom-up bitmap.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Video.h"

namespace plat {

struct AviFile {
  AVFormatContext* format = nullptr;
  int references = 1;  // the file itself and each stream taken from it
  std::vector<int> audio, video;  // stream indices of each type, in file order
};

struct AviStream {
  AviFile* file;
  int index;  // in format->streams
  uint32_t type;
};

struct AviFrameDecoder {
  AviStream* stream = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* current = nullptr;  // the newest frame at or before the asked position
  AVFrame* ahead = nullptr;    // a frame decoded beyond the asked position, kept for the next ask
  bool haveCurrent = false, haveAhead = false;
  int64_t currentPos = -1, aheadPos = -1;
  bool draining = false;
  int32_t length = 0;
  SwsContext* scaler = nullptr;
  std::vector<uint8_t> bitmap;  // header and bits of the last answer
  int64_t bitmapPos = -1;
};

namespace {

void Unref(AviFile* f) {
  if (--f->references > 0) return;
  avformat_close_input(&f->format);
  delete f;
}

void Put(std::vector<uint8_t>& out, const void* p, std::size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}

std::vector<uint8_t> FormatBlock(const AviStream* s) {
  const AVCodecParameters* par = s->file->format->streams[s->index]->codecpar;
  std::vector<uint8_t> out;
  if (s->type == StreamTypeVideo) {
    BitmapInfoHeader h{};
    h.size = sizeof h;
    h.width = par->width;
    h.height = par->height;
    h.planes = 1;
    h.bitCount = uint16_t(par->bits_per_coded_sample);
    h.compression = par->codec_id == AV_CODEC_ID_RAWVIDEO && par->codec_tag == 0 ? 0 : par->codec_tag;
    // A damaged header's width and height overflow the product; a size that
    // does not fit the field is left 0, as a plain-RGB header may have it.
    const uint64_t stride = ((uint64_t(par->width > 0 ? par->width : 0) * h.bitCount + 31) / 32) * 4;
    const uint64_t rows = uint64_t(par->height > 0 ? par->height : 0);
    h.sizeImage = stride > 0 && rows <= UINT32_MAX / stride ? uint32_t(stride * rows) : 0;
    Put(out, &h, sizeof h);
  } else {
    uint16_t tag = uint16_t(par->codec_tag), channels = uint16_t(par->ch_layout.nb_channels);
    uint32_t rate = uint32_t(par->sample_rate), average = uint32_t(par->bit_rate / 8);
    uint16_t align = uint16_t(par->block_align), bits = uint16_t(par->bits_per_coded_sample);
    uint16_t extra = uint16_t(par->extradata_size);
    Put(out, &tag, 2);
    Put(out, &channels, 2);
    Put(out, &rate, 4);
    Put(out, &average, 4);
    Put(out, &align, 2);
    Put(out, &bits, 2);
    Put(out, &extra, 2);
  }
  if (par->extradata && par->extradata_size > 0) Put(out, par->extradata, std::size_t(par->extradata_size));
  return out;
}

// The next frame out of the decoder, or false at the end or on an error.
bool DecodeNext(AviFrameDecoder* d, AVFrame* into) {
  AVFormatContext* fmt = d->stream->file->format;
  for (;;) {
    int rc = avcodec_receive_frame(d->codec, into);
    if (rc == 0) return true;
    if (rc != AVERROR(EAGAIN) || d->draining) return false;
    rc = av_read_frame(fmt, d->packet);
    if (rc < 0) {
      avcodec_send_packet(d->codec, nullptr);
      d->draining = true;
      continue;
    }
    // An empty chunk repeats the previous frame; it is never handed to the
    // decoder, for which an empty packet would mean the end of the stream.
    if (d->packet->stream_index != d->stream->index || d->packet->size == 0) {
      av_packet_unref(d->packet);
      continue;
    }
    rc = avcodec_send_packet(d->codec, d->packet);
    av_packet_unref(d->packet);
    if (rc < 0 && rc != AVERROR(EAGAIN)) return false;
  }
}

int64_t PositionOf(const AVFrame* f, int64_t previous) {
  int64_t t = f->best_effort_timestamp;
  return t == AV_NOPTS_VALUE ? previous + 1 : t;
}

bool Seek(AviFrameDecoder* d, int32_t position) {
  AVFormatContext* fmt = d->stream->file->format;
  if (av_seek_frame(fmt, d->stream->index, position, AVSEEK_FLAG_BACKWARD) < 0) return false;
  avcodec_flush_buffers(d->codec);
  d->haveCurrent = d->haveAhead = false;
  d->currentPos = d->aheadPos = -1;
  d->draining = false;
  return true;
}

// 15-bit pixels to 32-bit blue, green, red, zero; each channel widened by
// bit replication, as the scaler widens them.
const uint32_t* Rgb555Table() {
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t(32768);
    for (uint32_t v = 0; v < 32768; ++v) {
      uint32_t r = v >> 10 & 31, g = v >> 5 & 31, b = v & 31;
      r = r << 3 | r >> 2, g = g << 3 | g >> 2, b = b << 3 | b >> 2;
      t[v] = r << 16 | g << 8 | b;
    }
    return t;
  }();
  return table.data();
}

bool MakeBitmap(AviFrameDecoder* d, const AVFrame* f) {
  const int w = f->width, h = f->height;
  if (w <= 0 || h <= 0) return false;
  const int pitch = w * 4;
  d->bitmap.resize(sizeof(BitmapInfoHeader) + std::size_t(pitch) * h);
  BitmapInfoHeader hdr{};
  hdr.size = sizeof hdr;
  hdr.width = w;
  hdr.height = h;  // positive: bottom-up rows
  hdr.planes = 1;
  hdr.bitCount = 32;
  hdr.sizeImage = uint32_t(pitch * h);
  std::memcpy(d->bitmap.data(), &hdr, sizeof hdr);
  // Written top row last: the destination starts at the bottom row and steps up.
  uint8_t* bits = d->bitmap.data() + sizeof hdr;
  // The period's 16-bit and palette codecs (MS Video 1, Cinepak's palette
  // mode) are converted here: a table look-up a pixel, several times faster
  // than the scaler's general path.
  if (f->format == AV_PIX_FMT_RGB555LE || f->format == AV_PIX_FMT_PAL8) {
    const uint32_t* table = f->format == AV_PIX_FMT_PAL8 ? reinterpret_cast<const uint32_t*>(f->data[1]) : Rgb555Table();
    for (int y = 0; y < h; ++y) {
      auto* out = reinterpret_cast<uint32_t*>(bits + std::size_t(pitch) * (h - 1 - y));
      const uint8_t* in = f->data[0] + std::ptrdiff_t(y) * f->linesize[0];
      if (f->format == AV_PIX_FMT_PAL8) {
        for (int x = 0; x < w; ++x) out[x] = table[in[x]] & 0x00FFFFFFu;
      } else {
        const auto* in16 = reinterpret_cast<const uint16_t*>(in);
        for (int x = 0; x < w; ++x) out[x] = table[in16[x] & 0x7FFF];
      }
    }
    return true;
  }
  d->scaler = sws_getCachedContext(d->scaler, w, h, AVPixelFormat(f->format), w, h, AV_PIX_FMT_BGR0, SWS_POINT,
                                   nullptr, nullptr, nullptr);
  if (!d->scaler) return false;
  uint8_t* dst[4] = {bits + std::size_t(pitch) * (h - 1), nullptr, nullptr, nullptr};
  int dstStride[4] = {-pitch, 0, 0, 0};
  sws_scale(d->scaler, f->data, f->linesize, 0, h, dst, dstStride);
  return true;
}

}  // namespace

void AviFileInit() { av_log_set_level(AV_LOG_FATAL); }
void AviFileExit() {}

AviFile* AviFileOpenRead(const char* name) {
  if (!name) return nullptr;
  std::string path = ResolveName(name);
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return nullptr;
  if (avformat_find_stream_info(fmt, nullptr) < 0) {
    avformat_close_input(&fmt);
    return nullptr;
  }
  auto* f = new AviFile;
  f->format = fmt;
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    AVMediaType t = fmt->streams[i]->codecpar->codec_type;
    if (t == AVMEDIA_TYPE_AUDIO) f->audio.push_back(int(i));
    if (t == AVMEDIA_TYPE_VIDEO) f->video.push_back(int(i));
  }
  return f;
}

AviStream* AviFileGetStream(AviFile* f, uint32_t type, int32_t n) {
  if (!f || n < 0) return nullptr;
  const std::vector<int>* list = type == StreamTypeAudio ? &f->audio : type == StreamTypeVideo ? &f->video : nullptr;
  if (!list || std::size_t(n) >= list->size()) return nullptr;
  ++f->references;
  return new AviStream{f, (*list)[std::size_t(n)], type};
}

bool AviStreamReadFormatSize(AviStream* s, int32_t* size) {
  if (!s || !size) return false;
  *size = int32_t(FormatBlock(s).size());
  return true;
}

bool AviStreamReadFormat(AviStream* s, void* format, int32_t size) {
  if (!s || !format || size < 0) return false;
  std::vector<uint8_t> block = FormatBlock(s);
  std::memcpy(format, block.data(), std::min(block.size(), std::size_t(size)));
  return true;
}

int32_t AviStreamLength(AviStream* s) {
  if (!s) return 0;
  const AVStream* st = s->file->format->streams[s->index];
  if (st->nb_frames > 0) return int32_t(st->nb_frames);
  if (st->duration > 0 && st->duration != AV_NOPTS_VALUE) return int32_t(st->duration);
  return 0;
}

AviFrameDecoder* AviStreamGetFrameOpen(AviStream* s) {
  if (!s || s->type != StreamTypeVideo) return nullptr;
  AVFormatContext* fmt = s->file->format;
  const AVCodecParameters* par = fmt->streams[s->index]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  if (!codec) return nullptr;
  auto* d = new AviFrameDecoder;
  d->codec = avcodec_alloc_context3(codec);
  bool ok = d->codec && avcodec_parameters_to_context(d->codec, par) >= 0;
  if (ok) {
    // One thread: a frame asked for is a frame decoded, with no pipeline delay.
    d->codec->thread_count = 1;
    ok = avcodec_open2(d->codec, codec, nullptr) >= 0;
  }
  d->packet = av_packet_alloc();
  d->current = av_frame_alloc();
  d->ahead = av_frame_alloc();
  if (!ok || !d->packet || !d->current || !d->ahead) {
    d->stream = nullptr;
    AviStreamGetFrameClose(d);
    return nullptr;
  }
  for (unsigned i = 0; i < fmt->nb_streams; ++i)
    fmt->streams[i]->discard = int(i) == s->index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  ++s->file->references;
  d->stream = new AviStream{s->file, s->index, s->type};
  d->length = AviStreamLength(s);
  // Streams opened before the decoder are read from their start.
  av_seek_frame(fmt, s->index, 0, AVSEEK_FLAG_BACKWARD);
  return d;
}

const uint8_t* AviStreamGetFrame(AviFrameDecoder* d, int32_t position) {
  if (!d || position < 0 || (d->length > 0 && position >= d->length)) return nullptr;
  if (position == d->bitmapPos) return d->bitmap.data();
  // Backwards, or far ahead: from the key frame at or before the position.
  // A little ahead: on from where the decoder is.
  const int64_t at = d->haveAhead ? d->aheadPos : d->currentPos;
  if (!d->haveCurrent && !d->haveAhead) {
    if (d->currentPos != -1 || position > 0) {
      if (!Seek(d, position)) return nullptr;
    }
  } else if (position < d->currentPos || position > at + 32) {
    if (!Seek(d, position)) return nullptr;
  }
  for (;;) {
    if (d->haveCurrent && d->currentPos == position) break;
    if (d->haveAhead) {
      if (d->aheadPos > position) {
        if (!d->haveCurrent) return nullptr;
        break;  // the position falls in a gap: the frame before it stands
      }
      std::swap(d->current, d->ahead);
      d->currentPos = d->aheadPos;
      d->haveCurrent = true;
      d->haveAhead = false;
      av_frame_unref(d->ahead);
      continue;
    }
    if (!DecodeNext(d, d->ahead)) {
      d->bitmapPos = -1;
      return nullptr;
    }
    d->aheadPos = PositionOf(d->ahead, d->haveCurrent ? d->currentPos : -1);
    d->haveAhead = true;
  }
  if (!MakeBitmap(d, d->current)) return nullptr;
  d->bitmapPos = position;
  return d->bitmap.data();
}

void AviStreamGetFrameClose(AviFrameDecoder* d) {
  if (!d) return;
  sws_freeContext(d->scaler);
  av_frame_free(&d->current);
  av_frame_free(&d->ahead);
  av_packet_free(&d->packet);
  avcodec_free_context(&d->codec);
  if (d->stream) AviStreamRelease(d->stream);
  delete d;
}

void AviStreamRelease(AviStream* s) {
  if (!s) return;
  Unref(s->file);
  delete s;
}

void AviFileRelease(AviFile* f) {
  if (f) Unref(f);
}

}  // namespace plat
