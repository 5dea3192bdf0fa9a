// tapwise-assets check [--json] DIR: every file the game loads, read from DIR
// through the game's own readers: the bitmap-resource reader of the display,
// the sprite library's picture loader, the media checks (WAV chunk reader,
// MP3 player, clip player) and the question-file reader of the extraction
// libraries. Each file is listed with what it holds or why it fails; the exit
// status is 1 when any fails.
//
// The readers take names relative to the working folder, as the game does,
// so the check runs inside DIR.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>

#include "CvqFormat.h"
#include "Pack.h"
#include "check_media.h"
#include "display/Bitmaps.h"
#include "platform/Files.h"
#include "sprites/SpriteLibrary.h"

namespace {

using pack::Kind;
using pack::PackFile;

struct Report {
  std::string path;  // as the game's name resolves, relative to DIR
  Kind kind;
  bool ok = false;
  std::string error;
  int64_t width = -1, height = -1, frames = -1, ms = -1, questions = -1;
  std::string detail;  // for the listing: format, answers, ...
};

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// A strip must hold its frames exactly: the game cuts it into height / frames
// rows a frame, and rows left over (or a frame count above the height) mean
// the file was drawn for another count.
void CheckFrames(Report& r, int32_t frames) {
  r.frames = frames;
  if (r.height < frames || r.height % frames != 0)
    r.error = Printf("%lld rows do not make %d frames of equal height", (long long)r.height, frames);
}

void CheckResource(const PackFile& f, Report& r) {
  int32_t type = 0;
  for (const BitmapResource* b = BitmapResourceTable; b->id != 0; ++b)
    if (b->id == f.resourceId) type = b->fileType;
  const char* why = nullptr;
  plat::Surface* s = DecodeBitmapFile(f.name.c_str(), type, 32, &why);
  if (!s) {
    r.error = why ? why : "refused by the bitmap reader";
    return;
  }
  r.width = s->width;
  r.height = s->height;
  r.detail = type == 2 ? "PCX" : "BMP";
  plat::ReleaseSurface(s);
  CheckFrames(r, f.frames);
}

void CheckPicture(const PackFile& f, Report& r) {
  plat::Surface* s = LoadImageFile(f.name.c_str(), f.frames);
  if (!s) {
    r.error = "refused by the picture loader";
    return;
  }
  r.width = s->width;
  r.height = s->height;
  plat::ReleaseSurface(s);
  CheckFrames(r, f.frames);
}

void CheckQuestions(const PackFile& f, Report& r) {
  std::vector<uint8_t> bytes;
  if (!plat::ReadWholeFile(f.name.c_str(), bytes)) {
    r.error = "cannot be read";
    return;
  }
  cvq::QuestionFile file;
  std::string why;
  if (cvq::ParseQuestionFile(bytes.data(), bytes.size(), file, &why) != cvq::ReadResult::Ok) {
    r.error = why.empty() ? "damaged" : why;
    return;
  }
  r.questions = int64_t(file.questions.size());
  r.detail = Printf("%d answers", file.answerCount);
  // Difficulties 0 to 3 are asked through the three-answer library, 4 through
  // the four-answer one.
  const bool four = f.name.find("//4//") != std::string::npos;
  if (file.answerCount != (four ? 4 : 3))
    r.error = Printf("holds %d-answer questions, the game asks this file for %d", file.answerCount, four ? 4 : 3);
  else if (file.questions.empty())
    r.error = "holds no questions";
}

void FromMedia(const MediaCheck& m, const PackFile& f, Report& r) {
  r.ok = m.ok;
  if (!m.ok) r.error = m.detail;
  r.detail = m.detail;
  if (!m.ok) return;
  if (f.kind == Kind::Effect) {
    r.ms = m.ms;
  } else if (f.kind == Kind::Music) {
    r.ms = m.ms;
    if (r.ms >= 0 && r.ms < f.minMs) {
      r.ok = false;
      r.error = Printf("lasts %lld ms; the game loops it up to %d ms", (long long)r.ms, f.minMs);
    }
  } else if (f.kind == Kind::Clip) {
    r.frames = m.frames;
    r.width = m.width;
    r.height = m.height;
  }
}

std::string Json(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      out += Printf("\\u%04x", c);
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

void PrintJson(const std::vector<Report>& reports) {
  std::printf("{\"files\": [");
  for (std::size_t i = 0; i < reports.size(); ++i) {
    const Report& r = reports[i];
    std::printf("%s\n  {\"path\": %s, \"kind\": %s, \"ok\": %s", i ? "," : "", Json(r.path).c_str(),
                Json(pack::KindName(r.kind)).c_str(), r.ok ? "true" : "false");
    if (!r.ok) std::printf(", \"error\": %s", Json(r.error).c_str());
    if (r.width >= 0) std::printf(", \"width\": %lld, \"height\": %lld", (long long)r.width, (long long)r.height);
    if (r.frames >= 0) std::printf(", \"frames\": %lld", (long long)r.frames);
    if (r.ms >= 0) std::printf(", \"ms\": %lld", (long long)r.ms);
    if (r.questions >= 0) std::printf(", \"questions\": %lld", (long long)r.questions);
    std::printf("}");
  }
  std::printf("\n]}\n");
}

void PrintText(const std::vector<Report>& reports) {
  for (const Report& r : reports) {
    std::string what;
    if (r.width >= 0) what = Printf("%lld x %lld", (long long)r.width, (long long)r.height);
    if (r.frames >= 0) what += Printf("%s%lld frame%s", what.empty() ? "" : ", ", (long long)r.frames, r.frames == 1 ? "" : "s");
    if (r.questions >= 0) what += Printf("%lld questions, %s", (long long)r.questions, r.detail.c_str());
    if (r.kind == Kind::Effect || r.kind == Kind::Music) what = r.detail;
    if (r.kind == Kind::Resource && r.ok) what = r.detail + ", " + what;
    std::printf("%-4s  %-9s  %s  %s\n", r.ok ? "ok" : "FAIL", pack::KindName(r.kind), r.path.c_str(),
                r.ok ? what.c_str() : r.error.c_str());
  }
}

}  // namespace

int CheckPack(const std::string& dir, bool json) {
  if (chdir(dir.c_str()) != 0) {
    std::fprintf(stderr, "tapwise-assets: cannot open the folder %s\n", dir.c_str());
    return 1;
  }
  InitSpriteLibrary(nullptr);
  std::map<std::string, MediaCheck> media;
  for (const MediaCheck& m : CheckMedia()) media[m.file] = m;

  std::vector<Report> reports;
  int failed = 0;
  for (const PackFile& f : pack::PackFiles()) {
    Report r;
    r.kind = f.kind;
    r.path = plat::ResolveName(f.name.c_str());
    if (!plat::FileExists(f.name.c_str())) {
      r.error = "missing";
    } else {
      switch (f.kind) {
        case Kind::Resource: CheckResource(f, r); break;
        case Kind::Picture: CheckPicture(f, r); break;
        case Kind::Questions: CheckQuestions(f, r); break;
        case Kind::Effect:
        case Kind::Music:
        case Kind::Clip: {
          auto it = media.find(f.name);
          if (it == media.end())
            r.error = "not among the media checks";
          else
            FromMedia(it->second, f, r);
          break;
        }
      }
      if (f.kind != Kind::Effect && f.kind != Kind::Music && f.kind != Kind::Clip) r.ok = r.error.empty();
    }
    failed += r.ok ? 0 : 1;
    reports.push_back(r);
  }
  ShutdownSpriteLibrary();
  if (json)
    PrintJson(reports);
  else
    PrintText(reports);
  if (!json) std::printf("%d files, %d failed\n", int(reports.size()), failed);
  return failed ? 1 : 0;
}
