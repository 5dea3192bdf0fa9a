// Credit, bank and stake: the money side of a game, built on the credit link.
//
// Every amount is whole pence. The credit service holds the real credit and
// bank; they are fetched afresh for every use and never kept here.
#pragma once
#include <cstdint>

extern int16_t GameStake;  // 50 pence, set by the start-up; the price of every game
// The money won by the game in progress: cleared by TakeStake and by a game
// that ends without a win, set by the bonus game, paid by the end screen and
// booked by RecordWin after the game. RecordWin does not clear it.
extern int32_t GameWin;

// The credit and the bank, one exchange each; 10000 and above (the link's
// failure marker 65535 included) read as 0.
uint16_t GetCredit();
uint16_t GetBank();

// The menu's start buttons: takes GameStake from the credit and books the game
// (payout balance, meter 0, the bank band meters 34 to 36). False when the
// service did not take the stake; then nothing is booked.
bool TakeStake();
// The congratulations screen, with GameWin: whole pounds to the bank, the pence
// rest to the credit. Not retried; a payment the service did not accept is
// written to the log with the line that was sent.
void PayWinnings(int16_t amount);
// The main loop after every game, before SaveMeters: books GameWin in the
// meters and the payout balance. Does nothing for a game without a win.
void RecordWin();

// On-screen amounts: the pound sign (byte 0xA3 of Windows-1252), then "%2.2f"
// of pence / 100.0, in 10 bytes with the terminator. Longer text is cut at 9
// bytes (from 10000000 pence up, or -1000000 down); no amount the service can
// report (0 to 65535) comes near that.
constexpr int MoneyTextSize = 10;
void FormatMoney(char (&text)[MoneyTextSize], int32_t pence);

// The credit box (top right of the menu and rules screens) and the bank box
// (top left). Neither presents the frame.
void DrawCreditBox();
void DrawBankBox();
