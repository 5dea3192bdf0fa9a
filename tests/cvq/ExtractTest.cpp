// The real libCVQExtract.so and libCVQ4Extract.so, on files the tests write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <random>
#include <set>

#include "CVQExtract.h"
#include "CvqFormat.h"
#include "TestFiles.h"

namespace {

using cvqtest::NumberedFile;
using cvqtest::TempDir;

// Differs from the 'X' filler and from a terminating zero, so a stray write of either one shows.
constexpr char kGuard = '\x5A';

// The game's buffers, each followed by guard bytes that no call may touch.
struct Buffers {
  char question[CVQ_QUESTION_SIZE + 16];
  char answers[4][CVQ_ANSWER_SIZE + 16];

  // The filler contains no zero byte, so a buffer that a call leaves untouched fails Terminated.
  Buffers() { Fill('X'); }
  void Fill(char c) {
    std::memset(question, c, CVQ_QUESTION_SIZE);
    std::memset(question + CVQ_QUESTION_SIZE, kGuard, 16);
    for (auto& a : answers) {
      std::memset(a, c, CVQ_ANSWER_SIZE);
      std::memset(a + CVQ_ANSWER_SIZE, kGuard, 16);
    }
  }
  // Checks all four answer buffers even for the three-answer library, which is never given the
  // fourth.
  bool GuardsIntact() const {
    for (int i = 0; i < 16; ++i) {
      if (question[CVQ_QUESTION_SIZE + i] != kGuard) return false;
      for (const auto& a : answers)
        if (a[CVQ_ANSWER_SIZE + i] != kGuard) return false;
    }
    return true;
  }
  // Each text must end inside its buffer.
  bool Terminated(int answerCount) const {
    // The search is bounded by the buffer size, so a missing terminator is reported without
    // running on into the guard bytes.
    if (!std::memchr(question, 0, CVQ_QUESTION_SIZE)) return false;
    for (int i = 0; i < answerCount; ++i)
      if (!std::memchr(answers[i], 0, CVQ_ANSWER_SIZE)) return false;
    return true;
  }
  // The answer count selects the library: 3 calls CVExtractQuestion, anything else the four-answer
  // function.
  int Extract(const std::string& path, int answerCount) {
    if (answerCount == 3) return CVExtractQuestion(path.c_str(), question, answers[0], answers[1], answers[2]);
    return CVExtract4Question(path.c_str(), question, answers[0], answers[1], answers[2], answers[3]);
  }
};

// The parameter is the number of answers per question, 3 or 4, and each test runs once for each
// library. Test files live in the fixture's own dir_.
class Extract : public ::testing::TestWithParam<int> {
 protected:
  // A fixed seed gives the same shuffles on each run, which keeps the checks on random order
  // repeatable.
  void SetUp() override { CVQSetSeed(99); }
  int answers() const { return GetParam(); }
  // Calling this twice with the same name replaces the file at the same path, which
  // ChangedFileIsReadAgain relies on.
  std::string WriteFile(const cvq::QuestionFile& file, const std::string& name = "q.cvq") {
    const std::string path = dir_ / name;
    cvqtest::WriteBytes(path, cvq::SerializeQuestionFile(file));
    return path;
  }
  TempDir dir_;
};

INSTANTIATE_TEST_SUITE_P(Libraries, Extract, ::testing::Values(3, 4),
                         [](const auto& info) { return info.param == 3 ? "CVQExtract" : "CVQ4Extract"; });

// Deals 60 rounds of 7 calls. Seven distinct texts in a round mean that each question came exactly
// once.
TEST_P(Extract, EveryQuestionComesBeforeAnyRepeatsAndNeverTwiceInARow) {
  constexpr int kQuestions = 7, kRounds = 60;
  const std::string path = WriteFile(NumberedFile(kQuestions, answers()));
  Buffers b;
  // Lives outside the round loop, so it also compares the last question of one round with the
  // first of the next, the one place where a reshuffle could put the same question twice in a row.
  std::string previous;
  // Collects the first question of each round. One fixed order would leave a single entry here;
  // the test wants more than 3 of the 7 possible.
  std::set<std::string> firstRoundOpeners;
  for (int round = 0; round < kRounds; ++round) {
    std::set<std::string> seen;
    for (int i = 0; i < kQuestions; ++i) {
      ASSERT_EQ(b.Extract(path, answers()), CVQ_OK);
      const std::string q = b.question;
      EXPECT_TRUE(seen.insert(q).second) << "round " << round << " repeats " << q;
      EXPECT_NE(q, previous) << "twice in a row at round " << round;
      // The answers belong to the question, correct one first, in file order.
      EXPECT_EQ(std::string(b.answers[0]), q + " right");
      for (int a = 1; a < answers(); ++a) EXPECT_EQ(std::string(b.answers[a]), q + " wrong " + std::to_string(a));
      if (i == 0) firstRoundOpeners.insert(q);
      previous = q;
    }
  }
  // The rounds are shuffled afresh, not one fixed order over and over.
  EXPECT_GT(firstRoundOpeners.size(), 3u);
  EXPECT_TRUE(b.GuardsIntact());
}

TEST_P(Extract, TextsAtFullLengthFitTheirBuffers) {
  cvq::QuestionFile file;
  file.answerCount = answers();
  // 199 characters and the terminating zero take 200 bytes, and each 99-character answer takes
  // 100. Every answer uses a letter of its own, so swapped buffers would show.
  cvq::Question q{std::string(199, 'Q'), {}};
  for (int a = 0; a < answers(); ++a) q.answers.push_back(std::string(99, char('a' + a)));
  file.questions.push_back(q);
  const std::string path = WriteFile(file);
  Buffers b;
  ASSERT_EQ(b.Extract(path, answers()), CVQ_OK);
  EXPECT_EQ(std::string(b.question), q.text);
  for (int a = 0; a < answers(); ++a) EXPECT_EQ(std::string(b.answers[a]), q.answers[a]);
  EXPECT_TRUE(b.GuardsIntact());
}

TEST_P(Extract, BadFilesGiveEmptyTextsAndAnError) {
  const std::vector<uint8_t> good = cvq::SerializeQuestionFile(NumberedFile(4, answers()));
  std::mt19937 rng(7);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  // The cuts run from an empty file to one that lacks only its last byte. The valid file must be
  // at least 20 bytes long for these ranges to be legal.
  for (std::size_t n : {std::size_t(0), std::size_t(10), std::size_t(20), good.size() / 2, good.size() - 1})
    files.push_back({"truncated to " + std::to_string(n), std::vector<uint8_t>(good.begin(), good.begin() + n)});
  for (int i = 0; i < 20; ++i) {
    std::vector<uint8_t> bytes(good.size());
    for (auto& x : bytes) x = uint8_t(rng());
    // Odd-numbered files keep the first 16 bytes of the valid file, so the damage starts behind a
    // genuine beginning; even-numbered ones are random throughout.
    if (i % 2) std::memcpy(bytes.data(), good.data(), 16);
    files.push_back({"random " + std::to_string(i), bytes});
  }
  for (const auto& [name, bytes] : files) {
    const std::string path = dir_ / "bad.cvq";
    cvqtest::WriteBytes(path, bytes);
    // Fresh buffers for each file, so an empty text proves that this call wrote the terminator and
    // is not left over from the previous one.
    Buffers b;
    EXPECT_EQ(b.Extract(path, answers()), CVQ_DAMAGED) << name;
    EXPECT_STREQ(b.question, "") << name;
    for (int a = 0; a < answers(); ++a) EXPECT_STREQ(b.answers[a], "") << name;
    EXPECT_TRUE(b.GuardsIntact()) << name;
  }

  Buffers missing;
  EXPECT_EQ(missing.Extract(dir_ / "Questions//9//none.cvq", answers()), CVQ_NO_FILE);
  EXPECT_STREQ(missing.question, "");
  EXPECT_STREQ(missing.answers[0], "");
  Buffers folder;
  // A directory exists but cannot be read as a question file; it is reported like a missing one.
  EXPECT_EQ(folder.Extract(dir_.path().string(), answers()), CVQ_NO_FILE);
  EXPECT_TRUE(folder.Terminated(answers()));
}

TEST_P(Extract, FileOfTheOtherKindIsRefused) {
  // Writes the opposite kind: the three-answer library gets a four-answer file and the other way
  // round.
  const std::string path = WriteFile(NumberedFile(3, answers() == 3 ? 4 : 3));
  Buffers b;
  EXPECT_EQ(b.Extract(path, answers()), CVQ_WRONG_KIND);
  EXPECT_STREQ(b.question, "");
  EXPECT_TRUE(b.Terminated(answers()));
}

TEST_P(Extract, NullBufferIsRefusedAndTheOthersEmptied) {
  const std::string path = WriteFile(NumberedFile(3, answers()));
  Buffers b;
  // The null sits among the answers, the second of three or the last of four, and the buffers that
  // were passed must still be emptied.
  const int r = answers() == 3
                    ? CVExtractQuestion(path.c_str(), b.question, b.answers[0], nullptr, b.answers[2])
                    : CVExtract4Question(path.c_str(), b.question, b.answers[0], b.answers[1], b.answers[2], nullptr);
  EXPECT_EQ(r, CVQ_BAD_ARGUMENT);
  EXPECT_STREQ(b.question, "");
  EXPECT_STREQ(b.answers[0], "");
  // Here the path is null and all buffers are valid; the question must be emptied in this case
  // too.
  Buffers c;
  EXPECT_EQ(answers() == 3 ? CVExtractQuestion(nullptr, c.question, c.answers[0], c.answers[1], c.answers[2])
                           : CVExtract4Question(nullptr, c.question, c.answers[0], c.answers[1], c.answers[2],
                                                c.answers[3]),
            CVQ_BAD_ARGUMENT);
  EXPECT_STREQ(c.question, "");
}

TEST_P(Extract, ChangedFileIsReadAgain) {
  const std::string path = WriteFile(NumberedFile(3, answers()));
  Buffers b;
  ASSERT_EQ(b.Extract(path, answers()), CVQ_OK);
  EXPECT_EQ(b.question[0], 'Q');

  cvq::QuestionFile other = NumberedFile(5, answers());
  for (auto& q : other.questions) q.text = "New " + q.text;
  // Same default name, so this overwrites the file that has just been dealt from, with two of its
  // three questions still undealt.
  WriteFile(other);
  std::set<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(b.Extract(path, answers()), CVQ_OK);
    // rfind with position 0 can match only at the start, so this tests for the prefix and shows
    // that no question of the old deck is still dealt.
    EXPECT_EQ(std::string(b.question).rfind("New Q", 0), 0u) << b.question;
    seen.insert(b.question);
  }
  EXPECT_EQ(seen.size(), 5u);  // a fresh deck for the new file

