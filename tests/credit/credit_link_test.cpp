/*
 * Exercises the client side of the credit link one request at a time against a scripted peer,
 * checking both the value handed back and the exact line sent. A test queues replies in the peer's
 * script, makes a request and then looks at the return value, at the global LinkFailed and at the
 * last entry of the peer's sent lines. Link state is global, so the fixture resets it and opens a
 * new CreditSocket before each test, and the table-driven tests reset it again for each row.
 */
#include <gtest/gtest.h>

#include <string>

#include "credit/CreditLink.h"
#include "platform/headless/Headless.h"
#include "support/ScriptedPeer.h"

using testing_support::ScriptedPeer;

namespace {

class CreditLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    ResetCreditLink();
    peer = std::make_unique<ScriptedPeer>();
    CreditSocket = plat::SocketCreate();
    // A fatal failure in SetUp makes gtest skip the test body, so no request runs on an
    // unconnected socket.
    ASSERT_TRUE(plat::SocketConnect(CreditSocket, "127.0.0.1", 6667));
  }
  std::unique_ptr<ScriptedPeer> peer;
};

struct ReadCase {
  const char* reply;
  uint16_t credit;  // what CGET gives
  bool linkFailed;
};

TEST_F(CreditLinkTest, CreditReplies) {
  // Reading the amount stops at the first non-digit: "4a" gives 4 and "abc" gives 0, while 65543 -
  // 65536 = 7. Refused replies give 65535, and of these only FAIL raises LinkFailed.
  const ReadCase cases[] = {
      {"CTEL,250\r\n", 250, false},
      {"CTEL,0", 0, false},
      {"CTEL, 42\r\n", 42, false},
      {"CTEL,4a\r\n", 4, false},
      {"CTEL,abc\r\n", 0, false},
      {"CTEL,65543\r\n", 7, false},  // modulo 65536
      {"CTELX,5\r\n", 5, false},     // only the first four bytes decide
      {"ctel,5\r\n", 65535, false},
      {"BTEL,5\r\n", 65535, false},
      {"CTEL\r\n", 65535, false},    // no comma: no amount
      {"CTE", 65535, false},
      {"\x01\x02garbage", 65535, false},
      {"FAIL\r\n", 65535, true},
  };
  for (const ReadCase& c : cases) {
    ResetCreditLink();
    peer->script.push_back(c.reply);
    EXPECT_EQ(RequestCredit(), c.credit) << c.reply;
    EXPECT_EQ(LinkFailed, c.linkFailed ? 1 : 0) << c.reply;
    EXPECT_EQ(peer->sent.back(), "CGET\r\n");
  }
}

TEST_F(CreditLinkTest, BankRepliesAndTheFlag) {
  peer->script = {"BTEL,300\r\n", "FAIL\r\n", "CTEL,3\r\n"};
  EXPECT_EQ(RequestBank(), 300);
  EXPECT_EQ(RequestBank(), 65535);
  EXPECT_EQ(LinkFailed, 0);  // FAIL to BGET leaves the flag
  // CTEL is a well-formed reply but carries the wrong tag for BGET, so its 3 must not come back as
  // the bank amount.
  EXPECT_EQ(RequestBank(), 65535);
  EXPECT_EQ(peer->sent.back(), "BGET\r\n");
}

// UseCredit and AddToCredit accept CTEL, AddToBank accepts BTEL, and the other tag counts as a
// refusal. FAIL raises LinkFailed for UseCredit but not for AddToBank. A negative amount goes out
// with its sign.
TEST_F(CreditLinkTest, ChangeRequestsAndTheirAcceptedTags) {
  struct Case {
    std::function<bool()> call;
    const char* line;
    const char* reply;
    bool accepted;
    bool linkFailed;
  } cases[] = {
      {[] { return UseCredit(50); }, "CUSE,50\r\n", "CTEL,150\r\n", true, false},
      {[] { return UseCredit(50); }, "CUSE,50\r\n", "BTEL,300\r\n", false, false},
      {[] { return UseCredit(50); }, "CUSE,50\r\n", "FAIL\r\n", false, true},
      {[] { return AddToBank(5); }, "BADD,5\r\n", "BTEL,5\r\n", true, false},
      {[] { return AddToBank(5); }, "BADD,5\r\n", "CTEL,300\r\n", false, false},
      {[] { return AddToBank(5); }, "BADD,5\r\n", "FAIL\r\n", false, false},
      {[] { return AddToCredit(30); }, "CADD,30\r\n", "CTEL,30\r\n", true, false},
      {[] { return AddToCredit(30); }, "CADD,30\r\n", "BTEL,30\r\n", false, false},
      {[] { return UseCredit(-3); }, "CUSE,-3\r\n", "CTEL,1\r\n", true, false},
  };
  for (auto& c : cases) {
    // The UseCredit row answered by FAIL leaves LinkFailed at 1 while the next row expects 0, so
    // rows must not share link state.
    ResetCreditLink();
    peer->script.push_back(c.reply);
    EXPECT_EQ(c.call(), c.accepted) << c.line << " / " << c.reply;
    EXPECT_EQ(peer->sent.back(), c.line);
    EXPECT_EQ(LinkFailed, c.linkFailed ? 1 : 0) << c.line << " / " << c.reply;
  }
}

TEST_F(CreditLinkTest, ErrorsAndAClosedServiceNeverReuseAnEarlierReply) {
  peer->script = {"CTEL,77\r\n", "<error>"};
  EXPECT_EQ(RequestCredit(), 77);
  EXPECT_EQ(RequestCredit(), 65535);  // receive error: not the 77 of before
  peer->script = {"CTEL,78\r\n"};
  EXPECT_EQ(RequestCredit(), 78);  // the link is still usable after an error

  peer->script = {""};  // the service closes
  EXPECT_EQ(RequestBank(), 65535);
  size_t sentBefore = peer->sent.size();
  // A valid reply is waiting, so a 65535 here comes from the closed link and not from an empty
  // script.
  peer->script = {"CTEL,99\r\n"};
  EXPECT_EQ(RequestCredit(), 65535);
  EXPECT_FALSE(UseCredit(50));
  EXPECT_EQ(peer->sent.size(), sentBefore);  // each request fails at once
}

TEST_F(CreditLinkTest, AReplyThatFillsTheWholeBuffer) {
  // 7 + 8000 = 8007 characters. The 4095 that are read hold the five of "CTEL," and 4090 digits.
  std::string huge = "CTEL,12" + std::string(8000, '7');
  peer->script = {huge};
  // Only 4095 bytes are read; the digits overflow the text-to-integer reading,
  // which saturates, and the amount reads as the failure marker.
  EXPECT_EQ(RequestCredit(), 65535);
  peer->script = {std::string(4095, 'C')};
  EXPECT_EQ(RequestCredit(), 65535);
  // 5 + 4090 = 4095, so the 5 is byte 4096 and only blanks follow the comma.
  peer->script = {"CTEL," + std::string(4090, ' ') + "5"};
  EXPECT_EQ(RequestCredit(), 0);  // the amount's digit lies past the 4095 bytes read
}

TEST_F(CreditLinkTest, TermIsSixBytesWhateverTheCode) {
  for (int code : {0, -6, -8, 2}) {
    // Clearing first lets the size check prove that each call sends exactly one line.
    peer->sent.clear();
    SendTerm(code);
    ASSERT_EQ(peer->sent.size(), 1u);
    EXPECT_EQ(peer->sent[0], "TERM\r\n");
  }
  EXPECT_TRUE(CheckLink());
}

}  // namespace
