// The credit link under a service that misbehaves, at each step of a stake
// and of a payment: replies in 1-byte pieces, late, garbage, the service
// closing part way through a reply, a failed receive. Each request gives its
// failure result, no piece of an earlier reply is ever taken for a later one,
// and nothing is booked that the service did not take.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "credit/CreditLink.h"
#include "credit/Money.h"
#include "meters/Meters.h"
#include "platform/headless/Headless.h"
#include "shell/Log.h"
#include "support/ScriptedPeer.h"
#include "support/TempDir.h"

using testing_support::ScriptedPeer;
using testing_support::TempDir;

namespace {

enum class Fault { Pieces, Late, Garbage, ClosedPartWay, ReceiveError };

const char* Name(Fault f) {
  switch (f) {
    case Fault::Pieces: return "1-byte pieces";
    case Fault::Late: return "late";
    case Fault::Garbage: return "garbage";
    case Fault::ClosedPartWay: return "closed part way";
    case Fault::ReceiveError: return "receive error";
  }
  return "?";
}

// The pieces the service sends for `reply` under `fault`. A late reply comes
// whole, after the clock has moved on 20 s (the link has no time-out).
std::vector<std::string> Pieces(Fault fault, const std::string& reply) {
  switch (fault) {
    case Fault::Pieces: {
      std::vector<std::string> p;
      for (char c : reply) p.push_back(std::string(1, c));
      return p;
    }
    case Fault::Late: return {"<late>" + reply};
    case Fault::Garbage: return {"\x7F\x01garbage,99\r\n"};
    case Fault::ClosedPartWay: return {reply.substr(0, 3), ""};
    case Fault::ReceiveError: return {"<error>"};
  }
  return {};
}

class CreditFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreateRuntimeFolders(), 0);
    ASSERT_EQ(OpenLog(), 0);
  }
  void TearDown() override { CloseLog(); }

  // A fresh link and peer for one row of a table.
  void Begin() {
    headless::Reset();
    ResetCreditLink();
    logBefore = Log().size();
    peer = std::make_unique<ScriptedPeer>();
    // A late piece moves the clock before it arrives.
    headless::Peer p;
    p.onSend = [this](const std::string& s) { peer->sent.push_back(s); };
    p.onReceive = [this](int, bool& error) -> std::string {
      if (peer->script.empty()) return peer->rule(peer->sent.back());
      std::string piece = peer->script.front();
      peer->script.pop_front();
      if (piece == "<error>") {
        error = true;
        return {};
      }
      if (piece.rfind("<late>", 0) == 0) {
        headless::AdvanceClock(20000);
        return piece.substr(6);
      }
      return piece;
    };
    headless::SetPeer(p);
    CreditSocket = plat::SocketCreate();
    ASSERT_TRUE(plat::SocketConnect(CreditSocket, CreditServiceAddress, CreditServicePort));
    std::memset(Meters, 0, sizeof Meters);
    PayoutBalance[0] = 100.0f;
  }
  void End() {
    peer.reset();
    CreditSocket = plat::InvalidSocket;
  }

  // What is left of a reply the link did not take must never count: every
  // request that meets a piece of it fails, and after them a whole reply works
  // again (unless the service closed). Whole replies still queued behind the
  // pieces are dropped: a TCP stream would have handed them over together with
  // the pieces, in one receive that fails.
  void ExpectNoStalePiecesTaken(bool closed) {
    auto whole = [](const std::string& p) { return p.size() >= 6 && p.compare(p.size() - 2, 2, "\r\n") == 0; };
    while (!peer->script.empty() && !whole(peer->script.front())) {
      const std::size_t piecesBefore = peer->script.size();
      EXPECT_EQ(RequestCredit(), CreditFailure) << "a left-over piece was taken for a reply";
      if (closed || peer->script.size() == piecesBefore) break;
    }
    peer->script.clear();
    peer->credit = 420;
    EXPECT_EQ(RequestCredit(), closed ? CreditFailure : 420);
  }

  std::string Log() { return testing_support::ReadFile("~system/logs/Tapwise.txt"); }
  // The log lines of this row.
  std::string NewLog() { return Log().substr(logBefore); }

  TempDir dir;
  std::size_t logBefore = 0;
  std::unique_ptr<ScriptedPeer> peer;
};

