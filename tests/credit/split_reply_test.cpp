// A reply that arrives in two pieces over a real loopback connection: its late
// rest must never be read as the reply to the next request.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "credit/CreditLink.h"
#include "platform/headless/Headless.h"

namespace {

// Answers each line with its script entry, one send per piece and a pause
// between pieces.
struct PieceServer {
  int listener = -1;
  uint16_t port = 0;
  std::thread thread;
  std::vector<std::string> received;

  explicit PieceServer(std::vector<std::vector<std::string>> script) {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    thread = std::thread([this, script] {
      int c = ::accept(listener, nullptr, nullptr);
      std::string pending;
      for (const auto& pieces : script) {
        char buf[256];
        while (pending.find('\n') == std::string::npos) {
          ssize_t n = ::recv(c, buf, sizeof buf, 0);
          if (n <= 0) return;
          pending.append(buf, std::size_t(n));
        }
        received.push_back(pending.substr(0, pending.find('\n') + 1));
        pending.erase(0, pending.find('\n') + 1);
        for (const auto& piece : pieces) {
          ::send(c, piece.data(), piece.size(), MSG_NOSIGNAL);
          std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
      }
      ::close(c);
    });
  }
  ~PieceServer() {
    if (thread.joinable()) thread.join();
    ::close(listener);
  }
};

TEST(SplitReply, TheLateRestOfAReplyIsNotTakenForTheNextOne) {
  headless::Reset();
  ResetCreditLink();
  PieceServer server({{"BTEL,12", "00\r\n"}, {"CTEL,34\r\n"}, {"FAIL\r\n"}});
  headless::SetPortOverride(server.port);
  CreditSocket = plat::SocketCreate();
  ASSERT_TRUE(plat::SocketConnect(CreditSocket, CreditServiceAddress, CreditServicePort));

  EXPECT_TRUE(AddToBank(1200));  // accepted on its first piece
  std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the rest has arrived by now
  EXPECT_TRUE(AddToCredit(34));  // its own reply, not "00\r\n"
  EXPECT_FALSE(UseCredit(50));   // the service refused: nothing may say otherwise
  EXPECT_EQ(LinkFailed, 1);
  plat::SocketClose(CreditSocket);
  CreditSocket = plat::InvalidSocket;
  ASSERT_EQ(server.received.size(), 3u);
  EXPECT_EQ(server.received[2], "CUSE,50\r\n");
}

}  // namespace
