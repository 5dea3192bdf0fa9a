// One blocking IPv4 stream socket, as the credit link uses it.
#pragma once
#include <cstdint>

namespace plat {

using SocketHandle = int;
constexpr SocketHandle InvalidSocket = -1;

// Starts the socket library; nothing to do on this system, kept for the
// start-up's order. Always true.
bool SocketStartup();
// InvalidSocket on failure.
SocketHandle SocketCreate();
// `address` is a dotted IPv4 address. False when the connection is refused or
// fails.
bool SocketConnect(SocketHandle socket, const char* address, uint16_t port);
// One send call: the count sent, or -1 on an error.
int SocketSend(SocketHandle socket, const void* data, int length);
// One receive call, blocking: the count received, 0 when the peer closed, -1 on
// an error.
int SocketReceive(SocketHandle socket, void* buffer, int capacity);
// Throws away, without waiting, whatever the peer has sent that nobody has
// received yet: the late rest of a reply that came in pieces. Returns the
// count of bytes dropped.
int SocketDiscardPending(SocketHandle socket);
void SocketClose(SocketHandle socket);

}  // namespace plat
