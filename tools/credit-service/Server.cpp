#include "Server.h"

#include "Ledger.h"
#include "StateStore.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace credit {

namespace {

volatile sig_atomic_t StopRequested = 0;
void OnStopSignal(int) { StopRequested = 1; }

// A control client that has not sent its request by then is dropped, so that
// a stuck operator command cannot hold a slot for ever.
constexpr int64_t ControlTimeoutMs = 5000;
constexpr size_t MaxControlClients = 8;
// Input is not read while this much output waits for a peer that does not
// read its replies.
constexpr size_t MaxPendingOutput = 64 * 1024;

int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void Complain(const std::string& text) { std::fprintf(stderr, "credit-service: %s\n", text.c_str()); }

struct Connection {
    int fd = -1;
    std::string in;
    std::string out;
    bool closing = false;  // read no more; close once out has been sent
    int64_t deadline = 0;  // control connections only (NowMs)
};

void CloseConnection(Connection& c) {
    if (c.fd >= 0)
        ::close(c.fd);
    c = Connection{};
}

// Sends what it can without blocking. False when the peer is gone.
bool Flush(Connection& c) {
    while (!c.out.empty()) {
        ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        c.out.erase(0, static_cast<size_t>(n));
    }
    return true;
}

enum class Received { Some, End, Failed };

// Reads what is there. End: the peer will send no more (it may still read).
Received Receive(Connection& c) {
    char buf[4096];
    for (;;) {
        ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            c.in.append(buf, static_cast<size_t>(n));
            return Received::Some;
        }
        if (n == 0)
            return Received::End;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? Received::Some : Received::Failed;
    }
}

class Service {
public:
    explicit Service(const ServeOptions& o) : options_(o) {}
    ~Service();
    int Run();

private:
    bool Start();
    int ListenGamePort();
    void AcceptGame();
    void AcceptControl();
    void OnGameInput();
    void OnControlInput(Connection& c);
    std::string AnswerGame(const GameRequest& r);
    std::string AnswerControl(std::string_view line);
    bool Change(const Balances& after, std::string_view source, const std::string& request);

    ServeOptions options_;
    StateStore store_;
    Balances balances_;
    int gameListen_ = -1;
    int controlListen_ = -1;
    Connection game_;
    std::vector<Connection> controls_;
};

Service::~Service() {
    CloseConnection(game_);
    for (Connection& c : controls_)
        CloseConnection(c);
    if (gameListen_ >= 0)
        ::close(gameListen_);
    if (controlListen_ >= 0) {
        ::close(controlListen_);
        ::unlinkat(store_.DirFd(), ControlSocket, 0);
    }
}

int Service::ListenGamePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        Complain(std::string("cannot create socket: ") + std::strerror(errno));
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(options_.port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A backlog of a few: a second game connection waits there until the
    // first one ends.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        Complain("cannot listen on 127.0.0.1:" + std::to_string(options_.port) + ": " +
                 std::strerror(errno));
        ::close(fd);
        return -1;
    }
    return fd;
}

bool Service::Start() {
    if (!store_.Open(options_.stateDir)) {
        Complain(store_.Error());
        return false;
    }
    const LoadResult& loaded = store_.Loaded();
    gameListen_ = ListenGamePort();
    if (gameListen_ < 0)
        return false;
    std::string error;
    controlListen_ = BindControlSocket(store_.DirFd(), error);
    if (controlListen_ < 0) {
        Complain(error + " (state folder " + options_.stateDir + ")");
        return false;
    }

    // --credit and --bank replace the stored balances; a fresh folder gets a
    // state file at once, so that status can read it while no service runs.
    balances_ = loaded.balances;
    Balances wanted = balances_;
    if (options_.credit)
        wanted.credit = *options_.credit;
    if (options_.bank)
        wanted.bank = *options_.bank;
    if (!loaded.stored || wanted != balances_) {
        if (!store_.Commit(balances_, wanted, "start", loaded.stored ? "set" : "new")) {
            Complain(store_.Error());
            return false;
        }
        balances_ = wanted;
    }

    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    ::getsockname(gameListen_, reinterpret_cast<sockaddr*>(&bound), &len);
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(ntohs(bound.sin_port)));
    std::fflush(stdout);
    return true;
}

