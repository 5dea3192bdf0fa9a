// The current question. (Stand-in header until question retrieval lands: the
// questions engineer owns this file and replaces it whole.)
#pragma once
#include <cstdint>

extern int32_t AnswerCount;  // answers of the current question, 3 or 4
