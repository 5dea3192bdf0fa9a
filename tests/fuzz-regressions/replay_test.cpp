// Replays every kept crashing input, tests/fuzz-regressions/NAME/*, through
// the fuzz target NAME's own function: one test an input, named after it.
// An input passes when the target returns without a sanitizer report or a
// failed check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace fs = std::filesystem;

namespace {

// Built on the first call, so a Registration constructed during static initialization in another
// source file finds the map ready, whatever order those files initialize in. main only looks
// targets up, so they must all be registered before it starts.
std::map<std::string, fuzz::TargetFunction>& Targets() {
  static std::map<std::string, fuzz::TargetFunction> targets;
  return targets;
}

// A file that cannot be opened gives an empty vector, just as an empty file does; TestBody
// compares sizes to tell the two apart.
std::vector<uint8_t> ReadInput(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class Replay : public ::testing::Test {
 public:
  Replay(fuzz::TargetFunction target, fs::path input) : target_(target), input_(std::move(input)) {}
  void TestBody() override {
    const std::vector<uint8_t> bytes = ReadInput(input_);
    // Without this check an unreadable or partly read input would replay the wrong bytes and could
    // pass.
    ASSERT_TRUE(fs::file_size(input_) == bytes.size()) << input_;
    try {
      EXPECT_EQ(target_(bytes.data(), bytes.size()), 0);
    } catch (const std::exception& e) {
      ADD_FAILURE() << input_ << ": " << e.what();
    }
  }

 private:
  fuzz::TargetFunction target_;
  fs::path input_;
};

// Test names keep letters, digits and '_'.
std::string TestName(const std::string& text) {
  // For example, "crash-1a.bin" becomes "crash_1a_bin". The cast matters because isalnum is
  // undefined for negative char values.
  std::string name = text;
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

}  // namespace

// The name must equal the folder's name exactly; registering a name twice keeps the later
// function.
fuzz::Registration::Registration(const char* name, TargetFunction function) { Targets()[name] = function; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::vector<std::string> unknown;
  for (const auto& folder : fs::directory_iterator(FUZZ_REGRESSIONS_DIR)) {
    if (!folder.is_directory()) continue;
    const std::string target = folder.path().filename().string();
    auto it = Targets().find(target);
    if (it == Targets().end()) {
      unknown.push_back(target);
      continue;
    }
    std::vector<fs::path> inputs;
    for (const auto& f : fs::directory_iterator(folder.path()))
      if (f.is_regular_file() && f.path().filename().string()[0] != '.') inputs.push_back(f.path());
    // Directory iteration order is unspecified, so sorting keeps the test order the same between
    // runs.
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& input : inputs) {
      // The factory runs inside RUN_ALL_TESTS, after this loop has ended, so it captures the
      // function and path by value. GoogleTest deletes the Replay it returns.
      const fuzz::TargetFunction function = it->second;
      ::testing::RegisterTest(TestName(target).c_str(), TestName(input.filename().string()).c_str(), nullptr,
                              nullptr, __FILE__, __LINE__,
                              [function, input]() -> ::testing::Test* { return new Replay(function, input); });
    }
  }
  // A folder named after no target holds inputs nobody replays.
  for (const std::string& name : unknown) std::fprintf(stderr, "fuzz-regressions: no target %s\n", name.c_str());
  // One unknown folder fails the run before any test starts, even when the other folders matched.
  if (!unknown.empty()) return 1;
  return RUN_ALL_TESTS();
}
