// BSD sockets for the credit link. The headless backend puts its own peer in
// front of these (see headless/Socket.cpp); the real backend uses them as they are.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/common/SocketInternal.h"

namespace plat::detail {

int RealSocketCreate() { return ::socket(AF_INET, SOCK_STREAM, 0); }

bool RealSocketConnect(int s, const char* address, uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (::inet_pton(AF_INET, address, &addr.sin_addr) != 1) return false;
  int r;
  do {
    r = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

int RealSocketSend(int s, const void* data, int length) {
  ssize_t n;
  do {
    n = ::send(s, data, std::size_t(length), MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : int(n);
}

int RealSocketReceive(int s, void* buffer, int capacity) {
  ssize_t n;
  do {
    n = ::recv(s, buffer, std::size_t(capacity), 0);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : int(n);
}

int RealSocketDiscardPending(int s) {
  int dropped = 0;
  char scratch[4096];
  for (;;) {
    ssize_t n = ::recv(s, scratch, sizeof scratch, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    // Nothing more waiting (EAGAIN), an error, or the peer closed: the next
    // receive will tell the caller about the last two.
    if (n <= 0) return dropped;
    dropped += int(n);
  }
}

void RealSocketClose(int s) {
  if (s >= 0) ::close(s);
}

}  // namespace plat::detail
