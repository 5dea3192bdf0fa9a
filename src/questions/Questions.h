// The question bank: the current question, fetched by difficulty and category
// from the question-extraction libraries (libCVQExtract.so for three answers,
// libCVQ4Extract.so for four), with its answers in a shuffled shown order.
// One question at a time for the whole program; every buffer below holds
// zero-terminated single-byte text and is empty when the program starts.
#pragma once
#include <cstdint>

// Path of the question file last used: "Questions//<difficulty>//<category>.cvq".
extern char QuestionPath[252];
// The current question.
extern char QuestionText[200];
// The answers as the library returned them; AnswerTexts[0] is the correct one.
// A three-answer question has the single blank " " in AnswerTexts[3].
extern char AnswerTexts[4][100];
// The text of the last question the game accepted. The callers (the game loop,
// the question screen's pass, the bonus game) fetch again while QuestionText
// equals it byte for byte, then copy QuestionText into it.
extern char PreviousQuestion[200];

// Answers of the current question: 3, or 4 at difficulty 4 and above. Read by
// the question screen and its button poll (a touch on D counts only with 4).
extern int32_t AnswerCount;
// For each shown position 0 to 3 (A to D), the index into AnswerTexts shown
// there. With three answers position D always shows index 3, the blank.
extern int32_t AnswerOrder[4];
// The shown position that holds AnswerTexts[0].
extern int32_t CorrectSlot;

// Fills the buffers above from Questions//<difficulty>//<category>.cvq and
// shuffles the shown order. category 0 to 7, difficulty 0 to 5; difficulties
// 0 to 3 ask the three-answer library, 4 and 5 the four-answer one.
void GetQuestion(int32_t category, int32_t difficulty);
// The game's entry to GetQuestion: difficulties 0 to 4 pass unchanged, every
// other value asks for difficulty 3 (so difficulty 5 is never asked for).
void FetchQuestion(uint8_t difficulty, uint8_t category);

const char* GetQuestionText();
// The answer shown at position 0 to 3: AnswerTexts[AnswerOrder[position]].
const char* GetAnswerText(uint8_t position);

// Test seam: GetQuestion calls the libraries through these two pointers, which
// point at the libraries' exports (CVExtractQuestion, CVExtract4Question).
// Arguments: file path, question buffer (200 bytes), answer buffers (100 bytes
// each). A test may point them at recorders and must put the defaults back.
using ExtractQuestionFunction = int (*)(const char*, char*, char*, char*, char*);
using Extract4QuestionFunction = int (*)(const char*, char*, char*, char*, char*, char*);
extern ExtractQuestionFunction ExtractQuestion;
extern Extract4QuestionFunction Extract4Question;
extern const ExtractQuestionFunction DefaultExtractQuestion;
extern const Extract4QuestionFunction DefaultExtract4Question;
