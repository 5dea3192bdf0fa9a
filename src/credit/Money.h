// Credit, bank and stake: the amounts built on the credit link.
#pragma once
#include <cstdint>

extern int16_t GameStake;  // 50 pence; nothing changes it

uint16_t GetCredit();  // 0 for 10000 and above, the failure marker included
uint16_t GetBank();
void RecordWin();      // books the last game's win in the meters and the balance
void DrawCreditBox();
