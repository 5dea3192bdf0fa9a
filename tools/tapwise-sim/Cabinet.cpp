// Cabinets and their days, each in a process of its own: the game keeps its
// state in module-level variables for the life of a process, as the cabinet
// program does, so a fresh process is a freshly started program.
//
//   parent ──fork──> cabinet 1 ──fork──> day 1, day 2, ... (one after the other)
//          ──fork──> cabinet 2 ──fork──> ...
//
// A day sends its figures to its cabinet, a cabinet its progress and result to
// the parent, through pipes (Wire.h). The parent adds the cabinets up in their
// order, whatever order they finish in.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Day.h"
#include "Sim.h"
#include "Wire.h"
#include "meters/Meters.h"

namespace fs = std::filesystem;

namespace sim {

// Depends on nothing but the run's seed and the index, so the parent can work out a cabinet's seed
// itself, even for one that never reports.
uint64_t CabinetSeed(uint64_t runSeed, int index) { return Mix(runSeed, uint64_t(index) + 100); }

// The remainder goes to the first cabinets, one game each: 10 games over 4 jobs give 3, 3, 2 and
// 2. With fewer games than jobs the last cabinets get 0. The job count must not be zero.
int64_t CabinetGames(const Options& o, int index) {
  return o.games / o.jobs + (index < o.games % o.jobs ? 1 : 0);
}

// Folds one day's figures into a running total. Counts and sums simply add up, but the balances
// are readings of one continuing meter and need the handling at the end. A field added to Tally
// needs its line here, or its figures are dropped from the cabinet's total.
void AddTally(Tally& a, const Tally& b, bool first) {
  const Tally before = a;
  a.games += b.games;
  a.staked += b.staked;
  a.won += b.won;
  a.wonSquares += b.wonSquares;
  for (int i = 0; i < Levels; ++i) {
    a.levels[i].games += b.levels[i].games;
    a.levels[i].wins += b.levels[i].wins;
    a.levels[i].won += b.levels[i].won;
  }
  for (int i = 0; i < Rounds; ++i) a.lostInRound[i] += b.lostInRound[i];
  a.completed += b.completed;
  a.wins += b.wins;
  a.topRungWins += b.topRungWins;
  for (int i = 0; i < PrizeSlots; ++i) a.prizes[i] += b.prizes[i];
  a.otherPrizes += b.otherPrizes;
  a.passes += b.passes;
  a.triesAgain += b.triesAgain;
  a.freeTriesAgain += b.freeTriesAgain;
  a.right += b.right;
  a.wrong += b.wrong;
  a.timedOut += b.timedOut;
  a.playSeconds += b.playSeconds;
  a.meterGames += b.meterGames;
  a.meterWon += b.meterWon;
  Ledger& l = a.ledger;
  l.coins += b.ledger.coins;
  l.stakes += b.ledger.stakes;
  l.stakesRefused += b.ledger.stakesRefused;
  l.bankPaid += b.ledger.bankPaid;
  l.creditPaid += b.ledger.creditPaid;
  l.paymentsRefused += b.ledger.paymentsRefused;
  l.refusedPence += b.ledger.refusedPence;
  l.collected += b.ledger.collected;
  a.virtualMs += b.virtualMs;
  a.days += b.days;
  // The first day's balances are taken whole, so that the initial values in `a` cannot pass for a
  // lowest or highest. If day 1 ran between 40 and 60 and day 2 between 35 and 55, the total shows
  // 35 and 60, day 1's start and day 2's end.
  if (first) {
    a.balanceStart = b.balanceStart;
    a.balanceEnd = b.balanceEnd;
    a.balanceLowest = b.balanceLowest;
    a.balanceHighest = b.balanceHighest;
  } else {
    // One day after the other: the end is the later day's.
    a.balanceEnd = b.balanceEnd;
    a.balanceLowest = std::min(before.balanceLowest, b.balanceLowest);
    a.balanceHighest = std::max(before.balanceHighest, b.balanceHighest);
  }
}

namespace {

// Expects a status filled in by waitpid. The signal is tested first because an exit status means
// something only for a process that exited by itself.
std::string Describe(int status) {
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  return "ended with status " + std::to_string(WEXITSTATUS(status));
}

// The cabinet's own folder: the shared resources and bank linked in, a meter
// file to start from, and, unless the log is kept, a folder where the log
// file would be, so that the game cannot open it and logs nothing (each
// countdown poll writes a line; a year of them is many gigabytes).
bool MakeCabinetFolder(const Options& o, const SharedFolders& shared, const std::string& dir, std::string& error) {
  std::error_code ec;
  fs::create_directories(dir + "/data", ec);
  if (ec) {
    error = dir + ": " + ec.message();
    return false;
  }
  for (const char* name : {"Graphic_resource", "sounds"}) {
    // A link's relative target is looked up from the link's own folder, so the shared paths have
    // to be absolute. The call also fails if the name already exists, so a cabinet folder cannot
    // be set up twice.
    fs::create_directory_symlink(shared.resources + "/" + name, dir + "/" + name, ec);
    if (ec) {
      error = dir + "/" + name + ": " + ec.message();
      return false;
    }
  }
  fs::create_directory_symlink(shared.bank + "/Questions", dir + "/Questions", ec);
  if (ec) {
    error = dir + "/Questions: " + ec.message();
    return false;
  }
  if (!o.keepLog) {
    fs::create_directories(dir + "/~system/logs/Tapwise.txt", ec);
    if (ec) {
      error = dir + "/~system/logs: " + ec.message();
      return false;
    }
  }
  const std::string meterFile = dir + "/data/corvane.rec";
  // A given meter file wins over a given balance. With neither, no file is written and the game
  // starts without one.
  if (!o.metersFile.empty()) {
    fs::copy_file(o.metersFile, meterFile, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      error = o.metersFile + ": " + ec.message();
      return false;
    }
    // The copy takes over the source's permissions, so a read-only original would otherwise give a
    // meter file that the game cannot update.
    fs::permissions(meterFile, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  } else if (o.haveBalance) {
    MeterRecords records{};
    records.balance[0] = float(o.balance);
    const std::vector<uint8_t> bytes = EncodeMeterFile(records, "01/01/24");
    std::ofstream out(meterFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
      error = meterFile + ": cannot write";
      return false;
    }
  }
  return true;
}

// Order and types must match GetDayEnd field by field: the reader has only the position in the
// payload to go by.
void PutDayEnd(wire::Writer& w, const DayEnd& e) {
  w.Put(e.tally);
  w.Put(e.credit);
  w.Put(e.bank);
  w.Put(e.baddSeen);
  w.Put(e.exitCode);
  w.PutStrings(e.logLines);
  w.PutString(e.error);
}

// Stops at the first field that cannot be read, which may leave `e` half filled; on false the
// caller must not use it.
bool GetDayEnd(wire::Reader& r, DayEnd& e) {
  return r.Get(e.tally) && r.Get(e.credit) && r.Get(e.bank) && r.Get(e.baddSeen) && r.Get(e.exitCode) &&
         r.GetStrings(e.logLines) && r.GetString(e.error);
}

// The day in a fresh process; its figures back through a pipe.
bool RunDayProcess(const Options& o, const DayStart& start, DayEnd& end, std::string& error) {
  int fds[2];
  if (::pipe(fds) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  // Output still buffered here would be copied into the child, and a flush there would print it a
  // second time.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  // The child never returns from this block. It leaves through _exit, so it neither carries on
  // with the cabinet's loop nor runs the exit handlers it inherited.
  if (pid == 0) {
    ::close(fds[0]);
    // The game writes every log line to stderr as well: not to the terminal.
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 2);
    const DayEnd e = RunDay(o, start);
    wire::Writer w;
    PutDayEnd(w, e);
    ::_exit(wire::SendFrame(fds[1], 1, w.bytes) ? 0 : 1);
  }
  ::close(fds[1]);
  uint8_t kind = 0;
  std::vector<uint8_t> payload;
  // Read before waiting: a child whose frame is larger than the pipe's buffer blocks until someone
  // reads, and waitpid first would hang both. With the parent's write end closed above, a child
  // that dies early shows up as end of file.
  const bool got = wire::ReceiveFrame(fds[0], kind, payload);
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  wire::Reader r(payload);
  // The frame decides, not the exit status: the status only goes into the message when the figures
  // did not arrive complete.
  if (!got || !GetDayEnd(r, end)) {
    error = "the game " + Describe(status) + " before the day was over";
    return false;
  }
  return true;
}

}  // namespace

// Changes the working directory of the whole process, so it needs a process of its own. The day
// processes inherit that directory and find the game's relative paths in it. On an error the
// result still holds the days added up before.
CabinetResult RunCabinet(const Options& o, const SharedFolders& shared, int index,
                         void (*progress)(int64_t, void*), void* context) {
  CabinetResult result;
  result.index = index;
  result.seed = CabinetSeed(o.seed, index);
  const std::string dir = shared.root + "/cabinet-" + std::to_string(index + 1);
  if (!MakeCabinetFolder(o, shared, dir, result.error)) return result;
  if (::chdir(dir.c_str()) != 0) {
    result.error = dir + ": " + std::strerror(errno);
    return result;
  }

  const int64_t games = CabinetGames(o, index);
  // Lives outside the loop because it hands credit, bank and the count of BADD requests from one
  // day to the next.
  DayStart start;
  constexpr std::size_t MaxLogLines = 1000;
  std::size_t logLinesLeftOut = 0;
  // The last day takes what is left: if GamesPerDay were 100, 250 games would make days of 100,
  // 100 and 50. A cabinet with 0 games runs no day and returns an empty tally without an error.
  for (int64_t day = 0, done = 0; done < games; ++day) {
    start.seed = Mix(result.seed, uint64_t(day));
    start.games = std::min(GamesPerDay, games - done);
    start.firstDay = day == 0;
    // The number counts BADD requests over the cabinet's whole run, not per day: with 5 given and
    // 3 seen on day 1, the second one of day 2 is refused. Only the first cabinet refuses; 0 turns
    // it off, as the count is raised before it is compared.
    start.refuseBadd = index == 0 ? o.refuseBadd : 0;
    DayEnd end;
    std::string error;
    if (!RunDayProcess(o, start, end, error)) {
      result.error = "day " + std::to_string(day + 1) + ": " + error;
      break;
    }
    // Added before the day's own error is looked at, so a day that ended badly but reported still
    // counts. A day whose process failed adds nothing.
    AddTally(result.tally, end.tally, day == 0);
    for (std::string& line : end.logLines) {
      if (result.logLines.size() < MaxLogLines)
        result.logLines.push_back(std::move(line));
      else
        ++logLinesLeftOut;
    }
    if (!end.error.empty()) {
      result.error = "day " + std::to_string(day + 1) + ": " + end.error;
      break;
    }
    start.credit = end.credit;
    start.bank = end.bank;
    start.baddBefore = end.baddSeen;
    done += start.games;
    if (progress) progress(done, context);
  }
  if (logLinesLeftOut) result.logLines.push_back("(" + std::to_string(logLinesLeftOut) + " more lines left out)");
  return result;
}

// --- J cabinets side by side ---------------------------------------------------------

namespace {

constexpr uint8_t FrameProgress = 1, FrameResult = 2;

// Sends the cabinet's total so far, not the step since the last frame, so the parent can simply
// overwrite its figure. `context` points to the write end of the cabinet's pipe.
void SendProgress(int64_t done, void* context) {
  const int fd = *static_cast<int*>(context);
  wire::Writer w;
  w.Put(done);
  wire::SendFrame(fd, FrameProgress, w.bytes);
}

}  // namespace

std::vector<CabinetResult> RunCabinets(const Options& o, const SharedFolders& shared) {
  const int jobs = o.jobs;
  std::vector<CabinetResult> results(static_cast<std::size_t>(jobs));
  // In `pids` and `fds`, -1 marks a cabinet that was not started or, in `fds`, one whose pipe is
  // closed; the loops below skip those entries.
  std::vector<pid_t> pids(std::size_t(jobs), -1);
  std::vector<int> fds(std::size_t(jobs), -1);
  std::vector<int64_t> done(std::size_t(jobs), 0);
  std::vector<bool> reported(std::size_t(jobs), false);

  for (int i = 0; i < jobs; ++i) {
    results[std::size_t(i)].index = i;
    results[std::size_t(i)].seed = CabinetSeed(o.seed, i);
    int p[2];
    if (::pipe(p) != 0) {
      results[std::size_t(i)].error = std::string("pipe: ") + std::strerror(errno);
      continue;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(p[0]);
      // The fork copied the read ends of the earlier cabinets' pipes. Kept open here, they would
      // stop those cabinets from noticing that the parent has gone.
      for (int j = 0; j < i; ++j)
        if (fds[std::size_t(j)] >= 0) ::close(fds[std::size_t(j)]);
      int out = p[1];
      const CabinetResult r = RunCabinet(o, shared, i, o.progress ? SendProgress : nullptr, &out);
      wire::Writer w;
      // Same order as the reads in the parent's FrameResult branch. Index and seed are not sent,
      // since the parent has set them already.
      w.Put(r.tally);
      w.PutStrings(r.logLines);
      w.PutString(r.error);
      ::_exit(wire::SendFrame(out, FrameResult, w.bytes) ? 0 : 1);
    }
    ::close(p[1]);
    if (pid < 0) {
      results[std::size_t(i)].error = std::string("fork: ") + std::strerror(errno);
      ::close(p[0]);
      continue;
    }
    pids[std::size_t(i)] = pid;
    fds[std::size_t(i)] = p[0];
  }

  auto showProgress = [&] {
    if (!o.progress) return;
    int64_t sum = 0;
    for (int64_t d : done) sum += d;
    std::fprintf(stderr, "\rtapwise-sim: %lld of %lld games", (long long)sum, (long long)o.games);
    std::fflush(stderr);
  };

  // Runs until every pipe has reached its end, not until every result is in. Each ready pipe gives
  // one frame per pass; if more is waiting, the next poll returns at once.
  for (;;) {
    std::vector<pollfd> waiting;
    std::vector<int> who;
    for (int i = 0; i < jobs; ++i)
      if (fds[std::size_t(i)] >= 0) {
        waiting.push_back(pollfd{fds[std::size_t(i)], POLLIN, 0});
        who.push_back(i);
      }
    if (waiting.empty()) break;
    if (::poll(waiting.data(), waiting.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t k = 0; k < waiting.size(); ++k) {
      // Once the writer is gone and the pipe is empty, poll may report POLLHUP without POLLIN. The
      // read must still be made: its failure is what closes the pipe and takes it out of the loop.
      if (!(waiting[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const std::size_t i = std::size_t(who[k]);
      uint8_t kind = 0;
      std::vector<uint8_t> payload;
      if (!wire::ReceiveFrame(fds[i], kind, payload)) {
        ::close(fds[i]);
        fds[i] = -1;
        continue;
      }
      wire::Reader r(payload);
      if (kind == FrameProgress) {
        r.Get(done[i]);
        showProgress();
      } else if (kind == FrameResult) {
        CabinetResult& res = results[i];
        // Marked as reported only when all three parts decoded, so a cut-off result is treated
        // below as none.
        if (r.Get(res.tally) && r.GetStrings(res.logLines) && r.GetString(res.error)) reported[i] = true;
      }
    }
  }
  if (o.progress) std::fputc('\n', stderr);

  for (int i = 0; i < jobs; ++i) {
    if (pids[std::size_t(i)] < 0) continue;
    int status = 0;
    while (::waitpid(pids[std::size_t(i)], &status, 0) < 0 && errno == EINTR) {
    }
    // An error that is already set is kept, as it says more than the exit status does.
    if (!reported[std::size_t(i)] && results[std::size_t(i)].error.empty())
      results[std::size_t(i)].error = "the cabinet " + Describe(status) + " without its figures";
  }
  return results;
}

}  // namespace sim
