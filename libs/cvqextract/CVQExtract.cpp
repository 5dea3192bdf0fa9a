// libCVQExtract.so: three-answer questions.
#include <dlfcn.h>

#include "CVQExtract.h"
#include "Extractor.h"

namespace {
cvq::Extractor& Library() {
  static cvq::Extractor extractor(3);
  return extractor;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int CVExtractQuestion(const char* path, char* question,
                                                                        char* answer0, char* answer1,
                                                                        char* answer2) {
  char* const answers[3] = {answer0, answer1, answer2};
  return Library().Extract(path, question, answers);
}

extern "C" __attribute__((visibility("default"))) void CVQSetSeed(unsigned int seed) {
  Library().SetSeed(seed);
  // Pass the seed on to the next library that exports the name (the other one).
  if (auto next = reinterpret_cast<void (*)(unsigned int)>(dlsym(RTLD_NEXT, "CVQSetSeed"))) next(seed);
}
