// The credit link under a service that misbehaves, at each step of a stake
// and of a payment: replies in 1-byte pieces or split in two, late, garbage,
// the service closing part way through a reply, a failed receive. The service
// sends every piece of a reply at once, so the rest of a split reply is still
// waiting when the game makes its next request (and is dropped then, as
// SocketDiscardPending does). Each request gives its failure result, no
// request ever takes a piece of another request's reply, and nothing is booked
// that the service did not take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "credit/CreditLink.h"
#include "credit/Money.h"
#include "meters/Meters.h"
#include "platform/headless/Headless.h"
#include "shell/Log.h"
#include "support/TempDir.h"

using testing_support::TempDir;

namespace {

enum class Fault { Pieces, SplitInTwo, Late, Garbage, ClosedPartWay, ReceiveError };
const Fault AllFaults[] = {Fault::Pieces, Fault::SplitInTwo, Fault::Late, Fault::Garbage, Fault::ClosedPartWay,
                           Fault::ReceiveError};

const char* Name(Fault f) {
  switch (f) {
    case Fault::Pieces: return "1-byte pieces";
    case Fault::SplitInTwo: return "split in two";
    case Fault::Late: return "late";
    case Fault::Garbage: return "garbage";
    case Fault::ClosedPartWay: return "closed part way";
    case Fault::ReceiveError: return "receive error";
  }
  return "?";
}

// The pieces the service sends for `reply` under `fault`. A reply split in two
// breaks after its tag, its comma and one digit. A late reply comes whole,
// after the clock has moved on 20 s (the link has no time-out). "" is the
// service closing.
std::vector<std::string> Pieces(Fault fault, const std::string& reply) {
  switch (fault) {
    case Fault::Pieces: {
      std::vector<std::string> p;
      for (char c : reply) p.push_back(std::string(1, c));
      return p;
    }
    case Fault::SplitInTwo: return {reply.substr(0, 6), reply.substr(6)};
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
    replies.clear();
    inFlight.clear();
    sent.clear();
    foreignTaken = 0;
    credit = 0;
    headless::Peer p;
    // Each line sent gets the next scripted reply (or, once they run out,
    // the answer of a well-behaved service), all its pieces sent at once.
    p.onSend = [this](const std::string& line) {
      sent.push_back(line);
      std::vector<std::string> reply;
      if (!replies.empty()) {
        reply = replies.front();
        replies.pop_front();
      } else if (line.rfind("CGET", 0) == 0) {
        reply = {"CTEL," + std::to_string(credit) + "\r\n"};
      } else {
        reply = {"FAIL\r\n"};
      }
      for (const std::string& piece : reply) inFlight.push_back({piece, sent.size() - 1});
    };
    p.onReceive = [this](int, bool& error) -> std::string {
      if (inFlight.empty()) return {};  // nothing will come: as good as closed
      const InFlight next = inFlight.front();
      if (next.piece.empty()) return {};  // the close stays for every later receive
      inFlight.pop_front();
      if (next.line != sent.size() - 1) ++foreignTaken;
      if (next.piece == "<error>") {
        error = true;
        return {};
      }
      if (next.piece.rfind("<late>", 0) == 0) {
        headless::AdvanceClock(20000);
        return next.piece.substr(6);
      }
      return next.piece;
    };
    // What the service has sent and the game has not received, up to a close.
    p.onDiscard = [this] {
      int dropped = 0;
      while (!inFlight.empty() && !inFlight.front().piece.empty()) {
        dropped += int(inFlight.front().piece.size());
        inFlight.pop_front();
      }
      return dropped;
    };
    headless::SetPeer(p);
    CreditSocket = plat::SocketCreate();
    ASSERT_TRUE(plat::SocketConnect(CreditSocket, CreditServiceAddress, CreditServicePort));
    std::memset(Meters, 0, sizeof Meters);
    PayoutBalance[0] = 100.0f;
  }
  void End() {
    headless::ClearPeer();
    CreditSocket = plat::InvalidSocket;
  }
  // The scripted replies of the two lines, the one of line `faulted` under `fault`.
  void Script(const std::vector<std::string>& whole, int faulted, Fault fault) {
    for (int i = 0; i < int(whole.size()); ++i)
      replies.push_back(i == faulted ? Pieces(fault, whole[std::size_t(i)]) : std::vector<std::string>{whole[std::size_t(i)]});
  }
  int Count(const std::string& line) const { return int(std::count(sent.begin(), sent.end(), line)); }

  // The next request gets its own reply (or fails at once once the service
  // has closed), and no receive ever took another line's piece.
  void ExpectNoStalePiecesTaken(bool closed) {
    replies.clear();  // those of lines never sent (the BGET of a stake not taken)
    credit = 420;
    EXPECT_EQ(RequestCredit(), closed ? CreditFailure : 420);
    EXPECT_EQ(foreignTaken, 0) << "a piece of another request's reply was taken";
  }

  std::string Log() { return testing_support::ReadFile("~system/logs/Tapwise.txt"); }
  // The log lines of this row.
  std::string NewLog() { return Log().substr(logBefore); }

  struct InFlight {
    std::string piece;  // "<error>" a failed receive, "" the service closing
    std::size_t line;   // the index in `sent` of the line it answers
  };
  TempDir dir;
  std::size_t logBefore = 0;
  std::deque<std::vector<std::string>> replies;
  std::deque<InFlight> inFlight;
  std::vector<std::string> sent;
  int foreignTaken = 0;
  int credit = 0;
};

// The stake: CUSE,50 then, once it is taken, BGET for the bank band meters.
TEST_F(CreditFaults, AtEachStepOfTheStake) {
  struct Step {
    const char* name;
    int faulted;  // 0 the CUSE's reply, 1 the BGET's
  } steps[] = {{"CUSE", 0}, {"BGET", 1}};
  for (Fault fault : AllFaults) {
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(Name(fault)) + " at " + step.name);
      Begin();
      Script({"CTEL,150\r\n", "BTEL,300\r\n"}, step.faulted, fault);
      // A first piece with the tag and a comma is a reply the link accepts.
      const bool whole = fault == Fault::Late || fault == Fault::SplitInTwo;
      const bool taken = step.faulted == 1 || whole;
      EXPECT_EQ(TakeStake(), taken);
      EXPECT_EQ(Meters[0], taken ? 1 : 0);
      EXPECT_FLOAT_EQ(PayoutBalance[0], taken ? 85.0f : 100.0f);
      if (taken) {
        // The bank band: the lowest when the BGET was answered (300, or 3 from
        // the first piece of a split reply), else the top band.
        const bool bankRead = step.faulted == 0 || whole;
        EXPECT_EQ(Meters[34], bankRead ? 1 : 0);
        EXPECT_EQ(Meters[36], bankRead ? 0 : 1);
        EXPECT_EQ(sent.back(), "BGET\r\n");
      } else {
        EXPECT_EQ(Meters[34] + Meters[35] + Meters[36], 0);
        EXPECT_EQ(sent.back(), "CUSE,50\r\n");  // no BGET for a stake not taken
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
  for (Fault fault : AllFaults) {
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(Name(fault)) + " at " + step.name);
      Begin();
      Script({"BTEL,1200\r\n", "CTEL,34\r\n"}, step.faulted, fault);
      PayWinnings(1234);
      const bool whole = fault == Fault::Late || fault == Fault::SplitInTwo;
      // The bank's reply faulted: the CADD still takes its own reply, the rest
      // of the BADD's dropped, unless the service closed part way.
      const bool bankPaid = step.faulted == 1 || whole;
      const bool creditPaid = whole || (step.faulted == 0 && fault != Fault::ClosedPartWay);
      const std::string log = NewLog();
      EXPECT_EQ(log.find("not accepted by the credit service: BADD,1200") == std::string::npos, bankPaid) << log;
      EXPECT_EQ(log.find("not accepted by the credit service: CADD,34") == std::string::npos, creditPaid) << log;
      EXPECT_EQ(Count("BADD,1200\r\n"), 1);  // never retried
      EXPECT_EQ(Count("CADD,34\r\n"), 1);
      ExpectNoStalePiecesTaken(fault == Fault::ClosedPartWay);
      End();
    }
  }
}

}  // namespace
