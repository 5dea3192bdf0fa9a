// The serve loop: the game's TCP port on 127.0.0.1 (one connection at a time)
// and the operator's control socket in the state folder, both on one poll().
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace credit {

struct ServeOptions {
    int port = 6667;                  // 0: any free port
    std::string stateDir = "credit-state";
    std::optional<int32_t> credit;    // set at start, else the stored one
    std::optional<int32_t> bank;
};

// Runs until SIGTERM or SIGINT; returns the process exit code (0 after a
// signal, 1 when the service could not start).
int Serve(const ServeOptions& options);

// Control channel, one request line per connection, answered with one line
// and closed (text, "\n"-terminated; not the game's protocol):
//   "STATUS"   -> "OK credit N bank N"
//   "COIN N"   -> "OK credit N bank N" or "ERR <reason>"
//   "COLLECT"  -> "OK credit N bank N paid N"
constexpr size_t MaxControlLine = 256;

}  // namespace credit
