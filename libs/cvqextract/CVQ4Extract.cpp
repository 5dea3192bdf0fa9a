// libCVQ4Extract.so: four-answer questions.
#include <dlfcn.h>

#include "CVQExtract.h"
#include "Extractor.h"

namespace {
cvq::Extractor& Library() {
  static cvq::Extractor extractor(4);
  return extractor;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int CVExtract4Question(const char* path, char* question,
                                                                        char* answer0, char* answer1,
                                                                        char* answer2, char* answer3) {
  char* const answers[4] = {answer0, answer1, answer2, answer3};
  return Library().Extract(path, question, answers);
}

extern "C" __attribute__((visibility("default"))) void CVQSetSeed(unsigned int seed) {
  Library().SetSeed(seed);
  // Pass the seed on to the next library that exports the name (the other one).
  if (auto next = reinterpret_cast<void (*)(unsigned int)>(dlsym(RTLD_NEXT, "CVQSetSeed"))) next(seed);
}
