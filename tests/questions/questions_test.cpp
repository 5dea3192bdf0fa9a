/*
 * Tests the fetch of a question: category and difficulty choose a file path and one of two
 * extraction libraries, the library fills the text buffers, and the answers are shuffled so that
 * CorrectSlot shows answer 0. One group of tests points ExtractQuestion and Extract4Question at
 * recorders and reads the calls back from Calls. The other keeps the default libraries and reads
 * files it has written itself. The pointers are globals shared by both groups, so the first has to
 * restore them after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CvqFormat.h"
#include "platform/headless/Headless.h"
#include "questions/Questions.h"
#include "shell/Timing.h"
#include "support/TempDir.h"

namespace {

// A stand-in for the two libraries that records each call and answers with
// texts naming the call: "Q<n>", "Q<n> answer <i>".
struct Call {
  int library;  // 3 or 4
  std::string path;
};
std::vector<Call> Calls;
bool Unterminated = false;  // fill every byte of every buffer, no zero

// The call is logged first, so the number in the text is the size of Calls after it, and clearing
// Calls starts again at Q1. The Unterminated branch returns before any strcpy, which would write a
// zero byte.
void Answer(const char* path, int library, char* question, char** answers) {
  Calls.push_back({library, path});
  const std::string q = "Q" + std::to_string(Calls.size());
  if (Unterminated) {
    std::memset(question, 'q', 200);
    for (int i = 0; i < library; ++i) std::memset(answers[i], 'a', 100);
    return;
  }
  std::strcpy(question, q.c_str());
  for (int i = 0; i < library; ++i) std::strcpy(answers[i], (q + " answer " + std::to_string(i)).c_str());
}

int Record3(const char* path, char* q, char* a0, char* a1, char* a2) {
  char* answers[] = {a0, a1, a2};
  Answer(path, 3, q, answers);
  return 0;
}
int Record4(const char* path, char* q, char* a0, char* a1, char* a2, char* a3) {
  char* answers[] = {a0, a1, a2, a3};
  Answer(path, 4, q, answers);
  return 0;
}

class Questions : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    SeedRandom(12345);
    Calls.clear();
    Unterminated = false;
    ExtractQuestion = Record3;
    Extract4Question = Record4;
  }
  void TearDown() override {
    ExtractQuestion = DefaultExtractQuestion;
    Extract4Question = DefaultExtract4Question;
  }
};

// Shown positions 0..AnswerCount-1 show every answer once, and CorrectSlot
// shows answer 0; with three answers D shows the blank.
void ExpectValidOrder() {
  // Sorting a copy reduces the permutation check to shown[i] == i: the order 2, 0, 1 sorts to 0,
  // 1, 2, while 2, 0, 2 becomes 0, 2, 2 and fails at i = 1.
  std::vector<int32_t> shown(AnswerOrder, AnswerOrder + AnswerCount);
  std::sort(shown.begin(), shown.end());
  for (int32_t i = 0; i < AnswerCount; ++i) ASSERT_EQ(shown[i], i) << "not a permutation";
  ASSERT_GE(CorrectSlot, 0);
  ASSERT_LT(CorrectSlot, AnswerCount);
  EXPECT_EQ(AnswerOrder[CorrectSlot], 0);
  EXPECT_STREQ(GetAnswerText(uint8_t(CorrectSlot)), AnswerTexts[0]);
  if (AnswerCount == 3) {
    EXPECT_EQ(AnswerOrder[3], 3);
    EXPECT_STREQ(GetAnswerText(3), " ");
  }
}

TEST_F(Questions, PathLibraryAndAnswerCountFollowCategoryAndDifficulty) {
  struct Case {
    int32_t category, difficulty;
    const char* path;
    int library;  // also the answer count
  };
  // Alternating three and four answers, so a stale fourth answer would show.
  const Case cases[] = {
      {7, 0, "Questions//0//generalKnowledge.cvq", 3}, {1, 4, "Questions//4//showbiz.cvq", 4},
      {6, 2, "Questions//2//sport.cvq", 3},            {5, 5, "Questions//5//scienceAndNature.cvq", 4},
      {0, 3, "Questions//3//artAndLiterature.cvq", 3}, {4, 4, "Questions//4//popMusic.cvq", 4},
      {2, 1, "Questions//1//peopleAndPlaces.cvq", 3},  {3, 5, "Questions//5//foodAndDrink.cvq", 4},
      {3, 0, "Questions//0//foodAndDrink.cvq", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Calls.clear();
    GetQuestion(c.category, c.difficulty);
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].library, c.library);
    EXPECT_EQ(Calls[0].path, c.path);
    EXPECT_STREQ(QuestionPath, c.path);
    EXPECT_EQ(AnswerCount, c.library);
    EXPECT_STREQ(GetQuestionText(), "Q1");
    ExpectValidOrder();
    // A set ignores the shuffle, yet a repeated or leftover answer still shows: the set then lacks
    // an expected text or holds an extra one.
    std::set<std::string> shown;
    for (uint8_t p = 0; p < 4; ++p) shown.insert(GetAnswerText(p));
    std::set<std::string> expected{"Q1 answer 0", "Q1 answer 1", "Q1 answer 2", c.library == 4 ? "Q1 answer 3" : " "};
    EXPECT_EQ(shown, expected);
  }
}

TEST_F(Questions, FetchQuestionAsksForDifficulty3AboveDifficulty4) {
  const std::pair<uint8_t, const char*> cases[] = {
      {0, "Questions//0//sport.cvq"}, {1, "Questions//1//sport.cvq"}, {2, "Questions//2//sport.cvq"},
      {3, "Questions//3//sport.cvq"}, {4, "Questions//4//sport.cvq"}, {5, "Questions//3//sport.cvq"},
      {6, "Questions//3//sport.cvq"}, {255, "Questions//3//sport.cvq"},
  };
  // FetchQuestion takes the difficulty first, GetQuestion the category. Difficulties 5, 6 and 255
  // all end in folder 3 and so get three answers; GetQuestion itself does accept 5.
  for (const auto& [difficulty, path] : cases) {
    Calls.clear();
    FetchQuestion(difficulty, 6);
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].path, path) << int(difficulty);
    EXPECT_EQ(AnswerCount, difficulty == 4 ? 4 : 3) << int(difficulty);
  }
}

TEST_F(Questions, EachPositionIsCorrectAboutEquallyOften) {
  for (int answers : {3, 4}) {
    SCOPED_TRACE(answers);
    constexpr int kCalls = 6000;
    int correctAt[4] = {};
    int shownAt[4][4] = {};  // [position][answer index]
    for (int i = 0; i < kCalls; ++i) {
      FetchQuestion(answers == 3 ? 1 : 4, 2);
      ExpectValidOrder();
      // A failed ASSERT in ExpectValidOrder leaves only that helper, so the test has to stop
      // itself here. Otherwise a bad CorrectSlot would index outside correctAt.
      if (HasFatalFailure()) return;
      ++correctAt[CorrectSlot];
      for (int p = 0; p < answers; ++p) ++shownAt[p][AnswerOrder[p]];
    }
    // About 37 standard deviations of a fair count are 1.5% of kCalls at most.
    const int expected = kCalls / answers;
    // The allowance is 300 calls either way: 1700 to 2300 for three answers, 1200 to 1800 for
    // four. Counting each answer at each position also catches a shuffle that spreads only the
    // correct one evenly.
    for (int p = 0; p < answers; ++p) {
      EXPECT_NEAR(correctAt[p], expected, kCalls / 20) << "position " << p;
      for (int k = 0; k < answers; ++k) EXPECT_NEAR(shownAt[p][k], expected, kCalls / 20) << p << " " << k;
    }
    if (answers == 3) {
      EXPECT_EQ(correctAt[3], 0);
    }
  }
}

TEST_F(Questions, TextsAreTerminatedWhateverTheLibraryLeaves) {
  Unterminated = true;
  // Difficulty 4 uses the four-answer library, so all four answer buffers are filled to the last
  // byte. Lengths of 199 and 99 mean that this last byte is zero again after the call.
  GetQuestion(0, 4);
  EXPECT_EQ(std::strlen(QuestionText), 199u);
  for (const auto& a : AnswerTexts) EXPECT_EQ(std::strlen(a), 99u);
  ExpectValidOrder();
}

TEST_F(Questions, UnnamedCategoryOrDifficultyCallsNoLibrary) {
  // Categories run from 0 to 7 and difficulties from 0 to 5, so each pair has one value just
  // outside. Calls is not cleared in the loop and has to stay empty across all four pairs.
  for (auto [category, difficulty] : {std::pair{8, 0}, std::pair{-1, 2}, std::pair{0, 6}, std::pair{3, -1}}) {
    std::strcpy(QuestionText, "stale");
    GetQuestion(category, difficulty);
    EXPECT_TRUE(Calls.empty());
    EXPECT_STREQ(QuestionText, "");
    EXPECT_STREQ(QuestionPath, "");
    EXPECT_STREQ(GetAnswerText(uint8_t(CorrectSlot)), "");
    ExpectValidOrder();
  }
}

// The real libraries, reading files from a working folder of the test's own.
class QuestionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    SeedRandom(7);
    ASSERT_EQ(ExtractQuestion, DefaultExtractQuestion);
    ASSERT_EQ(Extract4Question, DefaultExtract4Question);
  }
  // The texts contain the file's own path, so a test can tell where a question came from. The
  // right answer is pushed first because index 0 is the one CorrectSlot has to show.
  static void Write(const std::string& path, int questions, int answers) {
    cvq::QuestionFile file;
    file.answerCount = answers;
    for (int i = 0; i < questions; ++i) {
      cvq::Question q{path + " question " + std::to_string(i), {}};
      q.answers.push_back(q.text + " right");
      for (int a = 1; a < answers; ++a) q.answers.push_back(q.text + " wrong");
      file.questions.push_back(q);
    }
    testing_support::WriteFile(path, cvq::SerializeQuestionFile(file));
  }
  testing_support::TempDir dir_;
};

TEST_F(QuestionFiles, GameReadsTheBuiltFilesThroughBothLibraries) {
  // The game asks for this file with doubled slashes; the file system takes both spellings as the
  // same path.
  Write("Questions/0/generalKnowledge.cvq", 5, 3);
  Write("Questions/4/sport.cvq", 4, 4);

  // The callers' rule: fetch again while the text equals the previous one. The
  // libraries never deal one twice in a row, so each fetch is accepted at once
  // and a file's questions all come before any comes again.
  std::set<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    FetchQuestion(0, 7);
    EXPECT_STRNE(QuestionText, PreviousQuestion);
    std::strcpy(PreviousQuestion, QuestionText);
    seen.insert(QuestionText);
    EXPECT_EQ(AnswerCount, 3);
    EXPECT_EQ(std::string(GetAnswerText(uint8_t(CorrectSlot))), std::string(QuestionText) + " right");
    ExpectValidOrder();
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.count("Questions/0/generalKnowledge.cvq question 0"), 1u);

  FetchQuestion(4, 6);
  EXPECT_EQ(AnswerCount, 4);
  EXPECT_EQ(std::string(QuestionText).rfind("Questions/4/sport.cvq question ", 0), 0u) << QuestionText;
  EXPECT_EQ(std::string(GetAnswerText(uint8_t(CorrectSlot))), std::string(QuestionText) + " right");
  for (uint8_t p = 0; p < 4; ++p) EXPECT_STRNE(GetAnswerText(p), "");
}

TEST_F(QuestionFiles, MissingFileGivesAnEmptyQuestion) {
  std::strcpy(QuestionText, "stale");
  // No file was written, so the default library has nothing to read. The path is still built,
  // unlike for an unnamed category. Three positions are empty, while D shows the blank that
  // ExpectValidOrder checks.
  FetchQuestion(2, 1);
  EXPECT_STREQ(QuestionPath, "Questions//2//showbiz.cvq");
  EXPECT_STREQ(QuestionText, "");
  for (uint8_t p = 0; p < 3; ++p) EXPECT_STREQ(GetAnswerText(p), "");
  ExpectValidOrder();
}

}  // namespace
