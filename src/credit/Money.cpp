// The money accounting of a game.
#include "credit/Money.h"

#include "credit/CreditLink.h"
#include "display/Display.h"
#include "display/Text.h"
#include "game/Game.h"
#include "meters/Meters.h"
#include "meters/Payout.h"
#include "platform/Text.h"
#include "shell/Log.h"

int16_t GameStake = 50;
int32_t GameWin = 0;

namespace {

// The amount the service reports, or 0 when it is out of the cabinet's range:
// the limit is 10000, so the failure marker reads as 0 too.
uint16_t InRange(uint16_t pence) { return pence >= 10000 ? 0 : pence; }

// Prize amounts with a meter of their own (11 to 23); 1400 and 1800 have none.
struct PrizeMeter {
  int32_t pence;
  int16_t meter;
};
const PrizeMeter PrizeMeters[] = {
    {100, 11},  {200, 12},  {300, 13},  {400, 14},   {500, 15},   {600, 16},   {700, 17},
    {800, 18},  {900, 19},  {1000, 20}, {1200, 21},  {1600, 22},  {2000, 23},
};

// The cabinet ignored the service's answers to a payment, so a win that did
// not land left no trace while the meters booked it as paid. It is still not
// retried (a retried BADD may pay twice), but each refused payment now leaves a
// log line with the request, for the operator to settle by hand.
void PaymentNotAccepted(const char* request, int32_t pence) {
  LogWrite("Payment not accepted by the credit service: %s,%d\n", request, int(pence));
}

void PayToBank(int32_t pence) {
  if (!AddToBank(pence)) PaymentNotAccepted("BADD", pence);
}

void PayToCredit(int32_t pence) {
  if (!AddToCredit(pence)) PaymentNotAccepted("CADD", pence);
}

}  // namespace

uint16_t GetCredit() { return InRange(RequestCredit()); }

uint16_t GetBank() { return InRange(RequestBank()); }

bool TakeStake() {
  GameWin = 0;
  if (!UseCredit(GameStake)) return false;
  // The product in integers, the division in floating point: -15.0 for 50 pence.
  AddToBalance(float(-(int32_t(GameStake) * 30) / 100.0));
  IncrementMeter(0);
  // The raw answer, without GetBank's range check: a failed request (65535)
  // counts in the top band.
  uint16_t bank = RequestBank();
  if (bank < 500)
    IncrementMeter(34);
  else if (bank < 1000)
    IncrementMeter(35);
  else
    IncrementMeter(36);
  return true;
}

void PayWinnings(int16_t amount) {
  if (amount == 0) return;
  if (amount < 100) {
    PayToCredit(amount);
  } else if (amount % 100 == 0) {
    PayToBank(amount);
  } else {
    PayToBank(amount / 100 * 100);
    PayToCredit(amount % 100);
  }
}

void RecordWin() {
  if (GameWin == 0) return;
  // The level before this win moves the balance.
  int8_t level = GetPayoutLevel();
  int16_t w = int16_t(GameWin);
  AddToMeter(int16_t(26 + level), w);
  AddToMeter(25, w);
  IncrementMeter(33);
  AddToBalance(float(GameWin));
  for (const PrizeMeter& p : PrizeMeters)
    if (p.pence == GameWin) IncrementMeter(p.meter);
}

void FormatMoney(char (&text)[MoneyTextSize], int32_t pence) {
  plat::FormatText(text, sizeof text, "\xA3%2.2f", pence / 100.0);
}

// The credit box, top right: its bitmap (resource 4) unkeyed at (567, 0),
// then the amount centred in font 12.
void DrawCreditBox() {
  char text[MoneyTextSize];
  FormatMoney(text, GetCredit());
  BlitToBackBuffer(CreditBoxBitmap, 0, 567, 0, nullptr, false);
  TextCentre = true;
  TextTypewriter = false;
  DrawFontText(text, 621, 47, 152, 34, 12);
}

// The bank box, top left: its bitmap (resource 5) keyed at (0, 0), then the
// amount centred in font 12.
void DrawBankBox() {
  char text[MoneyTextSize];
  FormatMoney(text, GetBank());
  BlitToBackBuffer(BankBoxBitmap, 0, 0, 0, nullptr, true);
  TextCentre = true;
  TextTypewriter = false;
  DrawFontText(text, 26, 47, 152, 34, 12);
}
