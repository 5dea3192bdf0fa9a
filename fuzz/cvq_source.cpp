// cvq-source: the cvq tool's parser of the plain-text question bank, and the
// question files it builds from what it accepted, read back by the libraries'
// reader: whatever the parser accepts must make a file that reads back the same.
#include <string>
#include <vector>

#include "CvqFormat.h"
#include "FuzzTarget.h"
#include "Source.h"

namespace {

int FuzzCvqSource(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  cvq::Bank bank;
  std::vector<std::string> errors;
  bank.AddSource("fuzz.txt", text, errors);
  for (const std::string& e : errors) FUZZ_CHECK(e.rfind("fuzz.txt:", 0) == 0);

  std::size_t questions = 0;
  for (const auto& [key, entry] : bank.Files()) {
    const auto& [difficulty, category] = key;
    FUZZ_CHECK(difficulty >= 0 && difficulty < cvq::kDifficulties && category >= 0 && category < cvq::kCategories);
    FUZZ_CHECK(entry.file.answerCount == cvq::AnswersAt(difficulty));
    questions += entry.file.questions.size();
    const std::vector<uint8_t> bytes = cvq::SerializeQuestionFile(entry.file);
    cvq::QuestionFile back;
    std::string why;
    FUZZ_CHECK(cvq::ParseQuestionFile(bytes.data(), bytes.size(), back, &why) == cvq::ReadResult::Ok);
    FUZZ_CHECK(back.answerCount == entry.file.answerCount && back.questions.size() == entry.file.questions.size());
    for (std::size_t i = 0; i < back.questions.size(); ++i) {
      FUZZ_CHECK(back.questions[i].text == entry.file.questions[i].text);
      FUZZ_CHECK(back.questions[i].answers == entry.file.questions[i].answers);
      std::string utf8 = cvq::ToUtf8(back.questions[i].text);
      FUZZ_CHECK(!utf8.empty());
    }
  }
  FUZZ_CHECK(questions == bank.QuestionCount());
  return 0;
}

}  // namespace

TAPWISE_FUZZ_TARGET("cvq-source", FuzzCvqSource)
