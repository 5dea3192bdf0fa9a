// The bonus game: what each ladder wins by the round it is lost in, the payout
// balance as rounds are completed, the difficulties by level and round, the
// fetch that draws its category again, and the carried phase of the pint flash.
#include "BonusFixture.h"

namespace bonus_test {
namespace {

class BonusGame : public BonusTest {
 protected:
  // Notes the payout balance at the first frame of each new round.
  void WatchRounds() {
    balanceAtRound.clear();
    lastRound = CurrentRound;
    player.onFrame = [this] {
      if (CurrentRound != lastRound) balanceAtRound[CurrentRound] = GetBalance();
      lastRound = CurrentRound;
    };
  }
  std::map<int32_t, float> balanceAtRound;
  int32_t lastRound = 0;
};

TEST_F(BonusGame, WinByTheRoundLostInAndTheBalanceAsRoundsComplete) {
  struct Case {
    const Ladder* ladder;
    int32_t lostIn;  // NeverLost: round 7 completed
    int32_t win;
  } cases[] = {
      {&LadderB2, 4, 0},   {&LadderB2, 5, 200}, {&LadderB2, 6, 300}, {&LadderB2, 7, 400},
      {&LadderB2, NeverLost, 500},
      {&LadderA0, 4, 0},   {&LadderA0, 5, 0},   {&LadderA0, 6, 0},   {&LadderA0, 7, 100},
      {&LadderA0, NeverLost, 200},
      {&LadderA1, 4, 0},   {&LadderA1, 5, 0},   {&LadderA1, 6, 0},   {&LadderA1, 7, 0},
      {&LadderA1, NeverLost, 100},
  };
  const float start = -100.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ladder rung 7 " << (*c.ladder)[6] << ", lost in round " << c.lostIn);
    EnterBonus(start, *c.ladder);
    LoseIn(c.lostIn);
    WatchRounds();
    GameWin = 12345;
    PlayBonusGame();

    EXPECT_EQ(GetGameState(), c.win > 0 ? GameWon : GameNone);
    EXPECT_EQ(GameWin, c.win);
    EXPECT_EQ(CurrentRound, c.lostIn);
    EXPECT_EQ(Meters[24], c.win > 0 ? 0 : 1);
    // Each completed round's prize is in the balance by the time the next round shows.
    float balance = start;
    for (int32_t r = 4; r < c.lostIn; ++r) {
      balance += float((*c.ladder)[std::size_t(r - 1)]);
      EXPECT_FLOAT_EQ(balanceAtRound[r + 1], balance) << "after round " << r;
    }
    EXPECT_FLOAT_EQ(GetBalance(), balance);
    // After the game the win is booked once more.
    RecordWin();
    EXPECT_FLOAT_EQ(GetBalance(), balance + float(c.win));
    EXPECT_EQ(Meters[25], c.win);
    EXPECT_EQ(Meters[33], c.win > 0 ? 1 : 0);

    TearDown();
    bank.fetches.clear();
    player = Player{};
  }
}

TEST_F(BonusGame, DifficultiesByLevelAndRoundWithTheLevelReadForEveryQuestion) {
  using Rounds = std::map<int32_t, std::vector<int>>;
  struct Case {
    float balance;
    const Ladder* ladder;
    Rounds difficulties;
  } cases[] = {
      // Level 1 all through (the rungs without money lower the balance a little):
      // the hard table in round 4 too.
      {1000.0f, &LadderA1, {{4, {3, 4, 4, 4, 4}}, {5, {3, 4, 4, 4, 4}}, {6, {3, 4, 4, 4, 4}}, {7, {3, 4, 4, 4, 4}}}},
      // Level 6: the easy table in round 4, the hard one from round 5 on.
      {-5000.0f, &LadderB2, {{4, {1, 1, 1, 1, 2}}, {5, {1, 2, 2, 3, 3}}, {6, {1, 2, 2, 3, 3}}, {7, {1, 2, 2, 3, 3}}}},
      // 390 is level 3; round 4's 200 makes it 590, level 2; round 5's 300
      // makes 890, level 1.
      {390.0f, &LadderB2, {{4, {1, 2, 3, 3, 4}}, {5, {2, 3, 4, 4, 4}}, {6, {3, 4, 4, 4, 4}}, {7, {3, 4, 4, 4, 4}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "balance " << c.balance);
    EnterBonus(c.balance, *c.ladder);
    LoseIn(NeverLost);
    PlayBonusGame();
    EXPECT_EQ(GetGameState(), GameWon);
    Rounds asked;
    for (std::size_t i = 0; i < bank.fetches.size(); ++i) asked[bank.fetches[i].round].push_back(bank.Difficulty(i));
    EXPECT_EQ(asked, c.difficulties);
    TearDown();
    bank.fetches.clear();
    player = Player{};
  }
}

TEST(BonusTables, DifficultyBySide) {
  // Levels 0 and 1 ask the hard table in round 4 as well.
  EXPECT_EQ(BonusDifficulty(0, 4, 0), 4);
  EXPECT_EQ(BonusDifficulty(1, 4, 0), 3);
  EXPECT_EQ(BonusDifficulty(2, 4, 0), 1);
  EXPECT_EQ(BonusDifficulty(2, 5, 0), 2);
  EXPECT_EQ(BonusDifficulty(6, 7, 4), 3);
}

TEST_F(BonusGame, EveryRepeatedFetchDrawsItsCategoryAgainAndTheRepeatsAreBounded) {
  EnterBonus(0.0f, LadderB2);
  // The sport file gives the same empty text each time, as the previous
  // question's: every draw of sport is followed by a new draw, never kept.
  bank.repeat = "/sport.cvq";
  int sportFetches = 0;
  for (int n = 0; n < 40; ++n) {
    PreviousQuestion[0] = '\0';
    const std::size_t before = bank.fetches.size();
    uint8_t category = 99;
    FetchBonusQuestion(3, category);
    for (std::size_t i = before; i < bank.fetches.size(); ++i)
      sportFetches += bank.fetches[i].path.find("/sport.cvq") != std::string::npos;
    EXPECT_NE(category, 6) << "fetch " << n;
    EXPECT_STRNE(QuestionText, "");
    EXPECT_STREQ(PreviousQuestion, QuestionText);
  }
  EXPECT_GT(sportFetches, 1);

  // Every file repeating: a bounded number of fetches over several
  // categories, one log line, and the game goes on with the text it has.
  bank.repeat = "Questions";
  bank.fetches.clear();
  PreviousQuestion[0] = '\0';
  uint8_t category = 0;
  FetchBonusQuestion(4, category);
  EXPECT_EQ(bank.fetches.size(), std::size_t(BonusFetchLimit));
  std::set<std::string> files;
  for (const Fetch& f : bank.fetches) files.insert(f.path);
  EXPECT_GT(files.size(), 4u);
  EXPECT_NE(testing_support::ReadFile("~system/logs/Tapwise.txt").find("in the bonus game"), std::string::npos);
}

// The flash of the next round's pint after rounds 4, 5 and 6: its first
// frame is labelled, then unlabelled, then labelled again, as the phase
// carries on from one flash to the next.
TEST_F(BonusGame, TheRoundPintFlashCarriesItsPhase) {
  EnterBonus(0.0f, LadderB2, true);
  LoseIn(NeverLost);
  std::map<int32_t, Rgb> firstFlash;  // round -> its pint's colour at the first flash frame
  int32_t round = CurrentRound;
  bool waiting = false;
  player.onFrame = [&] {
    if (CurrentRound != round) {
      round = CurrentRound;
      waiting = round <= 7;
    }
    if (!waiting) return;
    const PintCentre p = CentreOfPint(round);
    const Rgb c = ScreenAt(p.x, p.y);
    if (c.r == colour::FullPint.r && c.g == colour::FullPint.g) {
      firstFlash[round] = c;
      waiting = false;
    }
  };
  PlayBonusGame();
  ASSERT_EQ(firstFlash.size(), 3u);
  EXPECT_EQ(firstFlash[5], FrameColour(colour::FullPint, PintFrame(300)));  // labelled
  EXPECT_EQ(firstFlash[6], FrameColour(colour::FullPint, 0));
  EXPECT_EQ(firstFlash[7], FrameColour(colour::FullPint, PintFrame(500)));  // labelled
  EXPECT_TRUE(BonusFlashPhase);  // three flashes of seven flips from false
  // Round 7 done: every bonus pint is a mat with its empty glass, no rung marked.
  const PintCentre p = CentreOfPint(7);
  EXPECT_EQ(ScreenAt(p.x, p.y + 10), colour::Glass);
}

}  // namespace
}  // namespace bonus_test
