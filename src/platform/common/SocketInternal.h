/*
 * Declares the stream-socket calls on plain descriptors that a backend uses directly or falls back
 * to behind its own peer.
 */
#pragma once
#include <cstdint>

namespace plat::detail {
int RealSocketCreate();
bool RealSocketConnect(int socket, const char* address, uint16_t port);
int RealSocketSend(int socket, const void* data, int length);
int RealSocketReceive(int socket, void* buffer, int capacity);
int RealSocketDiscardPending(int socket);
void RealSocketClose(int socket);
}  // namespace plat::detail
