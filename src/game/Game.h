// The quiz game: the game-wide variables and state codes, the rule tables, and
// the operations of the game screens that other subsystems (the shell's main
// loop and button polls) and the game's own screens call.
//
// Everything runs on the game thread. Every table indexed by "level" takes the
// payout level 0 to 6 (meters/Payout.h), read afresh with GetPayoutLevel at
// the moment of use.
#pragma once
#include <cstdint>

struct BitmapRecord;
struct ScreenRect;

// --- Game state ------------------------------------------------------------
// One unsigned 8-bit code; codes 4 and 7 and above are not used.
enum GameStateCode : uint8_t {
  GameNone = 0,          // no game running, or the game is lost
  GameInProgress = 1,    // set by SetUpGame; nothing tests for it
  GameWon = 2,           // set by the bonus game
  GameBonusNext = 3,     // set by EndRound after round 3
  QuestionLost = 5,      // the question screen's result: wrong or timed out
  QuestionRight = 6,     // the question screen's result: answered right
};
uint8_t GetGameState();
void SetGameState(int32_t code);  // keeps the low 8 bits

// --- Game-wide variables (one game at a time) -------------------------------
extern int32_t CurrentRound;   // 1-3 main game, 4-7 bonus game, 8 once round 7 is done
extern int32_t RoundQuestion;  // questions completed in the round; the asked one's 0-based position
extern bool FirstQuestion;     // true until the game's first question has been answered
extern uint8_t DifficultyProfile;  // 0 to 6, chosen once a game; higher is harder
// Rounds 1 to 7 (index 0 to 6): a positive rung is a prize in pence, -1 to -6
// a rung without money (each with its own pint label).
extern int32_t PrizeLadder[7];
extern uint8_t TryAgainsLeft;  // helps the player still holds, at most 8 each
extern uint8_t PassesLeft;
extern uint8_t RemovesLeft;    // never above 0 in this rule set
int32_t GetRound();            // CurrentRound

// --- Rule tables -------------------------------------------------------------
extern const int32_t QuestionsPerRound[7][8];   // [level][round 0-7]; column 0 unused
extern const uint8_t ProfileChoice[7][6];       // [level][RandomBelow(6)]
// [round 1-3][profile 0-6][question 0-4], flat: (round - 1) * 35 + profile * 5 + question.
// The value is the question difficulty: 4 asks a four-answer question.
extern const uint8_t DifficultyPlan[105];
extern const int32_t PrizeTableA[3][7];         // levels 0 and 1, row RandomBelow(3)
extern const int32_t PrizeTableB[3][7];         // levels 2 to 6, row by balance band
extern const uint8_t ExtraHelpChance[7][3];     // [level][round just completed - 1], per cent try again

// --- Bitmap records filled by LoadGamePictures ------------------------------
extern BitmapRecord MenuBackground;     // 17, "Graphic_resource\Menu\OptionBackgroundBLank.BMP"
extern BitmapRecord RulesScreen;        // 3, "Graphic_resource\Menu\InfoScreen.BMP"
extern BitmapRecord CreditBoxBitmap;    // 4, "Graphic_resource\Menu\CreditBlank.BMP"
extern BitmapRecord BankBoxBitmap;      // 5, "Graphic_resource\Menu\BankBlank.BMP"
extern BitmapRecord GameBackground;     // 13, "Graphic_resource\Main\Main.BMP"
extern BitmapRecord BonusBackground;    // 14, "Graphic_resource\Main\Main2.BMP"
extern BitmapRecord TransparencyBitmap; // 2, "Graphic_resource\transparency.PCX" (drawn by no screen)
extern BitmapRecord TimerBar;           // 18, "Graphic_resource\Main\Timer.BMP": 0 empty, 1 full

// The game's pictures are drawn with these: each does nothing when the picture
// did not load or has no such frame. `alpha`: blend with the picture's alpha
// (TGA); otherwise magenta is transparent.
void DrawPicture(const char* name, int32_t frame, int32_t x, int32_t y, bool alpha);

// --- The game (GameLoop.cpp) -------------------------------------------------
// Start-up, once, after the display and the sprite library exist: every
// picture and bitmap record of the game, with loading ticks in between.
void LoadGamePictures();
// Gives back every picture surface LoadGamePictures made and forgets the
// sprite library's records; every later draw of them draws nothing. The
// program keeps its pictures to the end; tests release them in their tear-down.
void ReleaseGamePictures();
// The main loop, once a stake was taken: one whole game, to its end screen;
// leaves the menu background on the back buffer (not presented).
void PlayGame();
void GameLoop();
bool AskNextQuestion();
void PresentQuestion(uint8_t difficulty);
void SetUpGame();
// The question fetch of the game, the pass and the bonus game: fetches until
// the text differs from the previous question's, then remembers it. The
// repetition is bounded (a file that cannot be read keeps giving the same empty
// text): after FetchRepeatLimit fetches in one category it writes one log line
// and moves to the next category at the same difficulty; when every category
// repeats, the question it has is played. `category` is updated to the one used.
constexpr int FetchRepeatLimit = 20;
void FetchFreshQuestion(uint8_t difficulty, uint8_t& category);

// The question-area drop-in: the counter, question box and answer panel fall
// from above (812 ms, the Down sound) over `background` restored inside
// `restore` in every frame; they come to rest at y 0, 66 and 202.
void DropInQuestionArea(BitmapRecord& background, const ScreenRect& restore);

