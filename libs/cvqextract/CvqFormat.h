// Reading and writing .cvq question files (layout in README.md). Shared by the
// two extraction libraries and the cvq tool.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cvq {

inline constexpr std::size_t kHeaderSize = 20;
inline constexpr uint16_t kVersion = 1;
inline constexpr std::size_t kMaxQuestionBytes = 199;  // the game's 200-byte buffer less its zero
inline constexpr std::size_t kMaxAnswerBytes = 99;     // the game's 100-byte buffers less their zero
inline constexpr std::size_t kMaxFileBytes = 64u << 20;

// One question: texts in the game's single-byte code page, no zero bytes.
struct Question {
  std::string text;
  std::vector<std::string> answers;  // answers[0] is the correct one
};

struct QuestionFile {
  int answerCount = 3;  // 3 or 4, the same for every question
  std::vector<Question> questions;
};

enum class ReadResult { Ok, Damaged };

// Checks every field, length and offset of `size` bytes at `data`; on Damaged
// `out` is left empty and `why` (if given) says what is wrong.
ReadResult ParseQuestionFile(const uint8_t* data, std::size_t size, QuestionFile& out, std::string* why = nullptr);

// The file's bytes. The caller has checked the limits above: one to 2^32 - 1
// questions, each with answerCount answers, every text 1 byte to its maximum.
std::vector<uint8_t> SerializeQuestionFile(const QuestionFile& file);

// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320).
uint32_t Crc32(const uint8_t* data, std::size_t size);

}  // namespace cvq
