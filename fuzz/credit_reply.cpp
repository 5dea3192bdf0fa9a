// credit-reply: the reply handling of every credit request, and of the stake
// and the payment built on them, on the bytes a service sends back.
//
// Input: records of [request][count] followed by `count % 4` pieces of
// [length][length bytes]. Each record makes one request (request % 7: CGET,
// BGET, CUSE, BADD, CADD, the stake, the payment of a win) and queues its
// pieces as one reply of the service. Replies go out one a line the game
// sends, in order, whatever the request was (a stake sends two lines, a
// payment one or two): the service "sends" every piece of the reply at once,
// and each receive of the game takes the next piece in flight, so the rest of
// a reply in pieces is still in flight when the game makes its next request.
// The link drops what is in flight before it sends (SocketDiscardPending), up
// to a close, which stays for the next receive as a socket keeps it. A length
// of 255 is a receive error (no bytes follow), 254 the service closing; a
// reply of no pieces, and every line once the replies run out, is met by the
// service closing.
//
// The oracle: no receive ever takes a piece of another line's reply; a
// request succeeds only on a reply of its own with its tag and a comma; a
// stake books the game only when it was taken; nothing goes out once the
// service has closed.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "credit/CreditLink.h"
#include "credit/Money.h"
#include "meters/Meters.h"
#include "platform/headless/Headless.h"

