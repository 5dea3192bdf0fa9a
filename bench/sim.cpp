// SimulatedGame: whole games, menu to menu, played by tapwise-sim's player of
// the default skill on the game's code with drawing switched off, measured in
// CPU time. The goal is at least 1,000 games per CPU second (aim: 5,000).
//
// This binary is linked with the SDL backend, while the simulator needs the
// headless one, so the benchmark runs the tapwise-sim built beside it: each
// iteration plays one batch of games in a child process and counts the CPU
// time of that process and of its cabinets and days (wait4's resource use
// includes every descendant the child waited for). Start-up of the program,
// of the cabinet and of each day's switch-on is in the figure, shared out
// over the batch as a run shares it out. Iteration time is CPU seconds;
// "items_per_second" is games per CPU second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

namespace {

std::string SimulatorPath() {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "tapwise-sim";
  std::string path(self, std::size_t(n));
  return path.substr(0, path.rfind('/') + 1) + "tapwise-sim";
}

// CPU seconds of one run of the simulator, or -1 when it did not run to a
// passed money check.
double PlayBatch(const std::string& simulator, int64_t games, uint64_t seed) {
  std::vector<std::string> args = {simulator, "--games", std::to_string(games), "--seed", std::to_string(seed),
                                   "--json"};
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 1);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void SimulatedGame(benchmark::State& state) {
  const std::string simulator = SimulatorPath();
  if (::access(simulator.c_str(), X_OK) != 0) {
    state.SkipWithError("tapwise-sim is not built beside tapwise-bench");
    return;
  }
  const int64_t games = state.range(0);
  uint64_t seed = 1;
  int64_t played = 0;
  for (auto _ : state) {
    const double cpu = PlayBatch(simulator, games, seed++);
    if (cpu < 0) {
      state.SkipWithError("tapwise-sim failed (or its money check did)");
      return;
    }
    state.SetIterationTime(cpu / double(games));
    ++played;
  }
  // One iteration's time is one game's CPU time: items are games.
  state.SetItemsProcessed(played);
  state.counters["games_per_batch"] = double(games);
}

BENCHMARK(SimulatedGame)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);

}  // namespace
