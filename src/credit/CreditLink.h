// The line protocol to the credit service on 127.0.0.1:6667: one request line,
// one reply, strictly alternating, on the one socket the start-up opened.
#pragma once
#include <cstdint>

#include "platform/Socket.h"

constexpr const char* CreditServiceAddress = "127.0.0.1";
constexpr uint16_t CreditServicePort = 6667;
constexpr uint16_t CreditFailure = 65535;  // what the read operations return when the exchange failed

// The connection, owned by the start-up for the whole run.
extern plat::SocketHandle CreditSocket;
// Set when the service answers "FAIL" to a CGET or a CUSE; never cleared.
extern uint8_t LinkFailed;

uint16_t RequestCredit();        // "CGET\r\n"
uint16_t RequestBank();          // "BGET\r\n"
bool UseCredit(int16_t pence);   // "CUSE,%d\r\n"
bool AddToBank(int32_t pence);   // "BADD,%d\r\n"
bool AddToCredit(int32_t pence); // "CADD,%d\r\n"
void SendTerm(int exitCode);     // "TERM\r\n"; the code stays off the wire
bool CheckLink();                // always true

// Forgets a closed connection, for a new one (tests, the simulator).
void ResetCreditLink();
