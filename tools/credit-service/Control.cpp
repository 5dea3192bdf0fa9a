/*
 * Sends one operator command to the running service as a single line over its control socket and
 * turns the one-line answer into printed figures and an exit code. Ask does the exchange and sorts
 * the outcome into answered, not running or failed. Coin and collect go through Change, which
 * treats anything but an OK line as failure, because they alter balances that the service holds.
 * Status instead falls back to the stored state when no service is running.
 */
#include "Control.h"

#include "Ledger.h"
#include "Server.h"
#include "StateStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace credit {

namespace {

// How long a command waits for the service's answer before it gives up.
constexpr int ReplyTimeoutMs = 10000;

void Complain(const std::string& text) { std::fprintf(stderr, "credit-service: %s\n", text.c_str()); }

enum class Reach { Answered, NotRunning, Failed };

struct Answer {
    // Starts as Failed, so an early return in Ask needs to set only the error text.
    Reach reach = Reach::Failed;
    std::string reply;  // the service's line, without "\n"
    std::string error;  // for Failed
};

int64_t NowMs() {
    timespec ts{};
    // The monotonic clock keeps the reply deadline right when the wall clock is changed.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

Answer Ask(const std::string& stateDir, const std::string& request) {
    Answer a;
    int dirFd = OpenStateDir(stateDir);
    if (dirFd < 0) {
        // A missing folder counts as no service, not as a failure, so status goes on to its own
        // attempt at the folder and reports that error.
        if (errno == ENOENT || errno == ENOTDIR) {
            a.reach = Reach::NotRunning;
            return a;
        }
        a.error = "cannot open state folder " + stateDir + ": " + std::strerror(errno);
        return a;
    }
    int fd = ConnectControlSocket(dirFd);
    // Saved at once, since close() may overwrite errno before it is tested below.
    int connectErrno = errno;
    ::close(dirFd);
    if (fd < 0) {
        // No socket, or one left by a service that was killed.
        if (connectErrno == ENOENT || connectErrno == ECONNREFUSED) {
            a.reach = Reach::NotRunning;
            return a;
        }
        a.error = "cannot reach the service in " + stateDir + ": " + std::strerror(connectErrno);
        return a;
    }
    std::string line = request + "\n";
    // MSG_NOSIGNAL makes a socket already closed by the service return an error here instead of
    // killing the command with SIGPIPE.
    if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
        a.error = std::string("cannot send to the service: ") + std::strerror(errno);
        ::close(fd);
        return a;
    }
    // One deadline covers the whole answer, so a reply arriving in pieces cannot extend the wait.
    int64_t deadline = NowMs() + ReplyTimeoutMs;
    std::string in;
    for (;;) {
        size_t nl = in.find('\n');
        if (nl != std::string::npos) {
            a.reach = Reach::Answered;
            a.reply = in.substr(0, nl);
            break;
        }
        int64_t left = deadline - NowMs();
        pollfd p{fd, POLLIN, 0};
        // With no time left, rc is 0, the same value poll() gives on a timeout, and both end in
        // the "did not answer" error.
        int rc = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0) {
            a.error = "the service in " + stateDir + " did not answer";
            break;
        }
        char buf[512];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // The size is tested before the append, so the buffer can pass MaxControlLine by at most
        // one read of 512 bytes.
        if (n <= 0 || in.size() > MaxControlLine) {
            a.error = "the service in " + stateDir + " closed the control connection unanswered";
            break;
        }
        in.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return a;
}

struct Reported {
    Balances balances;
    int32_t paid = 0;
};

// "OK credit N bank N" with an optional " paid N".
bool ParseOk(std::string_view reply, Reported& r) {
    int credit = -1, bank = -1, paid = 0, used = 0;
    std::string text(reply);
    // The first %n stores the length matched up to the bank figure, and the second overwrites it
    // only if " paid N" matched too. "OK credit 150 bank 20" gives 2 fields and used 21, the full
    // length. With " paid x" appended, used stays 21 and the longer text is rejected.
    int fields = std::sscanf(text.c_str(), "OK credit %d bank %d%n paid %d%n", &credit, &bank, &used,
                             &paid, &used);
    if (fields < 2 || static_cast<size_t>(used) != text.size())
        return false;
    r.balances = {credit, bank};
    r.paid = paid;
    return true;
}

// Runs a change on the service; 0 with the reported figures, else 1.
int Change(const std::string& stateDir, const std::string& request, Reported& r) {
    Answer a = Ask(stateDir, request);
    if (a.reach == Reach::NotRunning) {
        Complain("no credit service is running for " + stateDir +
                 " (coin and collect need a running service)");
        return 1;
    }
    if (a.reach == Reach::Failed) {
        Complain(a.error);
        return 1;
    }
    // The service's refusals start with "ERR "; the four characters are dropped and the rest is
    // shown to the operator.
    if (a.reply.rfind("ERR ", 0) == 0) {
        Complain(a.reply.substr(4));
        return 1;
    }
    if (!ParseOk(a.reply, r)) {
        Complain("unexpected answer from the service: " + a.reply);
        return 1;
    }
    return 0;
}

void PrintBalances(const Balances& b, bool json) {
    if (json)
        std::printf("{\"credit\": %d, \"bank\": %d}\n", b.credit, b.bank);
    else
        std::printf("credit %d\nbank %d\n", b.credit, b.bank);
}

}  // namespace

int RunCoin(const std::string& stateDir, int32_t pence) {
    Reported r;
    if (Change(stateDir, "COIN " + std::to_string(pence), r) != 0)
        return 1;
    PrintBalances(r.balances, false);
    return 0;
}

int RunCollect(const std::string& stateDir) {
    Reported r;
    if (Change(stateDir, "COLLECT", r) != 0)
        return 1;
    std::printf("paid %d\n", r.paid);
    return 0;
}

int RunStatus(const std::string& stateDir, bool json) {
    Answer a = Ask(stateDir, "STATUS");
    if (a.reach == Reach::Answered) {
        Reported r;
        if (!ParseOk(a.reply, r)) {
            Complain("unexpected answer from the service: " + a.reply);
            return 1;
        }
        PrintBalances(r.balances, json);
        return 0;
    }
    if (a.reach == Reach::Failed) {
        Complain(a.error);
        return 1;
    }
    // No service: the state file, which holds every change made so far.
    int dirFd = OpenStateDir(stateDir);
    // Opened afresh, because Ask closes its own descriptor before returning.
    if (dirFd < 0) {
        Complain("no credit state in " + stateDir + ": " + std::strerror(errno));
        return 1;
    }
    LoadResult loaded = LoadState(dirFd, stateDir);
    ::close(dirFd);
    if (!loaded.ok) {
        Complain(loaded.error);
        return 1;
    }
    // This notice goes to stderr, so stdout carries the balances alone and stays parseable with
    // json set.
    Complain(loaded.stored ? "no service running; balances read from " + stateDir + "/" + StateFile
                           : "no service running and no state stored in " + stateDir);
    PrintBalances(loaded.balances, json);
    return 0;
}

}  // namespace credit
