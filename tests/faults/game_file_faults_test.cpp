// Whole games with a file missing or damaged: pictures (TGA and BMP), sound
// effects, a music track, the clips and the question files. Each is simply
// not shown or heard, and the game is played to its end screen: a won game
// through the bonus game to the top rung and its payment, a lost one to the
// game-over clip. A bitmap resource is the exception: one that cannot be
// loaded releases the display, and the program ends at the menu with -6
// (exit status 250) after its one TERM.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CvqFormat.h"
#include "game-bonus/BonusFixture.h"
#include "shell/Startup.h"
#include "support/ChildProgram.h"
#include "support/MiniResources.h"

namespace game_test {
namespace {

enum class Damage { Missing, Truncated, Garbage };
const Damage AllDamages[] = {Damage::Missing, Damage::Truncated, Damage::Garbage};

const char* Name(Damage d) {
  switch (d) {
    case Damage::Missing: return "missing";
    case Damage::Truncated: return "truncated";
    case Damage::Garbage: return "garbage";
  }
  return "?";
}

// Damages the file of game name `name` as it lies on disk: gone, cut after
// its first 40 bytes, or its bytes past the first 4 overwritten.
void Apply(Damage damage, const std::string& name) {
  const std::string path = LocalName(name);
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  if (damage == Damage::Missing) {
    std::filesystem::remove(path);
    return;
  }
  std::string bytes = testing_support::ReadFile(path);
  if (damage == Damage::Truncated) {
    bytes.resize(std::min<std::size_t>(bytes.size(), 40));
  } else {
    for (std::size_t i = 4; i < bytes.size(); ++i) bytes[i] = char(0xA5 ^ (i * 37));
  }
  testing_support::WriteFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

class GameFileFaults : public bonus_test::BonusTest {
 protected:
  void Begin() {
    WriteMeterFileWithBalance(0.0f);
    Start(true, false);
    WriteClips(4);
    ASSERT_TRUE(fixtures::MakeMp3("sounds/Background.mp3", 44100, 2, 44100));
    ASSERT_TRUE(BackgroundMusic.LoadMusic("sounds//Background.mp3"));
  }
  void End() {
    BackgroundMusic.StopMusic();
    TearDown();
    bank.fetches.clear();
    player = Player();
  }
  // A won game: every answer right, through the bonus game to the top rung
  // and its payment. A lost one: the first question timed out.
  void ExpectGameEndsInOrder(bool won) {
    player.plan = [won](int) { return std::vector<Move>{won ? Move::Right : Move::Wait}; };
    const std::size_t sentBefore = peer->sent.size();
    PlayGame();
    EXPECT_EQ(GetGameState(), won ? GameWon : GameNone);
    EXPECT_TRUE(DisplayReady());
    if (won) {
      EXPECT_EQ(CurrentRound, 8);
      EXPECT_EQ(GameWin, PrizeLadder[6]);
      EXPECT_GT(bank.fetches.size(), 15u);
      bool paid = false;
      for (std::size_t i = sentBefore; i < peer->sent.size(); ++i) paid |= peer->sent[i].rfind("BADD,", 0) == 0;
      EXPECT_TRUE(paid) << "the win was not paid";
    } else {
      EXPECT_EQ(bank.fetches.size(), 1u);
      EXPECT_EQ(GameWin, 0);
    }
  }
};

// Every picture file of the game comes from LoadGamePictures: damaged after
// the first load, they are loaded again.
TEST_F(GameFileFaults, APictureMissingOrDamaged) {
  const char* pictures[] = {
      "Graphic_resource//Main//PintOn.tga",             "Graphic_resource//Main//prizeamounts.tga",
      "Graphic_resource//Main//Pinttips//PintTip3.tga", "Graphic_resource//Questions//Answerbuttons.bmp",
      "Graphic_resource//Questions//QCounter.bmp",      "Graphic_resource//Main//Winframe.bmp",
  };
  for (const char* picture : pictures)
    for (Damage damage : AllDamages) {
      SCOPED_TRACE(std::string(picture) + " " + Name(damage));
      Begin();
      Apply(damage, picture);
      LoadGamePictures();
      ASSERT_TRUE(DisplayReady());
      ExpectGameEndsInOrder(true);
      End();
    }
}

TEST_F(GameFileFaults, ASoundEffectMissingOrDamaged) {
  const char* sounds[] = {"sounds\\Correct.wav", "sounds\\Button.wav", "sounds\\TryAgain.wav", "sounds\\InCorrect.wav"};
  for (const char* sound : sounds)
    for (Damage damage : AllDamages) {
      SCOPED_TRACE(std::string(sound) + " " + Name(damage));
      Begin();
      Apply(damage, sound);
      ForgetSoundsForTest();
      CreateSoundManager();  // the load of every effect, as at start-up
      ExpectGameEndsInOrder(true);
      End();
    }
}

TEST_F(GameFileFaults, AMusicTrackMissingOrDamaged) {
  for (Damage damage : AllDamages) {
    SCOPED_TRACE(Name(damage));
    Begin();
    BackgroundMusic.StopMusic();
    Apply(damage, "sounds//Background.mp3");
    EXPECT_FALSE(BackgroundMusic.LoadMusic("sounds//Background.mp3"));
    ExpectGameEndsInOrder(true);
    End();
  }
}

TEST_F(GameFileFaults, AClipMissingOrDamaged) {
  struct Clip {
    const char* file;
    bool won;  // the game that shows it
  } clips[] = {{"Graphic_resource/avis/congratulations.avi", true}, {"Graphic_resource/avis/gameover.avi", false}};
  for (const Clip& clip : clips)
    for (Damage damage : AllDamages) {
      SCOPED_TRACE(std::string(clip.file) + " " + Name(damage));
      Begin();
      Apply(damage, clip.file);
      ExpectGameEndsInOrder(clip.won);
      End();
    }
}

// The question files read by the extraction libraries themselves: one
// difficulty's files, or every file, missing or damaged. The game asks what
// the files give (an empty question where they give nothing) and goes on.
TEST_F(GameFileFaults, QuestionFilesMissingOrDamaged) {
  static const char* const categories[8] = {"artAndLiterature", "showbiz", "peopleAndPlaces", "foodAndDrink",
                                            "popMusic", "scienceAndNature", "sport", "generalKnowledge"};
  auto fileOf = [](int difficulty, int category) {
    return "Questions//" + std::to_string(difficulty) + "//" + categories[category] + ".cvq";
  };
  struct Row {
    const char* what;
    int difficulty;  // -1: every difficulty
  } rows[] = {{"difficulty 4", 4}, {"every file", -1}};
  for (const Row& row : rows)
    for (Damage damage : AllDamages) {
      SCOPED_TRACE(std::string(row.what) + " " + Name(damage));
      Begin();
      for (int d = 0; d < 6; ++d)
        for (int c = 0; c < 8; ++c) {
          cvq::QuestionFile file;
          file.answerCount = d < 4 ? 3 : 4;
          for (int i = 0; i < 12; ++i) {
            cvq::Question q;
            q.text = "Question " + std::to_string(i) + " of " + fileOf(d, c);
            q.answers.push_back("Right");
            for (int a = 1; a < file.answerCount; ++a) q.answers.push_back("Wrong " + std::to_string(a));
            file.questions.push_back(q);
          }
          Write(fileOf(d, c), cvq::SerializeQuestionFile(file));
          if (row.difficulty < 0 || row.difficulty == d) Apply(damage, fileOf(d, c));
        }
      // The libraries, not the test's bank: they read the files above.
      ExtractQuestion = DefaultExtractQuestion;
      Extract4Question = DefaultExtract4Question;
      player.plan = [](int) { return std::vector<Move>{Move::Right}; };
      PlayGame();
      EXPECT_EQ(GetGameState(), GameWon);
      EXPECT_EQ(CurrentRound, 8);
      EXPECT_TRUE(DisplayReady());
      ExtractQuestion = QuestionBank::Three;  // the bank again, for the next row's set-up
      Extract4Question = QuestionBank::Four;
      End();
    }
}

// The whole program in a child, with a credit service that has credit for
// one game; the exit status and every line sent come back.
using testing_support::ProgramRun;

ProgramRun RunProgram() {
  return testing_support::RunProgram(
      [] {
        // The start button of the menu, in case the program gets that far.
        for (uint32_t t = 3000; t < 20000; t += 1000) headless::ScheduleTouch(1000000 + t, 400, 300);
      },
      [](const std::string& line) -> std::string {
        if (line.rfind("CGET", 0) == 0) return "CTEL,50\r\n";
        if (line.rfind("BGET", 0) == 0) return "BTEL,0\r\n";
        if (line.rfind("CUSE", 0) == 0) return "CTEL,0\r\n";
        return "FAIL\r\n";
      });
}

std::size_t Count(const std::string& hay, const std::string& needle) { return testing_support::CountOf(hay, needle); }

TEST(GameFileFaultsProgram, ABitmapResourceMissingOrDamagedEndsWithMinusSixAtTheMenu) {
  const char* resources[] = {
      "Graphic_resource/transparency.PCX",        "Graphic_resource/Font1.BMP",
      "Graphic_resource/Menu/CreditBlank.BMP",    "Graphic_resource/Menu/InfoScreen.BMP",
      "Graphic_resource/Main/Main2.BMP",          "Graphic_resource/Main/Timer.BMP",
      "Graphic_resource/Main/Main.BMP",  "Graphic_resource/Menu/OptionBackgroundBLank.BMP",
  };
  for (const char* resource : resources)
    for (Damage damage : {Damage::Missing, Damage::Truncated}) {
      SCOPED_TRACE(std::string(resource) + " " + Name(damage));
      testing_support::TempDir dir;
      testing_support::WriteMiniResources();
      Apply(damage, resource);
      const ProgramRun run = RunProgram();
      EXPECT_EQ(run.status, 250);  // -6: reported as a display failure
      EXPECT_EQ(Count(run.wire, "TERM\r\n"), 1u);
      EXPECT_EQ(Count(run.wire, "CUSE"), 0u);  // no stake taken without the resources
      const std::string log = testing_support::ReadFile("~system/logs/Tapwise.txt");
      EXPECT_NE(log.find(std::filesystem::path(resource).filename().string()), std::string::npos) << log;
      EXPECT_NE(log.find(" - Closing log\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace game_test
