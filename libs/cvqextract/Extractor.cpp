/*
 * Deals questions from files one at a time, each once per round in shuffled order. Extract is the
 * way in: it drops a cached deck whose file has changed, loads one if needed, shuffles when the
 * round is used up, and copies out the next question. The decks, the last dealt texts and the
 * random state are shared under one mutex, which Extract and SetSeed take; the helpers below them
 * do not lock and count on the caller holding it.
 */
#include "Extractor.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "CVQExtract.h"

namespace cvq {
namespace {

// Cuts a long text to leave room for the zero: 5 bytes into a buffer of 4 copies 3. bufferSize
// must be at least 1.
void CopyText(char* to, const std::string& text, std::size_t bufferSize) {
  const std::size_t n = text.size() < bufferSize ? text.size() : bufferSize - 1;
  std::memcpy(to, text.data(), n);
  to[n] = '\0';
}

// Nanoseconds tell apart two writes within one second, where the file system records them.
int64_t MtimeNs(const struct stat& st) { return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

}  // namespace

// splitmix64: small, fast and good enough to shuffle a deck.
uint64_t Extractor::Draw() {
  if (!seeded_) {
    uint64_t seed = 0;
    // Runs only when no seed was set before the first draw. If the system gives fewer than 8
    // bytes, the clock and process id stand in.
    if (getrandom(&seed, sizeof seed, 0) != ssize_t(sizeof seed)) {
      timespec ts{};
      clock_gettime(CLOCK_REALTIME, &ts);
      seed = uint64_t(ts.tv_sec) * 1000000007u ^ uint64_t(ts.tv_nsec) ^ uint64_t(getpid()) << 32;
    }
    state_ = seed;
    seeded_ = true;
  }
  // Only this fixed step changes the state; the mixing below shapes the returned value alone.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Uniform in 0 .. n - 1 (n >= 1), by rejection.
uint32_t Extractor::Below(uint32_t n) {
  // The largest multiple of n that fits; draws from there up would favour small remainders. For n
  // = 10 it ends in 610 and the maximum in 615, so six values are drawn again.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  uint64_t r;
  do r = Draw(); while (r >= limit);
  return uint32_t(r % n);
}

// Seed 7 starts the three-answer library at 7 * 256 + 3 = 1795 and the four-answer one at 1796.
void Extractor::SetSeed(uint32_t seed) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The answer count keeps the two libraries' sequences apart under one seed.
  state_ = uint64_t(seed) << 8 | uint64_t(answerCount_);
  seeded_ = true;
  // A half-dealt deck or a remembered question would make the sequence depend on earlier calls.
  decks_.clear();
  lastDealt_.clear();
}

// A new round: a Fisher-Yates shuffle, then, if it would open with the question
// dealt last, that question is swapped to a random later place.
void Extractor::Shuffle(Deck& deck, const std::string& lastText) {
  const uint32_t n = uint32_t(deck.file.questions.size());
  deck.order.resize(n);
  for (uint32_t i = 0; i < n; ++i) deck.order[i] = i;
  for (uint32_t i = n; i > 1; --i) std::swap(deck.order[i - 1], deck.order[Below(i)]);
  // Compares texts, not indexes, because the file may have been reloaded with its questions in
  // another order. A single question has no later place to go to.
  if (n > 1 && deck.file.questions[deck.order[0]].text == lastText)
    std::swap(deck.order[0], deck.order[1 + Below(n - 1)]);
  deck.next = 0;
}

int Extractor::Load(const char* path, Deck& deck) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return CVQ_NO_FILE;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return CVQ_NO_FILE;
  }
  // Checked before the buffer is allocated.
  if (uint64_t(st.st_size) > kMaxFileBytes) {
    close(fd);
    return CVQ_DAMAGED;
  }
  std::vector<uint8_t> bytes(std::size_t(st.st_size));
  std::size_t got = 0;
  // A read may return less than asked or be interrupted, so it goes on until the size is reached,
  // the file ends or an error comes.
  while (got < bytes.size()) {
    const ssize_t r = read(fd, bytes.data() + got, bytes.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += std::size_t(r);
  }
  close(fd);
  if (got != bytes.size()) return CVQ_NO_FILE;

  QuestionFile file;
  if (ParseQuestionFile(bytes.data(), bytes.size(), file) != ReadResult::Ok) return CVQ_DAMAGED;
  if (file.answerCount != answerCount_) return CVQ_WRONG_KIND;
  deck.file = std::move(file);
  // Size and time were taken before the reading, so a later write that alters either makes the
  // next Extract reload.
  deck.size = st.st_size;
  deck.mtimeNs = MtimeNs(st);
  // An empty order makes Extract shuffle before it deals.
  deck.order.clear();
  deck.next = 0;
  return CVQ_OK;
}

int Extractor::Extract(const char* path, char* question, char* const* answers) {
  // Tests each pointer, since it also runs when some of them are null.
  auto clear = [&] {
    if (question) question[0] = '\0';
    for (int i = 0; i < answerCount_; ++i)
      if (answers[i]) answers[i][0] = '\0';
  };
  bool nullBuffer = path == nullptr || question == nullptr;
  for (int i = 0; i < answerCount_; ++i) nullBuffer = nullBuffer || answers[i] == nullptr;
  if (nullBuffer) {
    clear();
    return CVQ_BAD_ARGUMENT;
  }

  std::lock_guard<std::mutex> lock(mutex_);
  const std::string key(path);
  auto it = decks_.find(key);
  struct stat st {};
  const bool exists = stat(path, &st) == 0;
  // A deleted file loses its deck as well, and Load then reports it missing. lastDealt_ is kept,
  // so a reloaded file does not open with the question just dealt if it has another.
  if (it != decks_.end() && (!exists || st.st_size != it->second.size || MtimeNs(st) != it->second.mtimeNs)) {
    decks_.erase(it);
    it = decks_.end();
  }
  if (it == decks_.end()) {
    Deck deck;
    const int result = Load(path, deck);
    if (result != CVQ_OK) {
      clear();
      return result;
    }
    it = decks_.emplace(key, std::move(deck)).first;
  }

  Deck& deck = it->second;
  // Taken only after a successful load, so failed paths leave no entry. Shuffle must see the old
  // text before it is replaced below.
  std::string& last = lastDealt_[key];
  if (deck.next >= deck.order.size()) Shuffle(deck, last);
  const Question& q = deck.file.questions[deck.order[deck.next++]];
  last = q.text;
  CopyText(question, q.text, CVQ_QUESTION_SIZE);
  for (int i = 0; i < answerCount_; ++i) CopyText(answers[i], q.answers[i], CVQ_ANSWER_SIZE);
  return CVQ_OK;
}

}  // namespace cvq