// The stake: CUSE,50 then, once it is taken, BGET for the bank band meters.
TEST_F(CreditFaults, AtEachStepOfTheStake) {
  struct Step {
    const char* name;
    int faulted;  // 0 the CUSE's reply, 1 the BGET's
  } steps[] = {{"CUSE", 0}, {"BGET", 1}};
  for (Fault fault : {Fault::Pieces, Fault::Late, Fault::Garbage, Fault::ClosedPartWay, Fault::ReceiveError}) {
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(Name(fault)) + " at " + step.name);
      Begin();
      const std::vector<std::string> replies = {"CTEL,150\r\n", "BTEL,300\r\n"};
      for (int i = 0; i < 2; ++i) {
        if (i == step.faulted)
          for (const std::string& p : Pieces(fault, replies[i])) peer->script.push_back(p);
        else
          peer->script.push_back(replies[i]);
      }
      const bool late = fault == Fault::Late;
      const bool taken = step.faulted == 1 || late;
      EXPECT_EQ(TakeStake(), taken);
      EXPECT_EQ(Meters[0], taken ? 1 : 0);
      EXPECT_FLOAT_EQ(PayoutBalance[0], taken ? 85.0f : 100.0f);
      if (taken) {
        // The bank band: 300 when the BGET was answered, else the top band.
        const bool bankRead = step.faulted == 0 || late;
        EXPECT_EQ(Meters[34], bankRead ? 1 : 0);
        EXPECT_EQ(Meters[36], bankRead ? 0 : 1);
        EXPECT_EQ(peer->sent.back(), "BGET\r\n");
      } else {
        EXPECT_EQ(Meters[34] + Meters[35] + Meters[36], 0);
        EXPECT_EQ(peer->sent.back(), "CUSE,50\r\n");  // no BGET for a stake not taken
      }
      ExpectNoStalePiecesTaken(fault == Fault::ClosedPartWay);
      End();
    }
  }
}

// A win of 1234 pence: BADD,1200 then CADD,34. Not retried; each payment the
// service did not accept is logged with its line.
TEST_F(CreditFaults, AtEachStepOfAPayment) {
  struct Step {
    const char* name;
    int faulted;  // 0 the BADD's reply, 1 the CADD's
  } steps[] = {{"BADD", 0}, {"CADD", 1}};
  for (Fault fault : {Fault::Pieces, Fault::Late, Fault::Garbage, Fault::ClosedPartWay, Fault::ReceiveError}) {
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(Name(fault)) + " at " + step.name);
      Begin();
      const std::vector<std::string> replies = {"BTEL,1200\r\n", "CTEL,34\r\n"};
      for (int i = 0; i < 2; ++i) {
        if (i == step.faulted)
          for (const std::string& p : Pieces(fault, replies[i])) peer->script.push_back(p);
        else
          peer->script.push_back(replies[i]);
      }
      PayWinnings(1234);
      const bool late = fault == Fault::Late;
      // The bank's reply faulted: the CADD still takes its own reply after
      // garbage or an error; after 1-byte pieces it meets the rest of the
      // BADD's reply, and after a close part way the close itself.
      const bool bankPaid = step.faulted == 1 || late;
      const bool creditPaid = late || (step.faulted == 0 && (fault == Fault::Garbage || fault == Fault::ReceiveError));
      const std::string log = NewLog();
      EXPECT_EQ(log.find("not accepted by the credit service: BADD,1200") == std::string::npos, bankPaid) << log;
      EXPECT_EQ(log.find("not accepted by the credit service: CADD,34") == std::string::npos, creditPaid) << log;
      EXPECT_EQ(peer->Count("BADD,1200\r\n"), 1);  // never retried
      EXPECT_EQ(peer->Count("CADD,34\r\n"), 1);
      ExpectNoStalePiecesTaken(fault == Fault::ClosedPartWay);
      End();
    }
  }
}

}  // namespace
