// The operator's commands, coin, collect and status: clients of the control
// socket of a running service (Server.h gives its request lines). Each returns
// the process exit code: 0 done, 1 refused or failed (message on stderr).
#pragma once

#include <cstdint>
#include <string>

namespace credit {

int RunCoin(const std::string& stateDir, int32_t pence);
int RunCollect(const std::string& stateDir);
// With no service running, reads the state file directly.
int RunStatus(const std::string& stateDir, bool json);

}  // namespace credit