  // Four or fewer questions in memory do not matter here: once the file is gone, the call must
  // fail and empty the text, not deal from the deck it had loaded.
  std::filesystem::remove(path);
  EXPECT_EQ(b.Extract(path, answers()), CVQ_NO_FILE);
  EXPECT_STREQ(b.question, "");
}

TEST_P(Extract, SeedMakesTheDealReproducible) {
  const std::string path = WriteFile(NumberedFile(9, answers()));
  // Twenty calls on nine questions cover two full rounds and two calls of a third, so the
  // reshuffles between rounds are compared as well.
  auto deal = [&](int n) {
    std::vector<std::string> got;
    Buffers b;
    for (int i = 0; i < n; ++i) {
      b.Extract(path, answers());
      got.push_back(b.question);
    }
    return got;
  };
  // This binary is linked with both libraries and CVQSetSeed binds to one of
  // them: that the other replays too shows the seed is passed on.
  CVQSetSeed(5);
  const std::vector<std::string> first = deal(20);
  // The first deal stopped two questions into a round. Getting the same sequence again requires
  // that seeding also drops the half-dealt deck, not just restarts the random numbers.
  CVQSetSeed(5);
  EXPECT_EQ(deal(20), first);
  CVQSetSeed(6);
  EXPECT_NE(deal(20), first);
}

