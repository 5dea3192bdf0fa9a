// tapwise-sim: a cabinet's year in a minute. Plays games of the cabinet
// program by coins and touches, on the game's own code under the headless
// backend, and reports what the payout regulation gave and whether the
// credit service's books agree with the game's to the penny.
//
// Exit status: 0 done and the money check passed; 1 the money check failed;
// 2 usage error; 3 a cabinet could not be played to the end (or set up).
#include <cstdio>
#include <string>

#include "Sim.h"

int main(int argc, char** argv) {
  sim::Options options;
  std::string error;
  if (!sim::ParseOptions(argc, argv, options, error)) {
    if (!error.empty()) std::fprintf(stderr, "tapwise-sim: %s\n", error.c_str());
    std::fputs(sim::Usage, error.empty() ? stdout : stderr);
    return error.empty() ? 0 : 2;
  }
  sim::SharedFolders shared;
  if (!sim::PrepareSharedFolders(options, shared, error)) {
    std::fprintf(stderr, "tapwise-sim: %s\n", error.c_str());
    sim::RemoveSharedFolders(shared);
    return 3;
  }
  const sim::Summary summary = sim::Summarise(sim::RunCabinets(options, shared));
  sim::RemoveSharedFolders(shared);
  const std::string report = options.json ? sim::JsonReport(options, summary) : sim::TextReport(options, summary);
  std::fwrite(report.data(), 1, report.size(), stdout);
  if (!summary.cabinetsOk) return 3;
  return summary.moneyOk ? 0 : 1;
}