namespace {

struct Piece {
  enum Kind { Bytes, Error, Closed } kind = Bytes;
  std::string bytes;
  std::size_t line = 0;  // the index of the line this piece answers
};

struct Exchange {
  std::string sent;
  bool received = false;
  Piece reply;
};

std::deque<std::vector<Piece>> replies;  // not sent yet, one a line
std::deque<Piece> inFlight;              // sent by the service, not received yet
std::vector<Exchange> exchanges;

void InstallPeer() {
  headless::Peer peer;
  peer.onSend = [](const std::string& line) {
    Exchange e;
    e.sent = line;
    exchanges.push_back(e);
    std::vector<Piece> reply;
    if (!replies.empty()) {
      reply = replies.front();
      replies.pop_front();
    }
    if (reply.empty()) reply.push_back(Piece{Piece::Closed, {}, 0});
    for (Piece& p : reply) {
      p.line = exchanges.size() - 1;
      inFlight.push_back(p);
    }
  };
  peer.onReceive = [](int capacity, bool& error) -> std::string {
    FUZZ_CHECK(!exchanges.empty() && !exchanges.back().received);  // one receive a request, after its send
    FUZZ_CHECK(capacity > 0 && capacity < 4096);
    Exchange& e = exchanges.back();
    e.received = true;
    FUZZ_CHECK(!inFlight.empty());  // every line sent has a reply in flight
    e.reply = inFlight.front();
    // Bytes of another line's reply: the rest of a reply in pieces was not
    // dropped. (A close is the connection's, whichever line meets it.)
    if (e.reply.kind != Piece::Closed) FUZZ_CHECK(e.reply.line == exchanges.size() - 1);
    if (e.reply.kind == Piece::Closed) return {};  // the close stays in flight
    inFlight.pop_front();
    if (e.reply.kind == Piece::Bytes && e.reply.bytes.empty()) e.reply.kind = Piece::Closed;
    if (e.reply.kind == Piece::Error) error = true;
    return e.reply.bytes;
  };
  peer.onDiscard = [] {
    int dropped = 0;
    while (!inFlight.empty() && inFlight.front().kind != Piece::Closed) {
      dropped += int(inFlight.front().bytes.size());
      inFlight.pop_front();
    }
    return dropped;
  };
  headless::SetPeer(peer);
}

// The reply this exchange got is one the request accepts: its own bytes, whole
// in its one receive, with the tag and a comma.
bool Accepts(const Exchange& e, const char* tag, std::size_t line) {
  const std::string& b = e.reply.bytes;
  return e.received && e.reply.line == line && e.reply.kind == Piece::Bytes && b.size() >= 4 &&
         std::memcmp(b.data(), tag, 4) == 0 && b.find(',') != std::string::npos;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

int FuzzCreditReply(const uint8_t* data, std::size_t size) {
  static const bool ready = (fuzz::EnterWorkFolder(), true);
  (void)ready;
  std::vector<uint8_t> requests;
  replies.clear();
  inFlight.clear();
  exchanges.clear();
  for (std::size_t at = 0; at + 2 <= size;) {
    requests.push_back(data[at] % 7);
    const int count = data[at + 1] % 4;
    at += 2;
    std::vector<Piece> reply;
    for (int i = 0; i < count && at < size; ++i) {
      const uint8_t length = data[at++];
      Piece p;
      if (length == 255) {
        p.kind = Piece::Error;
      } else if (length == 254) {
        p.kind = Piece::Closed;
      } else {
        const std::size_t n = std::min<std::size_t>(length, size - at);
        p.bytes.assign(reinterpret_cast<const char*>(data + at), n);
        at += n;
      }
      reply.push_back(p);
    }
    replies.push_back(reply);
  }

  InstallPeer();
  ResetCreditLink();
  CreditSocket = plat::SocketCreate();
  FUZZ_CHECK(plat::SocketConnect(CreditSocket, CreditServiceAddress, CreditServicePort));
  std::memset(Meters, 0, sizeof Meters);
  PayoutBalance[0] = 0;
  bool closed = false;

  for (uint8_t request : requests) {
    const std::size_t before = exchanges.size();
    const int32_t games = Meters[0];
    const float balance = PayoutBalance[0];
    bool ok = false;
    const char* tag = nullptr;
    switch (request) {
      case 0: ok = RequestCredit() != CreditFailure; tag = "CTEL"; break;
      case 1: ok = RequestBank() != CreditFailure; tag = "BTEL"; break;
      case 2: ok = UseCredit(50); tag = "CTEL"; break;
      case 3: ok = AddToBank(100); tag = "BTEL"; break;
      case 4: ok = AddToCredit(30); tag = "CTEL"; break;
      case 5: ok = TakeStake(); tag = "CTEL"; break;
      case 6: PayWinnings(1234); break;
    }
    const std::size_t made = exchanges.size() - before;
    for (std::size_t i = before; i < exchanges.size(); ++i) FUZZ_CHECK(exchanges[i].received);
    const bool closedBefore = closed;
    if (closedBefore) FUZZ_CHECK(made == 0);  // nothing more goes out once the service has closed
    if (made > 0 && exchanges[before].reply.kind == Piece::Closed) closed = true;
    if (made > 1 && exchanges[before + 1].reply.kind == Piece::Closed) closed = true;
    if (request == 6) {
      // Whole pounds to the bank, then the pence to the credit (unless the bank's went unanswered by a close).
      if (!closedBefore) FUZZ_CHECK(made >= 1 && exchanges[before].sent == "BADD,1200\r\n");
      if (made == 2) FUZZ_CHECK(exchanges[before + 1].sent == "CADD,34\r\n");
      continue;
    }
    // A success rests on this request's own reply, never on bytes an earlier one left.
    if (ok) FUZZ_CHECK(made >= 1 && Accepts(exchanges[before], tag, before));
    if (request == 5) {
      FUZZ_CHECK(made == 0 || StartsWith(exchanges[before].sent, "CUSE,50\r\n"));
      // Nothing is booked for a stake that was not taken.
      FUZZ_CHECK(Meters[0] == games + (ok ? 1 : 0));
      FUZZ_CHECK(ok ? PayoutBalance[0] == balance - 15.0f : PayoutBalance[0] == balance);
      FUZZ_CHECK(Meters[34] + Meters[35] + Meters[36] == Meters[0]);
      if (ok) FUZZ_CHECK(made == 2 && exchanges[before + 1].sent == "BGET\r\n");
    } else {
      FUZZ_CHECK(made <= 1);
    }
  }
  headless::ClearPeer();
  CreditSocket = plat::InvalidSocket;
  return 0;
}

}  // namespace

TAPWISE_FUZZ_TARGET("credit-reply", FuzzCreditReply)
