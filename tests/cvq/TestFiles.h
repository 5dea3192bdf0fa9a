// Helpers shared by the cvq tests: temporary folders and small question files.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CvqFormat.h"

namespace cvqtest {

// A fresh folder under the system's temp folder, removed with its contents.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cvq-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// n questions "Q<i>" with answers "Q<i> right", "Q<i> wrong 1", ...
inline cvq::QuestionFile NumberedFile(int n, int answers) {
  cvq::QuestionFile file;
  file.answerCount = answers;
  for (int i = 0; i < n; ++i) {
    cvq::Question q;
    q.text = "Q" + std::to_string(i);
    q.answers.push_back(q.text + " right");
    for (int a = 1; a < answers; ++a) q.answers.push_back(q.text + " wrong " + std::to_string(a));
    file.questions.push_back(q);
  }
  return file;
}

}  // namespace cvqtest
