// Whole main games at different payout levels, the set-up's prize ladder, the
// lost game through PlayGame, and the question fetch's bound.
#include <map>

#include "GameFixture.h"

namespace game_test {
namespace {

// The allowance tables of the game plan: a plan value 0 to 4 to helps.
const int TryAgainsFor[5] = {0, 1, 1, 1, 2};
const int PassesFor[5] = {0, 1, 1, 2, 2};

class WholeGame : public GameTest {
 protected:
  void StartAt(float balance) {
    WriteMeterFileWithBalance(balance);
    Start(false, false);
  }
  // Plays the main game with every answer right, noting the helps at the first screen.
  void PlayMainGame() {
    player.onFrame = [this] {
      if (player.screens == 0 && CountdownRunning() && startTryAgains < 0) {
        startTryAgains = TryAgainsLeft;
        startPasses = PassesLeft;
      }
    };
    PlanGame(GetGamesPlayed());
    GameLoop();
  }
  // The difficulties asked, round by round.
  std::map<int32_t, std::vector<int>> DifficultiesByRound() const {
    std::map<int32_t, std::vector<int>> rounds;
    for (std::size_t i = 0; i < bank.fetches.size(); ++i)
      rounds[bank.fetches[i].round].push_back(bank.Difficulty(i));
    return rounds;
  }
  int startTryAgains = -1, startPasses = -1;
};

TEST_F(WholeGame, LevelZeroAsksFiveQuestionsARoundAtProfileSix) {
  StartAt(2500.0f);
  ASSERT_EQ(GetPayoutLevel(), 0);
  PlayMainGame();
  EXPECT_EQ(GetGameState(), GameBonusNext);
  EXPECT_EQ(CurrentRound, 4);
  EXPECT_EQ(DifficultyProfile, 6);
  auto rounds = DifficultiesByRound();
  EXPECT_EQ(rounds[1], (std::vector<int>{0, 2, 3, 3, 4}));
  EXPECT_EQ(rounds[2], (std::vector<int>{4, 4, 4, 4, 4}));
  EXPECT_EQ(rounds[3], (std::vector<int>{4, 4, 4, 4, 4}));
  EXPECT_EQ(rounds.size(), 3u);
  EXPECT_EQ(Meters[9], 15);
  // Table A: the main-game rungs carry no money; the last one or two pay.
  const std::vector<int32_t> ladder(PrizeLadder, PrizeLadder + 7);
  EXPECT_TRUE(ladder == (std::vector<int32_t>{-1, -2, -3, -4, -5, 100, 200}) ||
              ladder == (std::vector<int32_t>{-1, -2, -3, -4, -5, -6, 100}));
  // A level-0 plan gives no helps, and every extra help there is a pass.
  EXPECT_EQ(startTryAgains, 0);
  EXPECT_EQ(startPasses, 0);
  EXPECT_EQ(TryAgainsLeft, 0);
  EXPECT_EQ(PassesLeft, 3);
}

TEST_F(WholeGame, LevelsThreeAndSixAskThreeThreeAndFour) {
  struct Case {
    float balance;
    int level;
    // Per profile: the difficulties of rounds 1 to 3.
    std::map<int, std::vector<std::vector<int>>> plans;
  } cases[] = {
      {0.0f, 3, {{3, {{0, 0, 0}, {1, 1, 2}, {2, 2, 3, 3}}}, {4, {{0, 0, 0}, {1, 2, 2}, {2, 3, 3, 3}}}}},
      {-5000.0f, 6, {{0, {{0, 0, 0}, {1, 1, 1}, {1, 1, 2, 2}}}, {1, {{0, 0, 0}, {1, 1, 1}, {1, 2, 2, 2}}}}},
  };
  for (const Case& c : cases) {
    StartAt(c.balance);
    ASSERT_EQ(GetPayoutLevel(), c.level);
    PlayMainGame();
    EXPECT_EQ(GetGameState(), GameBonusNext) << c.level;
    EXPECT_EQ(CurrentRound, 4);
    ASSERT_EQ(c.plans.count(DifficultyProfile), 1u) << "profile " << int(DifficultyProfile);
    auto rounds = DifficultiesByRound();
    const auto& plan = c.plans.at(DifficultyProfile);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(rounds[r], plan[r - 1]) << "level " << c.level << " round " << r;
    // The plan's helps at the start, and one extra help after each round.
    EXPECT_EQ(startTryAgains, TryAgainsFor[PlanTryAgain]);
    EXPECT_EQ(startPasses, PassesFor[PlanPass]);
    EXPECT_EQ(TryAgainsLeft + PassesLeft, startTryAgains + startPasses + 3);
    EXPECT_EQ(RemovesLeft, 0);
    EXPECT_EQ(Meters[9], 10);
    EndGamePlan();
    TearDown();
    bank.fetches.clear();
    player = Player{};
    startTryAgains = startPasses = -1;
  }
}

TEST_F(WholeGame, ThePrizeLadderFollowsTheBalanceBand) {
  struct Case {
    float balance;
    std::vector<int32_t> ladder;
  } cases[] = {
      {-199.5f, {-1, -2, -3, 100, 200, 300, 400}},
      {-200.0f, {-1, -2, -3, 100, 300, 400, 500}},
      {-300.0f, {-1, -2, -3, 200, 300, 400, 500}},
      {-5000.0f, {-1, -2, -3, 200, 300, 400, 500}},  // level 6
  };
  StartAt(0.0f);
  for (const Case& c : cases) {
    WriteMeterFileWithBalance(c.balance);
    LoadMeters();
    SetUpGame();
    EXPECT_EQ(std::vector<int32_t>(PrizeLadder, PrizeLadder + 7), c.ladder) << c.balance;
    EXPECT_EQ(GetGameState(), GameInProgress);
    EXPECT_TRUE(FirstQuestion);
    EXPECT_EQ(CurrentRound, 1);
  }
}

TEST_F(WholeGame, AWrongAnswerInRoundTwoLosesTheGame) {
  StartAt(0.0f);
  player.plan = [](int screen) { return std::vector<Move>{screen < 4 ? Move::Right : Move::Wrong}; };
  GameWin = 77;
  PlayGame();
  EXPECT_EQ(GetGameState(), GameNone);
  EXPECT_EQ(GameWin, 0);
  EXPECT_EQ(CurrentRound, 2);
  EXPECT_EQ(RoundQuestion, 1);
  EXPECT_EQ(bank.fetches.size(), 5u);
  EXPECT_EQ(Meters[9], 4);
  EXPECT_EQ(Meters[10], 1);
  EXPECT_FALSE(GamePlanned);  // the plan is closed
}

TEST_F(WholeGame, OnlyTheFirstQuestionOfAGameHasTheFreeTryAgain) {
  StartAt(2500.0f);  // level 0: no try again from the plan
  // Two wrong answers struck out on the first question, then right; the
  // second question's wrong answer ends the game.
  player.plan = [](int screen) {
    return screen == 0 ? std::vector<Move>{Move::Wrong, Move::Wrong, Move::Right} : std::vector<Move>{Move::Wrong};
  };
  PlayGame();
  EXPECT_EQ(GetGameState(), GameNone);
  EXPECT_EQ(bank.fetches.size(), 2u);
  EXPECT_EQ(Meters[9], 1);
  EXPECT_EQ(Meters[10], 1);
  EXPECT_EQ(TryAgainsLeft, 0);
}

TEST_F(WholeGame, AQuestionFileThatKeepsRepeatingIsGivenUpWithALogLine) {
  StartAt(0.0f);
  bank.repeat = "/sport.cvq";  // category 6 gives the same empty text every time
  PreviousQuestion[0] = '\0';
  uint8_t category = 6;
  FetchFreshQuestion(2, category);
  EXPECT_EQ(category, 7);  // the next category at the same difficulty
  EXPECT_EQ(bank.fetches.size(), std::size_t(FetchRepeatLimit) + 1);
  EXPECT_STREQ(PreviousQuestion, QuestionText);
  EXPECT_NE(std::string(QuestionText).find("Questions//2//generalKnowledge.cvq"), std::string::npos);
  const std::string log = testing_support::ReadFile("~system/logs/Tapwise.txt");
  EXPECT_NE(log.find("difficulty 2 category 6"), std::string::npos);

  // Every file repeating: the game goes on with what it has, once through the categories.
  bank.repeat = "Questions";
  bank.fetches.clear();
  PreviousQuestion[0] = '\0';
  category = 3;
  FetchFreshQuestion(4, category);
  EXPECT_EQ(bank.fetches.size(), std::size_t(FetchRepeatLimit) * 8);
  EXPECT_STREQ(QuestionText, "");
}

TEST_F(WholeGame, AGameRunsToItsEndWithoutAnyPictureFile) {
  StartAt(0.0f);  // Start wrote no pictures
  player.plan = [](int) { return std::vector<Move>{Move::Right}; };
  const uint32_t t0 = headless::PeekClock();
  PlayGame();
  // Every answer right: through the bonus game to the top rung.
  EXPECT_EQ(GetGameState(), GameWon);
  EXPECT_EQ(CurrentRound, 8);
  EXPECT_EQ(GameWin, PrizeLadder[6]);
  EXPECT_TRUE(DisplayReady());
  EXPECT_GT(headless::PeekClock() - t0, 60000u);
}

}  // namespace
}  // namespace game_test
