#include "questions/Questions.h"

#include <cstring>

#include "platform/Text.h"
#include "shell/Timing.h"

// The extraction libraries' exports (declared in libs/cvqextract/include/CVQExtract.h;
// repeated here so that game code includes nothing outside src/). The program is
// linked with both libraries, so they are bound when it is loaded.
extern "C" int CVExtractQuestion(const char* path, char* question, char* answer0, char* answer1, char* answer2);
extern "C" int CVExtract4Question(const char* path, char* question, char* answer0, char* answer1, char* answer2,
                                  char* answer3);

char QuestionPath[252];
char QuestionText[200];
char AnswerTexts[4][100];
char PreviousQuestion[200];
int32_t AnswerCount;
int32_t AnswerOrder[4];
int32_t CorrectSlot;

const ExtractQuestionFunction DefaultExtractQuestion = CVExtractQuestion;
const Extract4QuestionFunction DefaultExtract4Question = CVExtract4Question;
ExtractQuestionFunction ExtractQuestion = CVExtractQuestion;
Extract4QuestionFunction Extract4Question = CVExtract4Question;

namespace {

// Category numbers and the question files' base names.
const char* const CategoryNames[8] = {
    "artAndLiterature",  // 0
    "showbiz",           // 1
    "peopleAndPlaces",   // 2
    "foodAndDrink",      // 3
    "popMusic",          // 4
    "scienceAndNature",  // 5
    "sport",             // 6
    "generalKnowledge",  // 7
};

// Difficulties name the folder by their digit.
const char* const DifficultyNames[6] = {"0", "1", "2", "3", "4", "5"};

}  // namespace

void GetQuestion(int32_t category, int32_t difficulty) {
  DebugTrace("GetQuestion %d %d", category, difficulty);
  AnswerCount = 3;
  // No name, no file: the game never passes such a value, but a table read out
  // of range would hand the library a path made of whatever lies beyond it.
  // Such a call now gives an empty three-answer question instead.
  const bool named = category >= 0 && category < 8 && difficulty >= 0 && difficulty < 6;
  if (named) {
    plat::FormatText(QuestionPath, sizeof QuestionPath, "Questions//%s//%s.cvq", DifficultyNames[difficulty],
                     CategoryNames[category]);
  } else {
    QuestionPath[0] = '\0';
  }
  if (difficulty < 4) {
    plat::FormatText(AnswerTexts[3], sizeof AnswerTexts[3], " ");
  } else {
    AnswerCount = 4;
  }
  if (!named) {
    QuestionText[0] = '\0';
    for (int i = 0; i < AnswerCount; ++i) AnswerTexts[i][0] = '\0';
  } else if (AnswerCount == 3) {
    ExtractQuestion(QuestionPath, QuestionText, AnswerTexts[0], AnswerTexts[1], AnswerTexts[2]);
  } else {
    Extract4Question(QuestionPath, QuestionText, AnswerTexts[0], AnswerTexts[1], AnswerTexts[2], AnswerTexts[3]);
  }
  // The texts are drawn and compared as zero-terminated strings: make sure they
  // are, whatever the library left in the buffers.
  QuestionText[sizeof QuestionText - 1] = '\0';
  for (auto& answer : AnswerTexts) answer[sizeof answer - 1] = '\0';
  DebugTrace("Q = %s\n", QuestionText);

  for (int32_t& entry : AnswerOrder) entry = -1;
  for (int32_t p = 0; p < AnswerCount; ++p) {
    int32_t k;
    bool taken;
    do {
      k = int32_t(RandomBelow(uint32_t(AnswerCount)));
      taken = false;
      for (int32_t entry : AnswerOrder) taken = taken || entry == k;
    } while (taken);
    AnswerOrder[p] = k;
    if (k == 0) CorrectSlot = p;
    if (AnswerCount == 3) AnswerOrder[3] = 3;  // position D shows the blank
    DebugTrace("A = %s\n", AnswerTexts[p]);
  }
}

void FetchQuestion(uint8_t difficulty, uint8_t category) {
  GetQuestion(category, difficulty <= 4 ? difficulty : 3);
}

const char* GetQuestionText() { return QuestionText; }

const char* GetAnswerText(uint8_t position) {
  // Positions beyond D have no answer; the question screen asks only for 0 to 3.
  if (position > 3) return "";
  return AnswerTexts[AnswerOrder[position]];
}