// --- The question screen (QuestionScreen.cpp) --------------------------------
// Plays the question already fetched; returns QuestionRight or QuestionLost.
// `passReplacement` is true only for the screen's own call after a pass;
// `bonus` selects the bonus background and the bonus shelf.
uint8_t RunQuestionScreen(uint8_t difficulty, uint8_t category, bool passReplacement, bool bonus);
// count helps (16-bit): counted down (adding false) or up (adding true) frame by
// frame; count 0 only redraws the box. Nothing is drawn while GameState is 0.
void UpdateTryAgainBox(int16_t count, bool adding);
void UpdatePassBox(int16_t count, bool adding);
// The countdown clock, in ms of the platform clock. CountdownRemaining stops
// the clock when it finds the time gone and returns the overshoot (0 or
// negative) that once; every later call returns exactly 0, which the answer
// poll takes as the time-out.
void StartCountdown(int32_t duration);
void ResumeCountdown();
void PauseCountdown();
int32_t CountdownRemaining();
// True from ResumeCountdown until the time is found gone (an answer does not stop it).
bool CountdownRunning();
// Called on every answer poll: the bar, 300 pixels for the whole time, and a
// log line with each width while time is left.
void DrawCountdownBar();

// --- Pints (Pints.cpp) ------------------------------------------------------
// The main shelf holds pints 0 to 2 over Main.BMP with win plan mode 0; the
// bonus shelf pints 3 to 6 over Main2.BMP with mode 1.
enum class Shelf { Main, Bonus };
// Restores the shelf strip, draws the pints as the rounds stand, the win plan
// and both help boxes; does not present.
void DrawGameStatus(Shelf shelf = Shelf::Main);
// As DrawGameStatus, with `pint` drawn at `stage`: 1 full, 2 bare mat, 3 mat and glass.
void DrawPintShelf(int32_t pint, int32_t stage, Shelf shelf = Shelf::Main);
// The shelf's pints arrive one by one (GlassDown, 300 ms each).
void PintArrival(Shelf shelf = Shelf::Main);
// Seven blinks of the pint of `round`, 100 ms apart, after a shhhh with a
// chance of `soundChance` in 100. `phase` carries over between flashes where
// the caller keeps it (the bonus game); the main game starts each at false.
void FlashRoundPint(int32_t round, int32_t soundChance, Shelf shelf, bool& phase);
// The five-second drinking of the pint of CurrentRound; ignores touches.
void PlayPintTip(Shelf shelf = Shelf::Main);
void AwardExtraHelp();
// After the last question of a main-game round: true once round 3 is done
// (GameState 3, the screen saved in snapshot 1), false when the next round begins.
bool EndRound();

// --- Win plan (WinPlan.cpp) -------------------------------------------------
int32_t PrizeFrame(int32_t entry);  // frame of ValuesGrey/ValuesGreen.tga
int32_t PintFrame(int32_t entry);   // frame of PintOn.tga
// 0 main screen, 1 bonus screen, 2 over whatever the back buffer holds.
void DrawWinPlan(int32_t mode);

// --- Bonus game and end screens (next issue) ---------------------------------
// Rounds 4 to 7; called by PlayGame when GameState is 3. Leaves GameState at 2
// (a win, GameWin set) or 0 (no win, GameWin 0).
void PlayBonusGame();
// The game-over clip; called by PlayGame in state 0.
void ShowGameOver();
// The congratulations clip, the prize picture and the payment of `win` pence;
// called by PlayGame in state 2 with GameWin.
void ShowCongratulations(int32_t win);

// --- Menu and rules (Menu.cpp) ------------------------------------------------
// True once a stake has been taken, false when the program must end.
bool RunMenu();
// Called by the menu poll (shell/Input.cpp) on every poll.
void RefreshMenu();
void FlashMenuButton(int32_t action);  // 0 main menu, 1 rules, 2 start
void ShowRules();
void RulesAmbience();

// --- Bonus game and end screens: their tables and inner steps (Bonus.cpp, EndScreens.cpp)
// Bonus question difficulties 1 to 4, [level][question 0-4 of the round].
extern const uint8_t BonusDifficultyHard[7][5];
extern const uint8_t BonusDifficultyEasy[7][5];
// The difficulty of a bonus question: in round 4 the easy table at levels 2
// to 6, otherwise the hard table.
uint8_t BonusDifficulty(int8_t level, int32_t round, int32_t question);
// The bonus game's fetch: a fresh category drawn for every fetch until the text
// differs from the previous question's, at most BonusFetchLimit fetches (then
// one log line and the question it has is played); remembers the text.
constexpr int BonusFetchLimit = 8 * FetchRepeatLimit;
void FetchBonusQuestion(uint8_t difficulty, uint8_t& category);
// The cross-fade from the last main-game screen (snapshot 1), the question area
// dropping in, the bonus pints arriving and the flash of round 4's pint.
void BonusIntro();
// The phase of the round-pint flash between bonus rounds: false at the start
// of each bonus game, carried from one flash to the next.
extern bool BonusFlashPhase;
// The frame of "prizeamounts.tga" for a win in pence, -1 for none.
int32_t PrizePictureFrame(int32_t win);
