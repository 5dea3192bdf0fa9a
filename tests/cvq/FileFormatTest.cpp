/*
 * Checks the binary question format from both sides: files that must come back unchanged and files
 * that must be refused. The tests build a QuestionFile, turn it into bytes with
 * SerializeQuestionFile, usually damage those bytes, and pass them to ParseQuestionFile through
 * Parse. The edits rely on the layout: header fields in bytes 0 to 15, the checksum at 16,
 * question offsets from 20, then the text data. The checksum covers the bytes from 20 on, so an
 * edit there needs FixCrc afterwards if a later check is to be reached.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "CvqFormat.h"
#include "TestFiles.h"

namespace {

using cvq::ParseQuestionFile;
using cvq::QuestionFile;
using cvq::ReadResult;

ReadResult Parse(const std::vector<uint8_t>& bytes, QuestionFile& out, std::string* why = nullptr) {
  return ParseQuestionFile(bytes.data(), bytes.size(), out, why);
}

// Stores v with its low byte first, so 0x7FFFFFFF becomes FF FF FF 7F. The vector must already
// hold at + 4 bytes, because nothing here grows it.
void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// After a change to the body, a damaged file must still be caught by the field
// checks, not only by the checksum: recompute it.
void FixCrc(std::vector<uint8_t>& b) { Put32(b, 16, cvq::Crc32(b.data() + 20, b.size() - 20)); }

TEST(CvqFileFormat, RoundTripKeepsEveryTextAtFullLength) {
  QuestionFile file;
  file.answerCount = 4;
  // 199 and 99 are the longest question and answer the format takes, and \xA3 is a byte above 0x7F
  // that must survive as it is.
  file.questions.push_back({std::string(199, 'q'), {std::string(99, 'a'), "b", "c\xA3", std::string(99, 'd')}});
  file.questions.push_back({"Short?", {"yes", "no", "maybe", "never"}});
  const std::vector<uint8_t> bytes = cvq::SerializeQuestionFile(file);
  ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "CVQ\x1A");

  QuestionFile back;
  ASSERT_EQ(Parse(bytes, back), ReadResult::Ok);
  ASSERT_EQ(back.answerCount, 4);
  // Stops the test here if the count is wrong, because the loop indexes both questions.
  ASSERT_EQ(back.questions.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back.questions[i].text, file.questions[i].text);
    EXPECT_EQ(back.questions[i].answers, file.questions[i].answers);
  }
}

TEST(CvqFileFormat, EveryTruncationIsRejected) {
  const std::vector<uint8_t> bytes = cvq::SerializeQuestionFile(cvqtest::NumberedFile(5, 3));
  // Starts at 0, where the vector is empty and its data() may be null, and stops one byte short of
  // the whole file.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
    QuestionFile out;
    EXPECT_EQ(Parse(cut, out), ReadResult::Damaged) << "length " << n;
    EXPECT_TRUE(out.questions.empty());
  }
}

TEST(CvqFileFormat, RandomBytesAreRejected) {
  // The fixed seed gives the same byte strings on each run, so a failure can be repeated. The
  // header copied into odd rounds is 16 bytes long and ends before the checksum, which stays
  // random.
  std::mt19937 rng(1234);
  const std::vector<uint8_t> valid = cvq::SerializeQuestionFile(cvqtest::NumberedFile(3, 3));
  for (int i = 0; i < 2000; ++i) {
    std::vector<uint8_t> bytes(rng() % 300);
    for (auto& b : bytes) b = uint8_t(rng());
    // Half of them with a believable header, so the checks past the magic run too.
    if (i % 2 && bytes.size() >= 20) std::memcpy(bytes.data(), valid.data(), 16);
    QuestionFile out;
    EXPECT_EQ(Parse(bytes, out), ReadResult::Damaged);
  }
}

TEST(CvqFileFormat, EachFieldCheckCatchesItsFault) {
  // Two questions of three answers: "Q0" "Q0 right" ... The text data starts at
  // 20 + 8 = 28; record 0 is at 28, its question length byte first.
  const std::vector<uint8_t> good = cvq::SerializeQuestionFile(cvqtest::NumberedFile(2, 3));
  // A constant with a constant initialiser, so the lambdas that capture nothing can use it too.
  const std::size_t text = 28;
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> change;
    // False only for the checksum case, where a repaired checksum would hide the fault. Edits to
    // bytes 0 to 15 lie outside the checksum, so for them the repair changes nothing.
    bool fixCrc;
  };
  // Each case breaks one thing in an otherwise valid file. The four texts of record 0 total 30
  // bytes, so a question length of 60 is within the 199 limit yet too long for the record. The
  // last case adds 1 to the second offset, leaving record 0 one byte too long.
  const Case cases[] = {
      {"bad magic", [](auto& b) { b[3] = 'X'; }, true},
      {"version 2", [](auto& b) { b[4] = 2; }, true},
      {"five answers", [](auto& b) { b[6] = 5; }, true},
      {"reserved byte", [](auto& b) { b[7] = 1; }, true},
      {"no questions", [](auto& b) { Put32(b, 8, 0); }, true},
      {"count too large", [](auto& b) { Put32(b, 8, 0xFFFFFFFF); }, true},
      {"text size off by one", [&](auto& b) { Put32(b, 12, uint32_t(b.size() - text - 1)); }, true},
      {"trailing byte", [](auto& b) { b.push_back(0); }, true},
      {"checksum", [](auto& b) { b[text + 1] ^= 1; }, false},
      {"first offset not 0", [](auto& b) { Put32(b, 20, 1); }, true},
      {"offsets equal", [](auto& b) { Put32(b, 24, 0); }, true},
      {"offset past the data", [](auto& b) { Put32(b, 24, 0x7FFFFFFF); }, true},
      {"zero question length", [&](auto& b) { b[text] = 0; }, true},
      {"question length over 199", [&](auto& b) { b[text] = 200; }, true},
      {"question length past its record", [&](auto& b) { b[text] = 60; }, true},
      {"zero byte inside a text", [&](auto& b) { b[text + 1] = 0; }, true},
      {"record longer than its texts", [&](auto& b) { Put32(b, 24, b[24] + 1u); }, true},
  };
  QuestionFile out;
  // The unchanged file must pass first; otherwise the refusals below would prove nothing about the
  // single change each case makes.
  ASSERT_EQ(Parse(good, out), ReadResult::Ok);
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    c.change(b);
    if (c.fixCrc) FixCrc(b);
    // Declared anew for each case, so a reason left by an earlier one cannot satisfy the check.
    std::string why;
    EXPECT_EQ(Parse(b, out, &why), ReadResult::Damaged) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
}

TEST(CvqFileFormat, TextLongerThanItsBufferIsRejectedEvenIfWellFormed) {
  // A writer that ignored the limits: a 200-byte question and a 100-byte answer
  // are laid out correctly but cannot fit the game's buffers with their zero.
  for (auto [question, answer] : {std::pair{200, 5}, std::pair{5, 100}}) {
    // Each pair breaks one limit alone: 200 against 199 with a short answer, then 100 against 99
    // with a short question.
    QuestionFile file;
    file.answerCount = 3;
    file.questions.push_back({std::string(question, 'q'), {std::string(answer, 'a'), "b", "c"}});
    QuestionFile out;
    EXPECT_EQ(Parse(cvq::SerializeQuestionFile(file), out), ReadResult::Damaged) << question << " " << answer;
  }
}

}  // namespace
