// The bank's source lines, fed straight to the parser the cvq tool uses.
#include <gtest/gtest.h>

#include "Source.h"

namespace {

using cvq::Bank;

// Parses the text into a new bank under the name "bank.txt", which is why the expected messages
// start with "bank.txt:" and a line number. The bank is handed out only on request and replaces
// what the caller's bank held.
std::vector<std::string> Errors(const std::string& text, Bank* bankOut = nullptr) {
  Bank bank;
  std::vector<std::string> errors;
  bank.AddSource("bank.txt", text, errors);
  if (bankOut) *bankOut = bank;
  return errors;
}

TEST(CvqSource, GoodLinesBecomeQuestionsOfTheirFile) {
  Bank bank;
  // The text mixes a byte order mark, a comment, an empty line, a line of blanks, a CRLF ending
  // and a last line with no newline. The literals are split after \xA3 because a hex escape takes
  // as many hex digits as follow, so the 5 would otherwise become part of it.
  const std::string text =
      "\xEF\xBB\xBF# a comment\n"
      "\n"
      "   \t \n"
      "0\tgeneralKnowledge\tHow many sides has a triangle?\tThree\tFour\tFive\r\n"
      "4\tsport\tHow much is a \xC2\xA3" "5 note worth?\t\xC2\xA3" "5\t\xC2\xA3" "10\t\xC2\xA3" "20\t\xC2\xA3" "50\n"
      "0\tgeneralKnowledge\tWhat colour is grass?\tGreen\tBlue\tRed";  // no final newline
  ASSERT_EQ(Errors(text, &bank), std::vector<std::string>{});
  ASSERT_EQ(bank.Files().size(), 2u);
  // Files are keyed by difficulty and category number; generalKnowledge is 7 and sport is 6. The
  // two general knowledge lines stand either side of the sport line and must still land in one
  // file, in source order.
  const auto& gk = bank.Files().at({0, 7}).file;
  EXPECT_EQ(gk.answerCount, 3);
  ASSERT_EQ(gk.questions.size(), 2u);
  EXPECT_EQ(gk.questions[0].text, "How many sides has a triangle?");
  EXPECT_EQ(gk.questions[0].answers, (std::vector<std::string>{"Three", "Four", "Five"}));  // CR dropped
  const auto& sport = bank.Files().at({4, 6}).file;
  EXPECT_EQ(sport.answerCount, 4);
  EXPECT_EQ(sport.questions[0].text, "How much is a \xA3" "5 note worth?");  // one byte in the code page
  EXPECT_EQ(sport.questions[0].answers[0], "\xA3" "5");
  EXPECT_EQ(cvq::QuestionFileName(4, 6), "Questions/4/sport.cvq");
}

TEST(CvqSource, TextsUpToTheBufferLimitsAreAccepted) {
  // 199 bytes of question and 99 of answer in the code page; the pound sign is
  // two bytes of UTF-8 but one in the file.
  const std::string question = std::string(197, 'q') + "\xC2\xA3?";
  // This makes 99 bytes in the code page but 100 in UTF-8, and the question 199 against 200. A
  // limit applied before the conversion would refuse both.
  const std::string answer = std::string(98, 'a') + "\xC2\xA3";
  Bank bank;
  ASSERT_EQ(Errors("5\tpopMusic\t" + question + "\t" + answer + "\tb\tc\td\n", &bank), std::vector<std::string>{});
  EXPECT_EQ(bank.Files().at({5, 4}).file.questions[0].text.size(), 199u);
  EXPECT_EQ(bank.Files().at({5, 4}).file.questions[0].answers[0].size(), 99u);
}

TEST(CvqSource, EachKindOfBadLineIsReportedWithItsLine) {
  struct Case {
    std::string line;
    std::string message;  // a part of the message after "bank.txt:2: "
  };
  // Carries its own tabs at both ends, so it fits between a category and the first answer.
  const std::string q = "\tWho?\t";
  // The answer counts miss on both sides: difficulty 1 takes 3 and gets 2, difficulty 4 takes 4
  // and gets 3, difficulty 5 gets 5. The question of 198 letters and two pound signs is 202 bytes
  // of UTF-8 but must be reported as 200, the length after conversion. The last case also has too
  // few answers, yet the encoding error is the one expected, so that check has to come before the
  // count.
  const Case cases[] = {
      {"6\tsport" + q + "A\tB\tC", "unknown difficulty \"6\""},
      {"x\tsport" + q + "A\tB\tC", "unknown difficulty"},
      {"10\tsport" + q + "A\tB\tC", "unknown difficulty \"10\""},
      {"1\tSport" + q + "A\tB\tC", "unknown category \"Sport\""},
      {"1\tmusic" + q + "A\tB\tC", "unknown category"},
      {"1\tsport", "wrong number of answers"},
      {"1\tsport" + q + "A\tB", "wrong number of answers: difficulty 1 takes 3"},
      {"2\tsport" + q + "A\tB\tC\tD", "found 4"},
      {"4\tsport" + q + "A\tB\tC", "difficulty 4 takes 4"},
      {"5\tsport" + q + "A\tB\tC\tD\tE", "found 5"},
      {"0\tsport\t\tA\tB\tC", "empty question"},
      {"0\tsport" + q + "\tB\tC", "correct answer is empty"},
      {"0\tsport" + q + "A\tB\t", "wrong answer 2 is empty"},
      {"0\tsport\t" + std::string(200, 'q') + "\tA\tB\tC", "question is 200 bytes, at most 199"},
      {"0\tsport\t" + std::string(198, 'q') + "\xC2\xA3\xC2\xA3\tA\tB\tC", "question is 200 bytes"},
      {"0\tsport" + q + std::string(100, 'a') + "\tB\tC", "correct answer is 100 bytes, at most 99"},
      {"4\tsport" + q + "A\tB\tC\t" + std::string(100, 'd'), "wrong answer 3 is 100 bytes"},
      {"0\tsport" + q + "A\tB\tA", "wrong answer 2 repeats the correct answer"},
      {"0\tsport" + q + "A\tB\tB", "wrong answer 2 repeats wrong answer 1"},
      {"0\tsport\tCaf\xC3\xA9?\tA\tB\tC", "character U+00E9"},
      {"0\tsport\t\xE2\x80\x9CWho\xE2\x80\x9D?\tA\tB\tC", "character U+201C"},
      {"0\tsport" + q + "\xE2\x82\xAC" "5\tB\tC", "character U+20AC"},  // the euro has no glyph
      {"0\tsport" + q + "A\x01\tB\tC", "character U+0001"},
      {"0\tsport" + q + "A\x7F\tB\tC", "character U+007F"},
      {"0\tsport" + q + "A\xA3\tB\tC", "invalid UTF-8"},             // Latin-1, not UTF-8
      {"0\tsport" + q + "A\xC0\xA3\tB\tC", "invalid UTF-8"},          // overlong
      {"0\tsport" + q + "A\xED\xA0\x80\tB\tC", "invalid UTF-8"},      // a surrogate
      {"0\tsport" + q + "A\xE2\x82", "invalid UTF-8"},                // cut short
  };
  for (const Case& c : cases) {
    const std::vector<std::string> errors = Errors("# header\n" + c.line + "\n0\tsport\tFine?\tA\tB\tC\n");
    ASSERT_EQ(errors.size(), 1u) << c.line;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(errors[0].rfind("bank.txt:2: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0] << "\n  wanted: " << c.message;
  }
}

TEST(CvqSource, DuplicateQuestionOfOneFileIsAnErrorAcrossSources) {
  Bank bank;
  std::vector<std::string> errors;
  // Both sources go into the same bank, which has to remember where each question was first seen
  // in order to name a.txt:1 later.
  bank.AddSource("a.txt", "1\tsport\tWho won?\tA\tB\tC\n", errors);
  bank.AddSource("b.txt",
                 "2\tsport\tWho won?\tA\tB\tC\n"      // another difficulty: another file, fine
                 "1\tshowbiz\tWho won?\tA\tB\tC\n"    // another category: fine
                 "1\tsport\tWho won?\tX\tY\tZ\n",     // the same file again
                 errors);
  ASSERT_EQ(errors.size(), 1u);
  // The repeated line has other answers, X, Y and Z, so the question text alone decides what a
  // duplicate is. The message names the later place first, then the earlier one.
  EXPECT_EQ(errors[0], "b.txt:3: duplicate question in Questions/1/sport.cvq (first at a.txt:1)");
  // One question from a.txt and two from b.txt; the refused duplicate is not counted.
  EXPECT_EQ(bank.QuestionCount(), 3u);
}

TEST(CvqSource, EveryBadLineIsReportedNotOnlyTheFirst) {
  const auto errors = Errors("0\tsport\tA?\t1\t2\n0\tsport\tB?\t1\t2\t3\n9\tsport\tC?\t1\t2\t3\n");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].rfind("bank.txt:1: ", 0), 0u);
  EXPECT_EQ(errors[1].rfind("bank.txt:3: ", 0), 0u);
}

}  // namespace
