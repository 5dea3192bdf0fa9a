/*
 * Turns the bytes of a question file into a QuestionFile and back. The layout is a 20-byte
 * little-endian header, a table with one 32-bit offset per question, and the text data, where each
 * text follows its length byte. The parser settles the header, total size and checksum before it
 * trusts an offset, then walks the records and hands over the result only when all have passed.
 * The serializer builds the same layout and fills in the checksum last, because it covers
 * everything after the header.
 */
#include "CvqFormat.h"

#include <array>
#include <cstring>

namespace cvq {
namespace {

constexpr uint8_t kMagic[4] = {'C', 'V', 'Q', 0x1A};

// Reading byte by byte works at any alignment and on any host byte order. The casts come before
// the shifts because a plain byte promotes to int, where a shift by 24 could reach the sign bit.
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Overwrites four bytes already present; the vector must reach at least at + 4.
void Put32(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

const std::array<uint32_t, 256>& CrcTable() {
  // Built once, on the first call. Entry n is n after eight single-bit steps: 128 shifts down to 1
  // in seven, and the eighth gives 0xEDB88320.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

ReadResult Fail(QuestionFile& out, std::string* why, const char* text) {
  // Drops whatever the caller's object holds, so a damaged file never leaves part of its questions
  // behind.
  out = QuestionFile{};
  if (why) *why = text;
  return ReadResult::Damaged;
}

}  // namespace

uint32_t Crc32(const uint8_t* data, std::size_t size) {
  const auto& table = CrcTable();
  // Starting from all ones makes leading zero bytes count. With no data the two inversions cancel
  // and the result is 0.
  uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

ReadResult ParseQuestionFile(const uint8_t* data, std::size_t size, QuestionFile& out, std::string* why) {
  out = QuestionFile{};
  // Has to come first: every header read below relies on these 20 bytes.
  if (size < kHeaderSize) return Fail(out, why, "shorter than the header");
  if (std::memcmp(data, kMagic, 4) != 0) return Fail(out, why, "not a question file (bad magic)");
  if (Get16(data + 4) != kVersion) return Fail(out, why, "unknown version");
  const int answers = data[6];
  if (answers != 3 && answers != 4) return Fail(out, why, "answer count is not 3 or 4");
  if (data[7] != 0) return Fail(out, why, "reserved byte is not zero");
  const uint64_t count = Get32(data + 8);
  const uint64_t textSize = Get32(data + 12);
  // Extractor relies on this too, as it deals from order[next] right after a shuffle and needs at
  // least one entry there.
  if (count == 0) return Fail(out, why, "no questions");
  // All in 64 bits: count and textSize are below 2^32, so nothing overflows.
  if (uint64_t(size) != kHeaderSize + 4 * count + textSize) return Fail(out, why, "size does not match the header");
  if (Crc32(data + kHeaderSize, size - kHeaderSize) != Get32(data + 16)) return Fail(out, why, "checksum mismatch");

  const uint8_t* offsets = data + kHeaderSize;
  const uint8_t* text = offsets + 4 * count;
  QuestionFile file;
  file.answerCount = answers;
  // The size check above bounds count by the real file size, so a false count cannot ask for a
  // huge reservation.
  file.questions.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t begin = Get32(offsets + 4 * i);
    // A record ends where the next begins, the last at the end of the text data. With offsets 0
    // and 17 and 40 bytes of text, the records are 0 to 17 and 17 to 40.
    const uint64_t end = i + 1 < count ? Get32(offsets + 4 * (i + 1)) : textSize;
    if (i == 0 && begin != 0) return Fail(out, why, "first record does not start the text data");
    if (begin >= end || end > textSize) return Fail(out, why, "record offset out of order or out of range");
    uint64_t at = begin;
    Question q;
    for (int t = 0; t <= answers; ++t) {
      if (at >= end) return Fail(out, why, "record shorter than its texts");
      const std::size_t length = text[at++];
      const std::size_t limit = t == 0 ? kMaxQuestionBytes : kMaxAnswerBytes;
      if (length == 0 || length > limit) return Fail(out, why, "text length out of range");
      // at is no greater than end here, so the subtraction cannot wrap.
      if (length > end - at) return Fail(out, why, "text runs past its record");
      const char* p = reinterpret_cast<const char*>(text + at);
      // The texts end up as C strings, which a zero byte would cut short.
      if (std::memchr(p, 0, length) != nullptr) return Fail(out, why, "zero byte inside a text");
      (t == 0 ? q.text : q.answers.emplace_back()).assign(p, length);
      at += length;
    }
    // With the first offset at 0, this leaves no byte of the text data unaccounted for.
    if (at != end) return Fail(out, why, "record longer than its texts");
    file.questions.push_back(std::move(q));
  }
  out = std::move(file);
  return ReadResult::Ok;
}

std::vector<uint8_t> SerializeQuestionFile(const QuestionFile& file) {
  const std::size_t count = file.questions.size();
  std::vector<uint8_t> texts;
  std::vector<uint32_t> offsets;
  offsets.reserve(count);
  for (const Question& q : file.questions) {
    // The offset is taken before the record's texts are added. Who? with the answers Me, You and
    // Them takes 5 + 3 + 4 + 5 = 17 bytes, so the next record starts at 17.
    offsets.push_back(uint32_t(texts.size()));
    auto put = [&texts](const std::string& s) {
      texts.push_back(uint8_t(s.size()));
      texts.insert(texts.end(), s.begin(), s.end());
    };
    put(q.text);
    for (const std::string& a : q.answers) put(a);
  }
  std::vector<uint8_t> out(kHeaderSize + 4 * count);
  std::memcpy(out.data(), kMagic, 4);
  out[4] = uint8_t(kVersion);
  out[5] = uint8_t(kVersion >> 8);
  out[6] = uint8_t(file.answerCount);
  out[7] = 0;
  Put32(out, 8, uint32_t(count));
  Put32(out, 12, uint32_t(texts.size()));
  for (std::size_t i = 0; i < count; ++i) Put32(out, kHeaderSize + 4 * i, offsets[i]);
  out.insert(out.end(), texts.begin(), texts.end());
  // Needs the offsets and texts in place. The checksum's own field lies in the header, outside the
  // range it covers.
  Put32(out, 16, Crc32(out.data() + kHeaderSize, out.size() - kHeaderSize));
  return out;
}

}  // namespace cvq
