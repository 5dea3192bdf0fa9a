// The plain-text question bank: one question a line, TAB-separated fields
//   difficulty digit, category name, question, correct answer, wrong answers
// with two wrong answers at difficulties 0 to 3 and three at 4 and 5. Blank
// lines and lines starting with '#' are skipped. Texts are UTF-8 and must map
// to the game's single-byte code page (printable ASCII and the pound sign).
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CvqFormat.h"

namespace cvq {

inline constexpr int kDifficulties = 6;
inline constexpr int kCategories = 8;
// The question file's base name for each category number.
extern const char* const kCategoryNames[kCategories];

// Answers per question (correct one included) at a difficulty.
inline int AnswersAt(int difficulty) { return difficulty < 4 ? 3 : 4; }

// Questions/<difficulty>/<category name>.cvq
std::string QuestionFileName(int difficulty, int category);

// The questions gathered from the sources, by (difficulty, category).
class Bank {
 public:
  // Adds the lines of one source. `name` is used in messages; each problem is
  // appended to `errors` as "NAME:LINE: message". Lines in error are not added.
  void AddSource(const std::string& name, const std::string& text, std::vector<std::string>& errors);

  struct Entry {
    QuestionFile file;
    std::map<std::string, std::string> seen;  // question text -> "NAME:LINE" of its first line
  };
  const std::map<std::pair<int, int>, Entry>& Files() const { return files_; }
  std::size_t QuestionCount() const;

 private:
  std::map<std::pair<int, int>, Entry> files_;
};

// The game's single-byte text back to UTF-8 (the pound sign is byte 0xA3).
std::string ToUtf8(const std::string& text);

}  // namespace cvq
