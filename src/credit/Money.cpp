// Stand-in until the money accounting lands: reads the service's amounts.
#include "credit/Money.h"

#include "credit/CreditLink.h"

int16_t GameStake = 50;

uint16_t GetCredit() {
  uint16_t c = RequestCredit();
  return c >= 10000 ? 0 : c;
}
uint16_t GetBank() {
  uint16_t b = RequestBank();
  return b >= 10000 ? 0 : b;
}
void RecordWin() {}
void DrawCreditBox() {}
