// Stand-in until question retrieval lands.
#include "questions/Questions.h"

int32_t AnswerCount = 4;
