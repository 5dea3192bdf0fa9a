// The question screen's outcomes, the countdown, the help boxes, the pints,
// the extra help and the win plan.
#include "GameFixture.h"
#include "display/Transitions.h"

namespace game_test {
namespace {

// Runs single question screens and the countdown directly, without a game set up around them, so
// each test fills in the round, the helps and the first question itself.
class QuestionScreen : public GameTest {
 protected:
  void SetUp() override { Start(false, false); }
};

// Each case plays one call of RunQuestionScreen with scripted moves and compares the result, the
// helps left, the meters, the sounds and the fetches.
TEST_F(QuestionScreen, OutcomesAndTheMetersTheyCount) {
  struct Case {
    const char* what;
    bool first;
    uint8_t tryAgains, passes;
    // One list of moves for each question shown. A pass brings a new question and so needs a
    // second list, while a struck-out wrong answer stays on the same screen and in the same list.
    std::vector<std::vector<Move>> screens;
    uint8_t result;
    uint8_t tryAgainsAfter, passesAfter;
    int timedOut, right, wrong;  // meters 8, 9, 10
    std::set<uint8_t> heard;
    // Counts the fetch made by the test itself before the screen opens: 1 without a pass, 2 when a
    // pass replaces the question.
    std::size_t fetches;
  } cases[] = {
      {"right", false, 0, 0, {{Move::Right}}, QuestionRight, 0, 0, 0, 1, 0, {Effect::Correct}, 1},
      {"wrong", false, 0, 0, {{Move::Wrong}}, QuestionLost, 0, 0, 0, 0, 1, {Effect::InCorrect}, 1},
      {"free try again on the first question", true, 0, 0, {{Move::Wrong, Move::Wrong, Move::Right}},
       QuestionRight, 0, 0, 0, 1, 0, {Effect::TryAgain, Effect::Correct}, 1},
      {"try again with one left", false, 1, 0, {{Move::Wrong, Move::Wrong}}, QuestionLost, 0, 0, 0, 0, 1,
       {Effect::TryAgain, Effect::InCorrect}, 1},
      {"pass, then a second pass refused", false, 0, 1, {{Move::Pass}, {Move::Pass, Move::Right}}, QuestionRight, 0,
       0, 0, 1, 0, {Effect::Button, Effect::Correct}, 2},
      {"time-out", false, 2, 2, {{Move::Wait}}, QuestionLost, 2, 2, 1, 0, 0, {Effect::Button}, 1},
  };
  for (const Case& c : cases) {
    SetGameState(GameInProgress);
    CurrentRound = 2;
    RoundQuestion = 0;
    FirstQuestion = c.first;
    TryAgainsLeft = c.tryAgains;
    PassesLeft = c.passes;
    // Must come before the fetch below, so that fetches[0] is this case's first question and not
    // one from the previous case.
    bank.fetches.clear();
    uint8_t category = 5;
    FetchFreshQuestion(1, category);
    const std::string firstText = QuestionText;
    // The meters run on from case to case, so only the differences to these values are compared.
    const int32_t before[3] = {Meters[8], Meters[9], Meters[10]};
    std::set<uint8_t> heard;
    // A new Player starts again at screen 0. It has to be assigned before plan and onFrame are
    // set, because the assignment replaces both.
    player = Player{};
    // at() throws if the screen asks for more questions than the case planned, so an unexpected
    // extra question fails the test.
    player.plan = [&c](int screen) { return c.screens.at(std::size_t(screen)); };
    // Sounds are sampled at each frame, and the set keeps an id once however long it plays.
    player.onFrame = [&heard] {
      for (uint8_t id : {Effect::Correct, Effect::InCorrect, Effect::TryAgain, Effect::Button})
        if (IsSoundPlaying(id)) heard.insert(id);
    };
    const uint32_t t0 = headless::PeekClock();
    // Difficulty 1 is the one fetched above; the replacement after a pass is expected from the
    // same file.
    const uint8_t result = RunQuestionScreen(1, category, false, false);

    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(player.screens, int(c.screens.size())) << c.what;
    EXPECT_EQ(TryAgainsLeft, c.tryAgainsAfter) << c.what;
    EXPECT_EQ(PassesLeft, c.passesAfter) << c.what;
    EXPECT_EQ(Meters[8] - before[0], c.timedOut) << c.what;
    EXPECT_EQ(Meters[9] - before[1], c.right) << c.what;
    EXPECT_EQ(Meters[10] - before[2], c.wrong) << c.what;
    // The whole sets are compared, so a sound too many fails as well as a missing one.
    EXPECT_EQ(heard, c.heard) << c.what;
    ASSERT_EQ(bank.fetches.size(), c.fetches) << c.what;
    if (c.fetches == 2) {
      // The replacement: same difficulty and category, another question.
      EXPECT_EQ(bank.fetches[1].path, bank.fetches[0].path);
      EXPECT_NE(std::string(QuestionText), firstText);
    }
    if (c.timedOut) EXPECT_GE(headless::PeekClock() - t0, 15000u) << c.what;
  }
}

// With no try again left and not on the first question, a touch on D taken as a wrong answer would
// lose the question and count in meter 10.
TEST_F(QuestionScreen, DIsIgnoredOnAThreeAnswerQuestion) {
  SetGameState(GameInProgress);
  CurrentRound = 1;
  FirstQuestion = false;
  TryAgainsLeft = 0;
  uint8_t category = 0;
  FetchFreshQuestion(0, category);
  ASSERT_EQ(AnswerCount, 3);
  // An empty plan makes the player touch nothing; the touches come from onFrame below.
  player.plan = [](int) { return std::vector<Move>{}; };
  player.onFrame = [this] {
    if (player.screens == 1 && player.touchTimes.size() == 1) {
      // Once the time runs: D, then the right answer.
      const uint32_t now = headless::PeekClock();
      // Slots count from 0, so slot 3 is D. The right answer follows a second later, which leaves
      // D time to take effect if it were accepted.
      headless::ScheduleTouch(now + 500, 300, AnswerY(3));
      headless::ScheduleTouch(now + 1500, 300, AnswerY(CorrectSlot));
      // The added entry makes the size 2, so the condition above fails from now on and the touches
      // are scheduled once.
      player.touchTimes.emplace_back();
    }
  };
  EXPECT_EQ(RunQuestionScreen(0, category, false, false), QuestionRight);
  EXPECT_EQ(Meters[10], 0);
}

TEST_F(QuestionScreen, TheCountdownWaitsForItsResumeThenStopsAtZero) {
  StartCountdown(15000);
  // With a step of 0 the time moves only through AdvanceClock, which lets the remaining time be
  // checked to the millisecond.
  headless::SetClockStep(0);
  EXPECT_EQ(CountdownRemaining(), 15000);
  headless::AdvanceClock(5000);
  EXPECT_EQ(CountdownRemaining(), 15000);  // not resumed yet
  ResumeCountdown();
  headless::AdvanceClock(7500);
  EXPECT_EQ(CountdownRemaining(), 7500);
  DrawCountdownBar();
  headless::AdvanceClock(50);
  DrawCountdownBar();
  // 7500 - 50 = 7450 ms were left, so 7950 more overshoots the end by 500.
  headless::AdvanceClock(7950);
  // The first read past the end returns the negative rest and stops the countdown; later reads
  // return 0. A second read in between would lose the overshoot.
  EXPECT_EQ(CountdownRemaining(), -500);  // the overshoot, once
  EXPECT_EQ(CountdownRemaining(), 0);
  EXPECT_FALSE(CountdownRunning());
  headless::AdvanceClock(1000);
  EXPECT_EQ(CountdownRemaining(), 0);
  DrawCountdownBar();  // the empty bar, no line
  const std::string log = testing_support::ReadFile("~system/logs/Tapwise.txt");
  EXPECT_NE(log.find(" - iCurrentPixel = 150\n"), std::string::npos);
  EXPECT_NE(log.find(" - iCurrentPixel = 149\n"), std::string::npos);  // one pixel each 50 ms
  EXPECT_EQ(log.find("iCurrentPixel = 0"), std::string::npos);
}

class Screens : public GameTest {
 protected:
  // The help boxes do nothing outside a running game, and the pixel checks need the game
  // background, so both are set up here. The ladder has three rungs without money and then 100 to
  // 400.
  void SetUp() override {
    Start(true, true);
    SetGameState(GameInProgress);
    const int32_t ladder[7] = {-1, -2, -3, 100, 200, 300, 400};
    std::copy(ladder, ladder + 7, PrizeLadder);
    BlitToBackBuffer(GameBackground, 0, 0, 0, nullptr, false);
  }
};

TEST_F(Screens, HelpBoxesCountFrameByFrame) {
  const Rgb pass{50, 150, 250}, tryAgain{250, 150, 50};
  PassesLeft = 2;
  uint32_t frames = headless::FramesPresented();
  UpdatePassBox(1, true);
  EXPECT_EQ(PassesLeft, 3);
  // The picture frame of a help box is the number of helps it shows.
  EXPECT_EQ(BackAt(681, 300), FrameColour(pass, 3));
  EXPECT_EQ(headless::FramesPresented() - frames, 1u);

  TryAgainsLeft = 1;
  frames = headless::FramesPresented();
  // Asked to take three away from one: it stops at 0 after a single step.
  UpdateTryAgainBox(3, false);
  EXPECT_EQ(TryAgainsLeft, 0);
  EXPECT_EQ(BackAt(681, 120), FrameColour(tryAgain, 0));
  EXPECT_EQ(headless::FramesPresented() - frames, 1u);  // from 1 down to 0 only

  TryAgainsLeft = 7;
  UpdateTryAgainBox(3, true);
  EXPECT_EQ(TryAgainsLeft, 8);  // at most 8

  SetGameState(GameNone);  // no game: nothing drawn, nothing counted
  UpdatePassBox(1, true);
  EXPECT_EQ(PassesLeft, 3);
}

TEST_F(Screens, TheShelfAtTheStartOfRoundTwoAndDuringTheDrink) {
  const Rgb background = colour::Game;
  CurrentRound = 2;
  DrawGameStatus();
  EXPECT_EQ(BackAt(272, 470), colour::Glass);  // pint 0: glass on its mat
  EXPECT_EQ(BackAt(240, 538), colour::Mat);
  EXPECT_EQ(BackAt(389, 470), FrameColour(colour::FullPint, 17));
  EXPECT_EQ(BackAt(503, 470), FrameColour(colour::FullPint, 18));

  // The second argument picks how pint 1 is drawn: 2 a bare mat, 3 an empty glass, 1 the full
  // pint. Its neighbours stay as the round has them.
  DrawPintShelf(1, 2);
  EXPECT_EQ(BackAt(272, 470), colour::Glass);
  EXPECT_EQ(BackAt(389, 470), background);  // a bare mat
  EXPECT_EQ(BackAt(357, 539), colour::Mat);
  EXPECT_EQ(BackAt(503, 470), FrameColour(colour::FullPint, 18));

  DrawPintShelf(1, 3);
  EXPECT_EQ(BackAt(389, 470), colour::Glass);
  DrawPintShelf(1, 1);
  EXPECT_EQ(BackAt(389, 470), FrameColour(colour::FullPint, 17));
}

// After round 1's drink the next pint stands full from the first frame: no
// beer mat is drawn under it (the mat reaches below and beside the pint's box,
// which the extra help and the flash redraw).
TEST_F(Screens, TheEndOfARoundShowsNoMatUnderTheNextPint) {
  CurrentRound = 1;
  RoundQuestion = 3;
  DrawGameStatus();
  SaveToSnapshot(2, 226, 0, 575, 406);
  int matFrames = 0, frames = 0;
  player.onFrame = [&] {
    ++frames;
    // Looks only once EndRound has moved on to round 2, when pint 1 is the next one.
    if (CurrentRound == 2 && ScreenAt(389, 540) == colour::Mat) ++matFrames;  // below pint 1, inside its mat
  };
  EXPECT_FALSE(EndRound());
  // Makes sure frames were really watched; without them a count of 0 mats would prove nothing.
  EXPECT_GT(frames, 100);
  EXPECT_EQ(matFrames, 0);
  EXPECT_EQ(CurrentRound, 2);
  EXPECT_EQ(RoundQuestion, 0);
  EXPECT_EQ(BackAt(272, 470), colour::Glass);  // pint 0 drunk
  EXPECT_EQ(BackAt(389, 470), FrameColour(colour::FullPint, 17));
}

TEST_F(Screens, ThePintTipTakesFiveSecondsAndShowsEveryDrinkingFrame) {
  CurrentRound = 1;
  DrawGameStatus();
  std::set<int> drinkFrames;  // PintTip n at (0, 0): its blue is Tip's + 9 n
  std::set<uint8_t> heard;
  player.onFrame = [&] {
    const Rgb c = ScreenAt(200, 150);
    // Undoes the wrap of the blue byte. If Tip's blue were 200, frame 10 would give 290 - 256 =
    // 34; 34 - 200 = -166, plus 256 is 90, and 90 / 9 = 10. Frame 20 adds 180, still below 256, so
    // no two frames look alike.
    if (c.r == colour::Tip.r && c.g == colour::Tip.g) drinkFrames.insert(((c.b - colour::Tip.b) % 256 + 256) % 256 / 9);
    for (uint8_t id : {Effect::Gulp, Effect::burp, Effect::ah, Effect::smacky, Effect::hohohoho})
      if (IsSoundPlaying(id)) heard.insert(id);
  };
  const uint32_t t0 = headless::PeekClock();
  headless::ScheduleTouch(t0 + 1000, 400, 300);  // ignored
  PlayPintTip();
  const uint32_t took = headless::PeekClock() - t0;
  EXPECT_GE(took, 5000u);
  EXPECT_LT(took, 5200u);
  std::set<int> all;
  for (int n = 1; n <= 20; ++n) all.insert(n);
  // Equality also rules out a frame 0 and a skipped frame.
  EXPECT_EQ(drinkFrames, all);
  EXPECT_EQ(heard.count(Effect::Gulp), 1u);
  EXPECT_EQ(heard.size(), 2u);  // and one reaction
  EXPECT_EQ(BackAt(200, 150), colour::Game);  // the background restored at the end
}

TEST_F(Screens, ReleasedPicturesDrawNothingUntilLoadedAgain) {
  const char* pint = "Graphic_resource//Main//PintOn.tga";
  DrawPicture(pint, 16, 237, 414, true);
  EXPECT_EQ(BackAt(272, 470), FrameColour(colour::FullPint, 16));
  ReleaseGamePictures();
  EXPECT_EQ(GetImage(pint, 16), nullptr);
  // Wipes out the pint drawn above; otherwise the next check could not tell a draw that did
  // nothing from one that worked.
  BlitToBackBuffer(GameBackground, 0, 0, 0, nullptr, false);
  DrawPicture(pint, 16, 237, 414, true);
  EXPECT_EQ(BackAt(272, 470), colour::Game);
  LoadGamePictures();
  DrawPicture(pint, 17, 237, 414, true);
  EXPECT_EQ(BackAt(272, 470), FrameColour(colour::FullPint, 17));
}

TEST_F(Screens, TheExtraHelpByLevel) {
  headless::SetDrawingDisabled(true);
  CurrentRound = 2;  // round 1 just completed
  // The payout level follows from this balance, so setting it here changes the level without a
  // meter file.
  PayoutBalance[0] = 2500.0f;  // level 0: always a pass
  for (int i = 0; i < 20; ++i) {
    TryAgainsLeft = PassesLeft = 0;
    AwardExtraHelp();
    EXPECT_EQ(TryAgainsLeft, 0);
    EXPECT_EQ(PassesLeft, 1);
  }
  PayoutBalance[0] = -5000.0f;  // level 6: a try again 60 times in 100 after round 1
  int tryAgains = 0;
  for (int i = 0; i < 300; ++i) {
    TryAgainsLeft = PassesLeft = 0;
    AwardExtraHelp();
    EXPECT_EQ(TryAgainsLeft + PassesLeft, 1);
    tryAgains += TryAgainsLeft;
  }
  // 300 awards at 60 in 100 give 180 on average with a standard deviation of about 8.5, so the
  // bounds lie some 3.5 deviations away on either side.
  EXPECT_GT(tryAgains, 150);
  EXPECT_LT(tryAgains, 210);
}

TEST_F(Screens, TheWinPlanMarksTheRoundBeingPlayed) {
  const Rgb back{50, 50, 50};
  // Top edges from the lowest rung, index 0, up to the highest; the checks add 20 to land inside
  // the picture.
  const int32_t markerY[7] = {341, 295, 249, 205, 159, 113, 67};
  const int32_t valueY[7] = {340, 295, 249, 203, 158, 112, 66};
  CurrentRound = 1;
  DrawWinPlan(0);
  EXPECT_EQ(BackAt(90, 361), FrameColour(colour::Marker, 0));
  EXPECT_EQ(BackAt(168, 360), FrameColour(colour::ValueGreen, 0));  // -1: no money
  for (int i = 1; i < 7; ++i) {
    EXPECT_EQ(BackAt(90, markerY[i] + 20), back) << i;
    EXPECT_EQ(BackAt(168, valueY[i] + 20), FrameColour(colour::ValueGrey, PrizeFrame(PrizeLadder[i]))) << i;
  }
  EXPECT_EQ(BackAt(168, 86), FrameColour(colour::ValueGrey, 4));  // the top rung, 400

  // Round 8 lies beyond the seven rungs: no marker is left, and the lowest value goes from green
  // back to grey.
  CurrentRound = 8;
  DrawWinPlan(0);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(BackAt(90, markerY[i] + 20), back) << i;
  EXPECT_EQ(BackAt(168, 360), FrameColour(colour::ValueGrey, 0));
}

// Hundreds up to 1000 give frames 1 to 10, then steps of 200 go on: 1200 is 10 + 200 / 200 = 11,
// and 2000 is 15. Amounts between or above give 0. Entries -1 to -6 have no prize frame, but their
// pint frame is 15 plus the number, so -3 gives 18.
TEST(WinPlanFrames, PrizeAndPintFramesOfLadderEntries) {
  struct Case {
    int32_t entry, prize, pint;
  } cases[] = {
      {100, 1, 1},  {500, 5, 5},   {1000, 10, 10}, {1100, 0, 0},  {1200, 11, 11}, {1400, 12, 12},
      {2000, 15, 15}, {0, 0, 0},   {150, 0, 0},    {-1, 0, 16},   {-3, 0, 18},    {-6, 0, 21},
      {-7, 0, 0},   {2100, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrizeFrame(c.entry), c.prize) << c.entry;
    EXPECT_EQ(PintFrame(c.entry), c.pint) << c.entry;
  }
}

}  // namespace
}  // namespace game_test
