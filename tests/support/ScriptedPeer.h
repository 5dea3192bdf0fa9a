// A credit service stand-in inside the test process: it records every line
// the game sends and answers from a script or a rule.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/Headless.h"

namespace testing_support {

class ScriptedPeer {
 public:
  // Each receive call of the game gets the next scripted piece; when the script
  // is empty, `rule` answers the last line sent (default: CTEL,0 / BTEL,0).
  ScriptedPeer() {
    headless::Peer p;
    p.onSend = [this](const std::string& s) { sent.push_back(s); };
    p.onReceive = [this](int capacity, bool& error) -> std::string {
      if (!script.empty()) {
        std::string piece = script.front();
        script.pop_front();
        if (piece == "<error>") {
          error = true;
          return {};
        }
        return piece;
      }
      return rule(sent.empty() ? std::string() : sent.back());
    };
    headless::SetPeer(p);
  }
  ~ScriptedPeer() { headless::ClearPeer(); }

  std::deque<std::string> script;  // "<error>" makes that receive fail; "" is a closed connection
  std::vector<std::string> sent;
  std::function<std::string(const std::string&)> rule = [this](const std::string& line) {
    if (line.rfind("CGET", 0) == 0) return "CTEL," + std::to_string(credit) + "\r\n";
    if (line.rfind("BGET", 0) == 0) return "BTEL," + std::to_string(bank) + "\r\n";
    return std::string("FAIL\r\n");
  };
  int credit = 0;
  int bank = 0;

  int Count(const std::string& line) const {
    int n = 0;
    for (const auto& s : sent) n += s == line;
    return n;
  }
};

}  // namespace testing_support
