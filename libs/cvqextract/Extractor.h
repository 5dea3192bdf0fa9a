// The state behind one extraction library: a deck of shuffled questions for
// each file path it has been asked about, and the shuffler's random source.
// Each of the two shared libraries owns one Extractor of its own.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CvqFormat.h"

namespace cvq {

class Extractor {
 public:
  // answerCount: 3 or 4, the kind of file this library deals from.
  explicit Extractor(int answerCount) : answerCount_(answerCount) {}

  // `answers` holds answerCount buffer pointers. Returns one of the CVQ_*
  // results; on failure every non-null buffer holds the empty text.
  int Extract(const char* path, char* question, char* const* answers);

  // Reseeds the shuffler and forgets every deck (and every cached file).
  void SetSeed(uint32_t seed);

 private:
  struct Deck {
    QuestionFile file;
    int64_t size = -1;  // of the file when it was read: a change means read it again
    int64_t mtimeNs = 0;
    std::vector<uint32_t> order;  // one round of the deck
    std::size_t next = 0;         // position in order of the next question to deal
  };

  uint64_t Draw();
  uint32_t Below(uint32_t n);
  void Shuffle(Deck& deck, const std::string& lastText);
  int Load(const char* path, Deck& deck);

  const int answerCount_;
  std::mutex mutex_;
  bool seeded_ = false;
  uint64_t state_ = 0;
  std::map<std::string, Deck> decks_;
  // The last question dealt from each path, kept apart from the deck so that a
  // file read again (it changed on disk) still does not repeat it at once.
  std::map<std::string, std::string> lastDealt_;
};

}  // namespace cvq
