// The whole program in a child process under the headless backend, with an
// in-process credit peer; the exit status and every byte sent come back.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "display/Display.h"
#include "platform/headless/Headless.h"
#include "shell/Input.h"
#include "shell/Startup.h"

namespace testing_support {

struct ProgramRun {
  int status = -1;   // the exit status as the parent sees it (0 to 255; 1000 + signal)
  std::string wire;  // every byte the program sent to the service
};

// The service's answer to each line: by default a credit and bank of 0.
using ReplyRule = std::function<std::string(const std::string& line)>;
inline std::string EmptyCabinet(const std::string& line) {
  if (line.rfind("CGET", 0) == 0) return "CTEL,0\r\n";
  if (line.rfind("BGET", 0) == 0) return "BTEL,0\r\n";
  return "FAIL\r\n";
}

// Runs TapwiseMain in a child; `prepare` sets up the headless controls there.
// Without `reply` the program gets a real socket (no peer).
inline ProgramRun RunProgram(const std::function<void()>& prepare, ReplyRule reply = EmptyCabinet) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    headless::Reset();
    // A fresh process would start with these; other tests of the binary may have moved them.
    FrameDeadline = 0;
    CloseRequested = false;
    if (reply) {
      static std::string last;  // lives as long as the child
      static ReplyRule rule;
      rule = reply;
      const int out = fds[1];
      headless::Peer peer;
      peer.onSend = [out](const std::string& s) {
        last = s;
        (void)!::write(out, s.data(), s.size());
      };
      peer.onReceive = [](int, bool&) { return rule(last); };
      headless::SetPeer(peer);
    }
    prepare();
    ::_exit(TapwiseMain() & 0xFF);
  }
  ::close(fds[1]);
  ProgramRun run;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) run.wire.append(buf, std::size_t(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  return run;
}

inline std::size_t CountOf(const std::string& hay, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

}  // namespace testing_support
