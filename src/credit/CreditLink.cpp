// The credit service's line protocol.
#include "credit/CreditLink.h"

#include <cstdlib>
#include <cstring>

#include "platform/Text.h"

plat::SocketHandle CreditSocket = plat::InvalidSocket;
uint8_t LinkFailed = 0;

namespace {

char SendBuffer[64];
// One receive of at most 4095 bytes, so the terminating zero always fits.
char ReceiveBuffer[4096];
int ReceiveCount = 0;
// Once the service has closed the connection, every request fails at once.
bool ServiceClosed = false;

// The text after the reply's first comma, or null when there is none. The
// reply is parsed in place: the tag before the comma is never looked at again.
const char* ReplyValue() {
  const char* comma = static_cast<const char*>(std::memchr(ReceiveBuffer, ',', std::size_t(ReceiveCount)));
  return comma ? comma + 1 : nullptr;
}

// Sends the line and receives one reply. False when either call fails or the
// service has closed; the buffer then holds no reply at all, so an earlier
// reply's bytes can never be taken for this one. A reply must arrive whole in
// the one receive made for it; what arrives after that is never read as the
// reply to a later request.
bool Exchange(const char* format, int32_t amount) {
  ReceiveCount = 0;
  ReceiveBuffer[0] = 0;
  if (ServiceClosed || CreditSocket == plat::InvalidSocket) return false;
  int length = plat::FormatText(SendBuffer, sizeof SendBuffer, format, amount);
  // The late rest of an earlier reply that came in pieces is dropped first:
  // read after this request it would be taken for this request's reply (a
  // stake booked that the service never took).
  plat::SocketDiscardPending(CreditSocket);
  if (plat::SocketSend(CreditSocket, SendBuffer, length) < 0) return false;
  int n = plat::SocketReceive(CreditSocket, ReceiveBuffer, int(sizeof ReceiveBuffer) - 1);
  if (n < 0) return false;
  if (n == 0) {
    ServiceClosed = true;
    return false;
  }
  ReceiveCount = n;
  ReceiveBuffer[n] = 0;
  return true;
}

bool ReplyIs(const char* tag) { return ReceiveCount >= 4 && std::memcmp(ReceiveBuffer, tag, 4) == 0; }

// The reply's amount, taken modulo 65536 as the text-to-integer rules read it.
// A CTEL or BTEL without a comma carries no amount: the read fails.
uint16_t ReadAmount(const char* tag, bool failSetsFlag) {
  if (ReplyIs(tag)) {
    const char* value = ReplyValue();
    if (value) return uint16_t(std::strtol(value, nullptr, 10));
    return CreditFailure;
  }
  if (failSetsFlag && ReplyIs("FAIL")) LinkFailed = 1;
  return CreditFailure;
}

bool ChangeAccepted(const char* tag, bool failSetsFlag) {
  if (ReplyIs(tag)) return ReplyValue() != nullptr;
  if (failSetsFlag && ReplyIs("FAIL")) LinkFailed = 1;
  return false;
}

}  // namespace

uint16_t RequestCredit() {
  if (!Exchange("CGET\r\n", 0)) return CreditFailure;
  return ReadAmount("CTEL", true);
}

uint16_t RequestBank() {
  if (!Exchange("BGET\r\n", 0)) return CreditFailure;
  return ReadAmount("BTEL", false);
}

bool UseCredit(int16_t pence) {
  if (!Exchange("CUSE,%d\r\n", pence)) return false;
  return ChangeAccepted("CTEL", true);
}

bool AddToBank(int32_t pence) {
  if (!Exchange("BADD,%d\r\n", pence)) return false;
  return ChangeAccepted("BTEL", false);
}

bool AddToCredit(int32_t pence) {
  if (!Exchange("CADD,%d\r\n", pence)) return false;
  return ChangeAccepted("CTEL", false);
}

void SendTerm(int) {
  if (CreditSocket == plat::InvalidSocket) return;
  static const char Term[] = "TERM\r\n";
  plat::SocketSend(CreditSocket, Term, int(sizeof Term) - 1);
}

bool CheckLink() { return true; }

void ResetCreditLink() {
  ServiceClosed = false;
  LinkFailed = 0;
  ReceiveCount = 0;
  ReceiveBuffer[0] = 0;
}
