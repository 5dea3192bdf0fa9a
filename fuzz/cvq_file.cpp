// cvq-file: the question-file reader of the extraction libraries, through the
// game's fetch (the path built from difficulty and category, the library
// call, the answer shuffle), and through both libraries' exports, each asked
// a few times so that their dealing runs too.
//
// Input: byte 0 picks the difficulty (0 to 4, as the game asks) and the
// category ((byte >> 3) % 8); the rest is the file.
#include <cstring>
#include <string>

#include "CVQExtract.h"
#include "FuzzTarget.h"
#include "Source.h"
#include "questions/Questions.h"
#include "shell/Timing.h"

namespace {

// Every text ends inside its buffer: the reader may not leave a buffer without
// its zero.
bool Terminated(const char* text, std::size_t size) { return std::memchr(text, 0, size) != nullptr; }

void AskLibraries(const char* path) {
  for (int call = 0; call < 3; ++call) {
    char question[CVQ_QUESTION_SIZE], a[4][CVQ_ANSWER_SIZE];
    std::memset(question, 'x', sizeof question);
    std::memset(a, 'x', sizeof a);
    const int r3 = CVExtractQuestion(path, question, a[0], a[1], a[2]);
    FUZZ_CHECK(r3 >= CVQ_OK && r3 <= CVQ_WRONG_KIND);
    FUZZ_CHECK(Terminated(question, sizeof question));
    for (int i = 0; i < 3; ++i) FUZZ_CHECK(Terminated(a[i], sizeof a[i]));
    if (r3 != CVQ_OK) FUZZ_CHECK(question[0] == 0 && a[0][0] == 0 && a[1][0] == 0 && a[2][0] == 0);

    std::memset(question, 'x', sizeof question);
    std::memset(a, 'x', sizeof a);
    const int r4 = CVExtract4Question(path, question, a[0], a[1], a[2], a[3]);
    FUZZ_CHECK(r4 >= CVQ_OK && r4 <= CVQ_WRONG_KIND);
    FUZZ_CHECK(Terminated(question, sizeof question));
    for (int i = 0; i < 4; ++i) FUZZ_CHECK(Terminated(a[i], sizeof a[i]));
    if (r4 != CVQ_OK) FUZZ_CHECK(question[0] == 0 && a[3][0] == 0);
    // A file holds one kind of question: never both libraries at once.
    FUZZ_CHECK(!(r3 == CVQ_OK && r4 == CVQ_OK));
  }
}

int FuzzCvqFile(const uint8_t* data, std::size_t size) {
  static const bool ready = (fuzz::EnterWorkFolder(), SeedRandom(1), true);
  (void)ready;
  if (size < 1) return 0;
  const uint8_t difficulty = data[0] % 5;
  const uint8_t category = (data[0] >> 3) % 8;
  // Each input is a new file: the libraries forget their decks.
  CVQSetSeed(7);
  fuzz::WriteInput(cvq::QuestionFileName(difficulty, category).c_str(), data + 1, size - 1);
  FetchQuestion(difficulty, category);
  FUZZ_CHECK(std::strcmp(QuestionPath, ("Questions//" + std::to_string(difficulty) + "//" +
                                        cvq::kCategoryNames[category] + ".cvq").c_str()) == 0);

  FUZZ_CHECK(AnswerCount == (difficulty < 4 ? 3 : 4));
  FUZZ_CHECK(Terminated(QuestionText, sizeof QuestionText));
  bool seen[4] = {};
  for (int p = 0; p < AnswerCount; ++p) {
    FUZZ_CHECK(AnswerOrder[p] >= 0 && AnswerOrder[p] < AnswerCount && !seen[AnswerOrder[p]]);
    seen[AnswerOrder[p]] = true;
    FUZZ_CHECK(Terminated(GetAnswerText(uint8_t(p)), 100));
  }
  FUZZ_CHECK(GetAnswerText(uint8_t(CorrectSlot)) == AnswerTexts[0]);

  AskLibraries(QuestionPath);
  return 0;
}

}  // namespace

TAPWISE_FUZZ_TARGET("cvq-file", FuzzCvqFile)