void Service::AcceptGame() {
    int fd = ::accept4(gameListen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    game_.fd = fd;
}

void Service::AcceptControl() {
    int fd = ::accept4(controlListen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    Connection c;
    c.fd = fd;
    c.deadline = NowMs() + ControlTimeoutMs;
    controls_.push_back(std::move(c));
}

bool Service::Change(const Balances& after, std::string_view source, const std::string& request) {
    if (after == balances_)
        return true;
    if (!store_.Commit(balances_, after, source, request)) {
        Complain(store_.Error());
        return false;
    }
    balances_ = after;
    return true;
}

std::string Service::AnswerGame(const GameRequest& r) {
    switch (r.op) {
    case GameOp::CGet:
        return CreditReply(balances_);
    case GameOp::BGet:
        return BankReply(balances_);
    case GameOp::CUse:
    case GameOp::CAdd:
    case GameOp::BAdd: {
        std::optional<Balances> after = ApplyChange(r.op, r.amount, balances_);
        if (!after) {
            store_.NoteRefused(balances_, "game", GameRequestText(r));
            return std::string(FailReply);
        }
        // The change is on disk before the reply goes out; a change that
        // cannot be stored is refused.
        if (!Change(*after, "game", GameRequestText(r)))
            return std::string(FailReply);
        return r.op == GameOp::BAdd ? BankReply(balances_) : CreditReply(balances_);
    }
    case GameOp::Term:
    case GameOp::Bad:
        break;
    }
    return std::string(FailReply);
}

void Service::OnGameInput() {
    Connection& c = game_;
    size_t start = 0;
    while (!c.closing) {
        size_t nl = c.in.find('\n', start);
        if (nl == std::string::npos)
            break;
        std::string_view line(c.in.data() + start, nl - start);
        start = nl + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > MaxGameLine) {
            c.closing = true;
            break;
        }
        GameRequest r = ParseGameLine(line);
        if (r.op == GameOp::Term) {
            c.closing = true;  // no reply; replies to earlier lines still go out
            break;
        }
        c.out += AnswerGame(r);
    }
    c.in.erase(0, start);
    // An unfinished line already too long (its "\r" may still be in it).
    if (c.in.size() > MaxGameLine + 1)
        c.closing = true;
    if (c.closing)
        c.in.clear();
}

std::string Service::AnswerControl(std::string_view line) {
    auto ok = [this](const Balances& b) {
        return "OK credit " + std::to_string(b.credit) + " bank " + std::to_string(b.bank);
    };
    if (line == "STATUS")
        return ok(balances_);
    if (line.substr(0, 5) == "COIN ") {
        std::optional<int32_t> pence = ParseAmount(line.substr(5));
        if (!pence || *pence < 1 || *pence > MaxBalance)
            return "ERR coin must be 1 to 9999 pence";
        std::optional<Balances> after = ApplyChange(GameOp::CAdd, *pence, balances_);
        if (!after)
            return "ERR refused: the credit of " + std::to_string(balances_.credit) + " plus " +
                   std::to_string(*pence) + " would exceed 9999 pence";
        if (!Change(*after, "operator", "coin," + std::to_string(*pence)))
            return "ERR " + store_.Error();
        return ok(balances_);
    }
    if (line == "COLLECT") {
        int32_t paid = balances_.bank;
        Balances after = balances_;
        after.bank = 0;
        if (!Change(after, "operator", "collect," + std::to_string(paid)))
            return "ERR " + store_.Error();
        return ok(balances_) + " paid " + std::to_string(paid);
    }
    return "ERR unknown control request";
}

void Service::OnControlInput(Connection& c) {
    size_t nl = c.in.find('\n');
    if (nl == std::string::npos) {
        if (c.in.size() > MaxControlLine) {
            c.out = "ERR request too long\n";
            c.closing = true;
        }
        return;
    }
    std::string_view line(c.in.data(), nl);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    c.out = AnswerControl(line) + "\n";
    c.closing = true;
    c.in.clear();
}

int Service::Run() {
    if (!Start())
        return 1;

    sigset_t waitMask;
    ::sigprocmask(SIG_SETMASK, nullptr, &waitMask);
    ::sigdelset(&waitMask, SIGTERM);
    ::sigdelset(&waitMask, SIGINT);

    std::vector<pollfd> fds;
    while (!StopRequested) {
        fds.clear();
        // Slots: 0 game listener, 1 game connection, 2 control listener, then
        // the control connections; fd -1 makes poll() skip a slot.
        fds.push_back({game_.fd < 0 ? gameListen_ : -1, POLLIN, 0});
        short gameEvents = 0;
        if (!game_.closing && game_.out.size() < MaxPendingOutput)
            gameEvents |= POLLIN;
        if (!game_.out.empty())
            gameEvents |= POLLOUT;
        fds.push_back({game_.fd, gameEvents, 0});
        fds.push_back({controls_.size() < MaxControlClients ? controlListen_ : -1, POLLIN, 0});
        int64_t now = NowMs();
        int64_t wait = -1;
        for (const Connection& c : controls_) {
            fds.push_back({c.fd, static_cast<short>(c.closing ? POLLOUT : POLLIN), 0});
            int64_t left = c.deadline > now ? c.deadline - now : 0;
            if (wait < 0 || left < wait)
                wait = left;
        }
        timespec ts{static_cast<time_t>(wait / 1000), static_cast<long>(wait % 1000) * 1000000};
        int rc = ::ppoll(fds.data(), fds.size(), wait < 0 ? nullptr : &ts, &waitMask);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            Complain(std::string("poll failed: ") + std::strerror(errno));
            return 1;
        }

        if (fds[1].revents && game_.fd >= 0) {
            bool alive = true;
            if (!game_.closing && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                Received got = Receive(game_);
                alive = got != Received::Failed;
                if (got == Received::Some)
                    OnGameInput();
                // Shut for sending: the replies already due still go out (an
                // unfinished last line is dropped), then the connection ends.
                if (got == Received::End)
                    game_.closing = true;
            }
            if (alive)
                alive = Flush(game_);
            if (!alive || (game_.closing && game_.out.empty()))
                CloseConnection(game_);
        }
        // Accepted after the old connection is handled, so a disconnect and
        // the next connection can be served in the same round.
        if (fds[0].revents & POLLIN)
            AcceptGame();

        now = NowMs();
        for (size_t i = 0; i < controls_.size(); ++i) {
            Connection& c = controls_[i];
            short ev = fds[3 + i].revents;
            bool alive = now < c.deadline;
            if (alive && !c.closing && (ev & (POLLIN | POLLHUP | POLLERR))) {
                bool open = Receive(c) == Received::Some;
                OnControlInput(c);
                // A client gone before its line was complete gets nothing.
                if (!open && !c.closing)
                    alive = false;
            }
            // Done once the reply has gone out (or cannot).
            if (alive && c.closing && (!Flush(c) || c.out.empty()))
                alive = false;
            if (!alive)
                CloseConnection(c);
        }
        std::erase_if(controls_, [](const Connection& c) { return c.fd < 0; });
        if (fds[2].revents & POLLIN)
            AcceptControl();
    }
    return 0;
}

}  // namespace

int Serve(const ServeOptions& options) {
    StopRequested = 0;
    struct sigaction sa{};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    // Blocked except inside ppoll(), so a signal can never slip in between the
    // check of StopRequested and the wait.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    ::sigprocmask(SIG_BLOCK, &stop, nullptr);

    Service service(options);
    return service.Run();
}

}  // namespace credit
