// cvq: builds, dumps and checks the game's question files.
//
//   cvq build SOURCE... OUTDIR   writes OUTDIR/Questions/<difficulty>/<category>.cvq
//   cvq dump FILE                one question a line: question, correct answer, wrong answers (TABs)
//   cvq check SOURCE...          checks the sources and writes nothing
//
// Exit status: 0 done, 1 errors (reported as FILE:LINE: message on stderr), 2 usage.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "CvqFormat.h"
#include "Source.h"

namespace fs = std::filesystem;

namespace {

// Returns the exit status as well as printing, so main can hand back 2 in the same statement that
// reports the misuse.
int Usage() {
  std::fputs("usage: cvq build SOURCE... OUTDIR\n"
             "       cvq dump FILE\n"
             "       cvq check SOURCE...\n",
             stderr);
  return 2;
}

// Binary mode keeps the bytes exactly as stored, which Dump needs because it passes them to the
// question-file parser. `out` is assigned only on success and `why` only on failure. An empty file
// succeeds with an empty string.
bool ReadFile(const std::string& path, std::string& out, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = std::strerror(errno);
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    why = "read error";
    return false;
  }
  out = ss.str();
  return true;
}

// Reads and checks every source; prints the errors. True if there were none.
bool LoadSources(const std::vector<std::string>& sources, cvq::Bank& bank) {
  std::vector<std::string> errors;
  for (const std::string& name : sources) {
    std::string text, why;
    if (!ReadFile(name, text, why)) {
      errors.push_back(name + ": cannot read: " + why);
      // Goes on to the next source, so one run reports the problems of all of them.
      continue;
    }
    bank.AddSource(name, text, errors);
  }
  for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  if (!errors.empty()) std::fprintf(stderr, "cvq: %zu error%s\n", errors.size(), errors.size() == 1 ? "" : "s");
  return errors.empty();
}

// Writes through a temporary file renamed into place, so a reader never sees half a file.
bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // Creates missing parent folders first; folders already there are not an error. The temporary
  // file sits beside its target because a rename cannot cross file systems.
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) {
    std::fprintf(stderr, "%s: %s\n", path.parent_path().c_str(), ec.message().c_str());
    return false;
  }
  const fs::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closes before testing the stream, since buffered bytes may only reach the disk here and a
    // full disk would otherwise go unnoticed. A failed open also ends up in this test, as the
    // write then does nothing.
    out.close();
    if (!out) {
      std::fprintf(stderr, "%s: cannot write: %s\n", temp.c_str(), std::strerror(errno));
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, path, ec);
  if (ec) {
    // The message is printed before the clean-up, because remove() overwrites `ec`.
    std::fprintf(stderr, "%s: %s\n", path.c_str(), ec.message().c_str());
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

// All sources are loaded before the first write, so one bad line in any of them leaves OUTDIR
// untouched. A failed write stops the loop, but files already renamed into place stay. Files from
// earlier builds are not removed.
int Build(const std::vector<std::string>& sources, const std::string& outDir) {
  cvq::Bank bank;
  if (!LoadSources(sources, bank)) {
    std::fputs("cvq: nothing written\n", stderr);
    return 1;
  }
  for (const auto& [key, entry] : bank.Files()) {
    const std::string name = cvq::QuestionFileName(key.first, key.second);
    if (!WriteFile(fs::path(outDir) / name, cvq::SerializeQuestionFile(entry.file))) return 1;
    std::printf("%s: %zu questions\n", name.c_str(), entry.file.questions.size());
  }
  return 0;
}

// Loads exactly as Build does, then lists the files in map order, by difficulty and then category.
int Check(const std::vector<std::string>& sources) {
  cvq::Bank bank;
  if (!LoadSources(sources, bank)) return 1;
  for (const auto& [key, entry] : bank.Files())
    std::printf("%s: %zu questions\n", cvq::QuestionFileName(key.first, key.second).c_str(),
                entry.file.questions.size());
  std::printf("%zu questions in %zu files\n", bank.QuestionCount(), bank.Files().size());
  return 0;
}

int Dump(const std::string& path) {
  std::string bytes, why;
  if (!ReadFile(path, bytes, why)) {
    std::fprintf(stderr, "%s: cannot read: %s\n", path.c_str(), why.c_str());
    return 1;
  }
  cvq::QuestionFile file;
  if (cvq::ParseQuestionFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file, &why) !=
      cvq::ReadResult::Ok) {
    std::fprintf(stderr, "%s: damaged question file: %s\n", path.c_str(), why.c_str());
    return 1;
  }
  for (const cvq::Question& q : file.questions) {
    std::string line = cvq::ToUtf8(q.text);
    // The answers keep their stored order, so a three-answer question prints as four fields with
    // three TABs.
    for (const std::string& a : q.answers) line += "\t" + cvq::ToUtf8(a);
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "build" && args.size() >= 2) {
    // The last argument is the output folder: `build a.txt b.txt out` leaves a.txt and b.txt as
    // sources. A known command with the wrong number of arguments falls through to the usage text.
    const std::string outDir = args.back();
    args.pop_back();
    return Build(args, outDir);
  }
  if (command == "dump" && args.size() == 1) return Dump(args[0]);
  if (command == "check" && !args.empty()) return Check(args);
  return Usage();
}