TEST_P(Extract, PathsKeepDecksOfTheirOwn) {
  const std::string a = WriteFile(NumberedFile(4, answers()), "a.cvq");
  cvq::QuestionFile other = NumberedFile(4, answers());
  // The prefix tells the two files apart, since their questions are otherwise the same.
  for (auto& q : other.questions) q.text = "B" + q.text;
  const std::string b = WriteFile(other, "b.cvq");
  Buffers buf;
  std::set<std::string> fromA;
  // Calls alternate between the paths. If both shared one deck or one position, a's four calls
  // would not give four different questions.
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(buf.Extract(a, answers()), CVQ_OK);
    fromA.insert(buf.question);
    ASSERT_EQ(buf.Extract(b, answers()), CVQ_OK);
    EXPECT_EQ(buf.question[0], 'B');
  }
  EXPECT_EQ(fromA.size(), 4u);  // calls for b did not use up a's round
}

TEST_P(Extract, DoubledSlashesInThePathAreAccepted) {
  // Written with single slashes and read with doubled ones; both spellings must reach the same
  // file.
  WriteFile(NumberedFile(2, answers()), "Questions/0/sport.cvq");
  Buffers b;
  EXPECT_EQ(b.Extract(dir_ / "Questions//0//sport.cvq", answers()), CVQ_OK);
  EXPECT_EQ(b.question[0], 'Q');
}

}  // namespace
