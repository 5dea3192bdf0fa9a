/*
 * Turns tab-separated question text into checked questions, grouped by difficulty and category.
 * Bank::AddSource takes the text line by line, converts each line with ToCodePage, splits it at
 * the tabs, tests the fields and stores the question in files_. A bad line adds one message to the
 * caller's list and is skipped, so a single pass reports the problems of the whole text. Because
 * files_ outlives the call, duplicates are also found between sources added one after another.
 * ToUtf8 turns stored bytes back into UTF-8 for the messages.
 */
#include "Source.h"

#include <cstdint>

namespace cvq {

// The position is the category number used as a key in files_, and the spelling is both what a
// source line must contain and the file's name. Matching is exact, including case.
const char* const kCategoryNames[kCategories] = {
    "artAndLiterature", "showbiz", "peopleAndPlaces", "foodAndDrink",
    "popMusic",         "scienceAndNature", "sport",  "generalKnowledge",
};

// Difficulty 2 and category 4 give "Questions/2/popMusic.cvq". The category is used as an index
// unchecked, so it must be from 0 to kCategories - 1.
std::string QuestionFileName(int difficulty, int category) {
  return "Questions/" + std::to_string(difficulty) + "/" + kCategoryNames[category] + ".cvq";
}

std::size_t Bank::QuestionCount() const {
  std::size_t n = 0;
  for (const auto& [key, entry] : files_) n += entry.file.questions.size();
  return n;
}

namespace {

// Decodes one line of UTF-8 into the game's code page. Returns an empty
// message on success.
std::string ToCodePage(const std::string& line, std::string& out) {
  out.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    const uint8_t b = uint8_t(line[i]);
    uint32_t cp;
    std::size_t len;
    if (b < 0x80) {
      cp = b;
      len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      // The lead byte gives its low bits and each following byte adds six. The pound sign C2 A3
      // starts as 2, then becomes 2 << 6 | 0x23 = 0xA3.
      cp = b & 0x1F;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      len = 4;
    } else {
      return "invalid UTF-8 at byte " + std::to_string(i + 1);
    }
    // Must precede the loop below, which would otherwise read past a character cut off by the end
    // of the line.
    if (i + len > line.size()) return "invalid UTF-8 at byte " + std::to_string(i + 1);
    for (std::size_t k = 1; k < len; ++k) {
      const uint8_t c = uint8_t(line[i + k]);
      if ((c & 0xC0) != 0x80) return "invalid UTF-8 at byte " + std::to_string(i + 1);
      cp = cp << 6 | (c & 0x3F);
    }
    // The smallest code point each length may carry, indexed by len. C0 AF would decode to 0x2F in
    // two bytes and is refused, as are surrogates and values above 0x10FFFF.
    static const uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return "invalid UTF-8 at byte " + std::to_string(i + 1);
    if (cp == '\t' || (cp >= 0x20 && cp <= 0x7E)) {
      out.push_back(char(cp));
    } else if (cp == 0xA3) {
      // One byte here against two in UTF-8, so the length limits checked later count the game's
      // bytes.
      out.push_back(char(0xA3));
    } else {
      char hex[16];
      static const char digits[] = "0123456789ABCDEF";
      int n = 0;
      // Four digits up to U+FFFF, six above: 0xE9 prints as 00E9, 0x1F600 as 01F600.
      for (int shift = cp > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) hex[n++] = digits[(cp >> shift) & 0xF];
      hex[n] = '\0';
      return "character U+" + std::string(hex) + " at byte " + std::to_string(i + 1) +
             " has no glyph in the game's fonts (only printable ASCII and the pound sign)";
    }
    i += len;
  }
  return {};
}

// Keeps empty fields, so "a\t\tb" gives three. The result has at least one field even for an empty
// string, which lets AddSource read f[0] without a test.
std::vector<std::string> SplitTabs(const std::string& s) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = s.find('\t', start);
    fields.push_back(s.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// An empty string counts as blank, so AddSource never looks at line[0] of an empty line.
bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

void Bank::AddSource(const std::string& name, const std::string& text, std::vector<std::string>& errors) {
  std::size_t pos = 0;
  int lineNo = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // Steps over the newline. A newline at the end of the text therefore starts no extra line.
    pos = end + 1;
    ++lineNo;
    // Left in place, the mark would hide a leading "#" or difficulty digit.
    if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // a byte-order mark
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (IsBlank(line) || line[0] == '#') continue;

    const std::string where = name + ":" + std::to_string(lineNo);
    auto error = [&](const std::string& message) { errors.push_back(where + ": " + message); };

    std::string bytes;
    if (std::string why = ToCodePage(line, bytes); !why.empty()) {
      error(why);
      continue;
    }
    const std::vector<std::string> f = SplitTabs(bytes);
    // The one-character test makes the digit arithmetic below sufficient and refuses forms such as
    // "03".
    if (f[0].size() != 1 || f[0][0] < '0' || f[0][0] > '5') {
      error("unknown difficulty \"" + ToUtf8(f[0]) + "\" (0 to 5)");
      continue;
    }
    const int difficulty = f[0][0] - '0';
    if (f.size() < 2) {
      error("no category");
      continue;
    }
    int category = -1;
    for (int c = 0; c < kCategories; ++c)
      if (f[1] == kCategoryNames[c]) category = c;
    if (category < 0) {
      error("unknown category \"" + ToUtf8(f[1]) + "\"");
      continue;
    }
    const int wanted = AnswersAt(difficulty);
    // The first three fields are difficulty, category and question. The size is tested first
    // because a shorter line has no answers, and the count must not go below 0.
    const int given = f.size() < 3 ? 0 : int(f.size()) - 3;
    if (f.size() < 3 || given != wanted) {
      error("wrong number of answers: difficulty " + std::to_string(difficulty) + " takes " +
            std::to_string(wanted) + " (the correct one, then " + std::to_string(wanted - 1) + " wrong), found " +
            std::to_string(given));
      continue;
    }
    Question q;
    q.text = f[2];
    q.answers.assign(f.begin() + 3, f.end());
    if (q.text.empty()) {
      error("empty question");
      continue;
    }
    if (q.text.size() > kMaxQuestionBytes) {
      error("question is " + std::to_string(q.text.size()) + " bytes, at most " + std::to_string(kMaxQuestionBytes));
      continue;
    }
    // A continue inside the loops below would only move on to the next answer, so the flag carries
    // the failure out to the line loop.
    bool bad = false;
    for (int a = 0; a < wanted && !bad; ++a) {
      const std::string& s = q.answers[a];
      const std::string which = a == 0 ? "correct answer" : "wrong answer " + std::to_string(a);
      if (s.empty()) {
        error(which + " is empty");
        bad = true;
      } else if (s.size() > kMaxAnswerBytes) {
        error(which + " is " + std::to_string(s.size()) + " bytes, at most " + std::to_string(kMaxAnswerBytes));
        bad = true;
      } else {
        // Compares with the earlier answers only, which covers each pair once. The bytes must be
        // equal: "Rome" and "rome" count as different.
        for (int b = 0; b < a && !bad; ++b)
          if (q.answers[b] == s) {
            error(which + " repeats " + (b == 0 ? std::string("the correct answer") : "wrong answer " + std::to_string(b)));
            bad = true;
          }
      }
    }
    if (bad) continue;

    // Creates the entry on first use. It comes after the field checks, so a line rejected by them
    // leaves no empty file behind.
    Entry& entry = files_[{difficulty, category}];
    entry.file.answerCount = wanted;
    // Only the question text within one difficulty and category is compared; the same question may
    // appear in another file.
    if (auto it = entry.seen.find(q.text); it != entry.seen.end()) {
      error("duplicate question in " + QuestionFileName(difficulty, category) + " (first at " + it->second + ")");
      continue;
    }
    // Has to come before the move below, after which q.text no longer holds the question.
    entry.seen.emplace(q.text, where);
    entry.file.questions.push_back(std::move(q));
  }
}

std::string ToUtf8(const std::string& text) {
  std::string out;
  for (char ch : text) {
    const uint8_t b = uint8_t(ch);
    if (b < 0x80) {
      out.push_back(ch);
    } else {  // Latin-1 above 0x7F; the bank only ever holds 0xA3
      // Splits the byte into its top two and low six bits: 0xA3 becomes 0xC0 | 2 = 0xC2, then 0x80
      // | 0x23 = 0xA3.
      out.push_back(char(0xC0 | b >> 6));
      out.push_back(char(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

}  // namespace cvq
