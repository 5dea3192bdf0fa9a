// Black-box tests of credit-service: each test starts the real program with
// --port 0 and a state folder of its own, talks to it as the game does over
// TCP, and runs its operator commands as separate processes.
#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. Spawn passes it on, so the service runs in the
// test's own environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Generous: the suite also runs under AddressSanitizer on a busy machine.
constexpr int WaitMs = 20000;

// A file that cannot be opened reads as an empty string, so a missing journal shows up as a failed
// expectation and not as an exception.
std::string ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << text;
}

// Owns a fresh folder for its own lifetime and deletes it with everything in it, so nothing one
// test stores is found by the next.
class TempDir {
public:
    TempDir() {
        // An empty TMPDIR counts as unset; otherwise the folder would be made directly under the
        // root.
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/credit-service-test-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        // mkdtemp overwrites the six X's in place, which is why the name was copied into a
        // writable, zero-ended buffer.
        if (::mkdtemp(buf.data()) == nullptr)
            std::abort();
        path_ = buf.data();
    }
    ~TempDir() {
        // The error_code form does not throw on a file system error, which matters in a
        // destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Exit code of a waited-for child, or 128 + signal.
int ExitCode(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    // Neither an exit nor a signal. waitpid without options reports only ended children, so the
    // waits below do not expect this value.
    return -1;
}

// Starts the service binary with its standard output and error on the two descriptors, which stay
// open in the caller. Gives the child's pid, or -1 when it could not be started; the caller has to
// wait for it.
pid_t Spawn(const std::vector<std::string>& args, int outFd, int errFd) {
    std::vector<std::string> all = {CREDIT_SERVICE_BIN};
    all.insert(all.end(), args.begin(), args.end());
    // argv points into the strings of `all`, so it is filled only once `all` is complete: a later
    // insertion could move them.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, outFd, 1);
    posix_spawn_file_actions_adddup2(&fa, errFd, 2);
    pid_t pid = -1;
    // posix_spawn takes argv[0] as a path, without searching PATH, and returns an error number
    // instead of setting errno.
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs one command to its end.
RunResult RunCommand(const fs::path& scratch, const std::vector<std::string>& args) {
    // Output goes to files, not pipes, so a command that writes a lot cannot block on a full pipe
    // while waitpid waits for its end. The same two files are truncated and used again by the next
    // command in this scratch folder.
    fs::path outPath = scratch / "run.out", errPath = scratch / "run.err";
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = Spawn(args, out, err);
    ::close(out);
    ::close(err);
    RunResult r;
    int status = 0;
    // When the start or the wait fails, code keeps its -1, which no real exit code or signal
    // gives.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
        r.code = ExitCode(status);
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    return r;
}

// A running "credit-service serve".
class Service {
public:
    Service() = default;
    // The object owns a process and a descriptor and its destructor ends both, so a copy would
    // kill and close them a second time.
    Service(const Service&) = delete;
    ~Service() { Kill(SIGKILL); }

    // Starts serve with these options (--port 0 unless they give one) and waits for its "listening" line.
    // False when it ended instead; then exitCode() and errors() tell why.
    bool Start(const fs::path& scratch, const std::vector<std::string>& options) {
        int pipeFds[2];
        // Close-on-exec keeps the child from inheriting these two descriptors. The copy that Spawn
        // makes as descriptor 1 does not carry the flag and stays open in the child.
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            return false;
        // The number grows with every start of this object, so errors() shows the latest run and
        // not the one before a restart.
        errPath_ = scratch / ("serve-" + std::to_string(++starts_) + ".err");
        int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> args = {"serve"};
        args.insert(args.end(), options.begin(), options.end());
        // Port 0 lets the system pick a free port, so tests running side by side do not collide.
        // The real number is read from the first line below.
        if (std::find(options.begin(), options.end(), "--port") == options.end())
            args.insert(args.end(), {"--port", "0"});
        // This overwrites pid_, and out_ follows below, so an earlier run of the same object must
        // have been stopped before Start is called again. The parent then closes its write end, or
        // read() would never report the end of the pipe when the service dies.
        pid_ = Spawn(args, pipeFds[1], err);
        ::close(pipeFds[1]);
        ::close(err);
        out_ = pipeFds[0];
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{out_, POLLIN, 0};
            // Waits in slices of 100 ms so that the deadline is looked at again even when nothing
            // arrives.
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char buf[256];
            ssize_t n = ::read(out_, buf, sizeof buf);
            // The service closed its output or ended before finishing the line; the prefix test
            // below then decides.
            if (n <= 0)
                break;
            line.append(buf, static_cast<size_t>(n));
        }
        firstLine_ = line;
        const std::string prefix = "listening on 127.0.0.1:";
        // rfind with position 0 asks whether the line starts with the prefix. An empty line fails
        // that test first, so back() is not called on it.
        if (line.rfind(prefix, 0) != 0 || line.back() != '\n') {
            Wait();
            return false;
        }
        port_ = std::atoi(line.c_str() + prefix.size());
        return port_ > 0;
    }

    // Sends a signal and waits for the end; the exit code.
    int Stop(int sig = SIGTERM) {
        // Nothing is running, so the stored code is the answer. The test also matters because
        // kill() with pid -1 would signal every process the user is allowed to signal.
        if (pid_ <= 0)
            return exitCode_;
        ::kill(pid_, sig);
        return Wait();
    }
    void Kill(int sig) {
        if (pid_ > 0)
            Stop(sig);
    }
    // Can be called again after the end: a second call finds nothing to wait for or close and
    // returns the stored code.
    int Wait() {
        if (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, 0) == pid_)
                exitCode_ = ExitCode(status);
            // Once waited for, the number may be given to another process, so it is forgotten at
            // once and a later Stop cannot signal it.
            pid_ = -1;
        }
        // The read end stays open until the service is over, so anything it still prints has a
        // reader and does not raise SIGPIPE.
        if (out_ >= 0) {
            ::close(out_);
            out_ = -1;
        }
        return exitCode_;
    }

    int port() const { return port_; }
    int exitCode() const { return exitCode_; }
    std::string errors() const { return ReadFile(errPath_); }
    const std::string& firstLine() const { return firstLine_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
    int exitCode_ = -1;
    int starts_ = 0;
    fs::path errPath_;
    std::string firstLine_;
};

// The game's end of the TCP connection.
class Peer {
public:
    explicit Peer(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The kernel completes a connection as soon as it is in the listener's backlog, so
        // connected() does not show that the service has accepted it. ServesOneConnectionAtATime
        // depends on this.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Peer() { Close(); }
    void Close() {
        if (fd_ >= 0)
            ::close(fd_);
        // Lets the destructor run after an explicit Close without closing a descriptor number that
        // may be in use again.
        fd_ = -1;
    }
    bool connected() const { return connected_; }
    // Ends only the sending direction: the service reads an end of input, while replies can still
    // be received.
    void ShutdownWrite() { ::shutdown(fd_, SHUT_WR); }

    // True when the kernel took all the bytes, which says nothing about the service having read
    // them. MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
    // that would end the test program.
    bool Send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

    // The next reply line, "\r\n" included; "<closed>" or "<timeout>" instead.
    std::string Reply(int timeoutMs = WaitMs) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            // Buffered lines are served before the socket is read, so several replies that arrived
            // in one recv come out one per call, and replies sent before a close are still seen
            // ahead of "<closed>".
            size_t nl = in_.find('\n');
            if (nl != std::string::npos) {
                std::string line = in_.substr(0, nl + 1);
                in_.erase(0, nl + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now()).count();
            pollfd p{fd_, POLLIN, 0};
            // The deadline covers the whole reply, not each read. The test on `left` has to come
            // first, because poll takes a negative time as waiting for ever.
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
                return "<timeout>";
            char buf[4096];
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            // 0 is an orderly close and a negative value an error such as a reset. Both count as
            // closed, since a service that closes with input still unread can cause a reset.
            if (n <= 0)
                return "<closed>";
            in_.append(buf, static_cast<size_t>(n));
        }
    }

    std::string Exchange(const std::string& line) { return Send(line) ? Reply() : "<send failed>"; }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string in_;
};

// A raw client of the control socket; -1 when the path does not fit.
int ConnectControl(const fs::path& stateDir) {
    std::string path = (stateDir / "control.sock").string();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path needs room for its ending zero too, so a path exactly as long as sun_path is
    // already too long for the strcpy below.
    if (path.size() >= sizeof addr.sun_path)
        return -1;
    std::strcpy(addr.sun_path, path.c_str());
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Also gives -1 when nobody listens on the socket. On success the caller owns the descriptor
    // and has to close it.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The fixture. googletest builds a new one for each test, so every test starts with a folder and a
// Service of its own.
class CreditService : public ::testing::Test {
protected:
    // Not created here: the service finds it missing on a first start. Captured output goes beside
    // it in the parent folder, apart from the service's own files.
    fs::path StateDir() const { return tmp_.path() / "state"; }
    std::string State() const { return StateDir().string(); }

    // A failed ASSERT returns from this helper only; the test body carries on after the call.
    void StartService(std::vector<std::string> options = {}) {
        options.insert(options.begin(), {"--state", State()});
        ASSERT_TRUE(service_.Start(tmp_.path(), options))
            << "first line: " << service_.firstLine() << "\nstderr: " << service_.errors();
    }
    RunResult Cli(const std::vector<std::string>& args) { return RunCommand(tmp_.path(), args); }

    // Declared before service_ and so destroyed after it: the service is killed first, and only
    // then is the folder under it removed.
    TempDir tmp_;
    Service service_;
};

// Makes line ends and zero bytes visible, so a failure message tells "\r\n" from "\n" and is not
// cut at a zero byte.
std::string Printable(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '\r')
            r += "\\r";
        else if (c == '\n')
            r += "\\n";
        else if (c == '\0')
            r += "\\0";
        else
            r += c;
    }
    return r;
}

// Sends one long conversation over a single connection, so the answer after each FAIL also shows
// that a refused request does not close it. CUSE empties the credit first and takes the rest from
// the bank.
TEST_F(CreditService, AnswersEveryRequestInTheGamesForms) {
    StartService({"--credit", "100", "--bank", "0"});
    Peer game(service_.port());
    ASSERT_TRUE(game.connected());
    // The request is a std::string because one row holds a zero byte, where a plain C string would
    // end. That row gives its length, 7, explicitly.
    struct Case {
        std::string request;
        std::string reply;
    };
    // In order: each row starts from the balances the rows above left.
    const Case cases[] = {
        {"CGET\r\n", "CTEL,100\r\n"},
        {"BGET\r\n", "BTEL,0\r\n"},
        {"CUSE,30\r\n", "CTEL,70\r\n"},
        {"CUSE,71\r\n", "FAIL\r\n"},            // credit and bank together are short
        {"BADD,500\r\n", "BTEL,500\r\n"},
        {"CUSE,100\r\n", "CTEL,0\r\n"},         // 70 from the credit, 30 from the bank
        {"BGET\r\n", "BTEL,470\r\n"},
        {"CUSE,470\r\n", "CTEL,0\r\n"},         // all from the bank
        {"BGET\r\n", "BTEL,0\r\n"},
        {"CUSE,1\r\n", "FAIL\r\n"},
        {"CUSE,0\r\n", "CTEL,0\r\n"},
        {"CADD,50\r\n", "CTEL,50\r\n"},
        {"CADD,9949\r\n", "CTEL,9999\r\n"},
        {"CADD,1\r\n", "FAIL\r\n"},             // past 9999: refused, not clipped
        {"CGET\r\n", "CTEL,9999\r\n"},
        {"BADD,9999\r\n", "BTEL,9999\r\n"},
        {"BADD,1\r\n", "FAIL\r\n"},
        {"CUSE,10000\r\n", "FAIL\r\n"},         // more than one request may move
        {"CUSE,9999\r\n", "CTEL,0\r\n"},
        {"BGET\r\n", "BTEL,9999\r\n"},
        {"CUSE,-5\r\n", "FAIL\r\n"},
        {"CADD,-1\r\n", "FAIL\r\n"},
        {"BADD,-100\r\n", "FAIL\r\n"},
        {"CADD,+5\r\n", "FAIL\r\n"},
        {"CADD, 5\r\n", "FAIL\r\n"},
        {"CADD,5x\r\n", "FAIL\r\n"},
        {"CADD,\r\n", "FAIL\r\n"},
        {"CADD\r\n", "FAIL\r\n"},
        {"CADD,99999999999999999999\r\n", "FAIL\r\n"},
        {"BADD,abc\r\n", "FAIL\r\n"},
        {"cget\r\n", "FAIL\r\n"},
        {"CGET \r\n", "FAIL\r\n"},
        {"CGETX\r\n", "FAIL\r\n"},
        {"CTEL,5\r\n", "FAIL\r\n"},
        {"TERM,0\r\n", "FAIL\r\n"},
        {std::string("CG\0ET\r\n", 7), "FAIL\r\n"},
        {"\r\n", "FAIL\r\n"},
        {"CGET\r\r\n", "FAIL\r\n"},
        {"CGET\n", "CTEL,0\r\n"},               // a bare "\n" ends a line too
        {"BGET\n", "BTEL,9999\r\n"},            // no refusal above moved a penny
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Printable(game.Exchange(cases[i].request)), Printable(cases[i].reply))
            << "row " << i << ": " << Printable(cases[i].request);

    // One line for the start, each of the 8 changes and each of the 5 refused
    // changes with a readable amount; none for reads, malformed lines or CUSE,0.
    const std::string journal = ReadFile(StateDir() / "journal");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'), 14) << journal;
    // The searched text starts at the space before "game", so what the journal writes ahead of it
    // on the line is not checked.
    EXPECT_NE(journal.find(" game CUSE,100 credit 70->0 bank 500->470\n"), std::string::npos) << journal;
    EXPECT_NE(journal.find(" game BADD,1 credit 9999->9999 bank 9999->9999 refused\n"),
              std::string::npos) << journal;
}

TEST_F(CreditService, SeveralLinesInOneSendAndLinesSplitAcrossSends) {
    StartService({"--credit", "10"});
    Peer game(service_.port());
    // Four requests arrive together and must be answered one by one, in order. BADD,7 is answered
    // with the bank, so the BGET after it gives the same 7.
    ASSERT_TRUE(game.Send("CGET\r\nCADD,5\r\nBADD,7\r\nBGET\r\n"));
    EXPECT_EQ(game.Reply(), "CTEL,10\r\n");
    EXPECT_EQ(game.Reply(), "CTEL,15\r\n");
    EXPECT_EQ(game.Reply(), "BTEL,7\r\n");
    EXPECT_EQ(game.Reply(), "BTEL,7\r\n");

    // Split inside the request, and between "\r" and "\n".
    for (const auto& [first, second] : {std::pair<std::string, std::string>{"CA", "DD,5\r\n"},
                                        {"CADD,5\r", "\n"},
                                        {"CADD,", "5\r\n"}}) {
        ASSERT_TRUE(game.Send(first));
        // Silence is the expected outcome here, so the wait is 150 ms instead of the full WaitMs,
        // which would be spent in every round.
        EXPECT_EQ(game.Reply(150), "<timeout>") << "answered half a line: " << Printable(first);
        ASSERT_TRUE(game.Send(second));
        // The balance differs in each round (20, 25, 30), so only the form is compared here. The
        // CGET after the loop checks the sum: 15 + 3 * 5 = 30.
        EXPECT_EQ(game.Reply().substr(0, 5), "CTEL,");
    }
    EXPECT_EQ(game.Exchange("CGET\r\n"), "CTEL,30\r\n");
    // Needed before oneShot: the service handles one connection at a time, so oneShot would
    // otherwise wait in the backlog.
    game.Close();

    // A peer that shuts its sending side still gets the replies due; the
    // unfinished last line is not carried out.
    Peer oneShot(service_.port());
    // The last request has no line end. Had it been carried out when the input ended, the next
    // connection would read 31 and not 30.
    ASSERT_TRUE(oneShot.Send("CGET\r\nBGET\r\nCADD,1"));
    oneShot.ShutdownWrite();
    EXPECT_EQ(oneShot.Reply(), "CTEL,30\r\n");
    EXPECT_EQ(oneShot.Reply(), "BTEL,7\r\n");
    EXPECT_EQ(oneShot.Reply(), "<closed>");
    Peer next(service_.port());
    EXPECT_EQ(next.Exchange("CGET\r\n"), "CTEL,30\r\n");
}

TEST_F(CreditService, OverlongLineClosesTheConnection) {
    StartService({"--credit", "40"});
    {
        Peer game(service_.port());
        // 4096 bytes is still a line, only a bad one.
        EXPECT_EQ(game.Exchange(std::string(4096, 'A') + "\r\n"), "FAIL\r\n");
        EXPECT_EQ(game.Exchange("CGET\r\n"), "CTEL,40\r\n");
        // One byte more than the line above. The limit is 4096 bytes before the line end, and
        // beyond it the answer is a close and not FAIL.
        EXPECT_EQ(game.Exchange(std::string(4097, 'A') + "\r\n"), "<closed>");
    }
    {
        // Closed before any line end arrives, too.
        Peer game(service_.port());
        // No line end is ever sent, so the service has to act on the length alone.
        ASSERT_TRUE(game.Send(std::string(20000, '1')));
        EXPECT_EQ(game.Reply(), "<closed>");
    }
    {
        // A request hidden after a long prefix is never carried out.
        Peer game(service_.port());
        // The result of Send is not checked, because the service may close while bytes are still
        // on their way. 5000 bytes are already past the limit of 4096 when CADD begins.
        game.Send(std::string(5000, 'x') + "CADD,5\r\n");
        EXPECT_EQ(game.Reply(), "<closed>");
    }
    Peer next(service_.port());
    // Still the starting credit: 45 would mean that the request behind the long prefix had been
    // carried out.
    EXPECT_EQ(next.Exchange("CGET\r\n"), "CTEL,40\r\n");
}

TEST_F(CreditService, TermClosesWithoutReplyAndTheNextConnectionIsServed) {
    StartService({"--credit", "25"});
    {
        Peer game(service_.port());
        // The line before TERM is answered, the one after it is not.
        ASSERT_TRUE(game.Send("CGET\r\nTERM\r\nCADD,5\r\n"));
        EXPECT_EQ(game.Reply(), "CTEL,25\r\n");
        // The close may come without any answer to TERM. The CADD behind it must have no effect
        // either, which the last CGET shows: 25 and not 30.
        EXPECT_EQ(game.Reply(), "<closed>");
    }
    {
        Peer game(service_.port());
        EXPECT_EQ(game.Exchange("TERM\r\n"), "<closed>");
    }
    Peer next(service_.port());
    EXPECT_EQ(next.Exchange("CGET\r\n"), "CTEL,25\r\n");
}

TEST_F(CreditService, ServesOneConnectionAtATime) {
    StartService({"--credit", "60"});
    Peer first(service_.port());
    EXPECT_EQ(first.Exchange("CGET\r\n"), "CTEL,60\r\n");
    Peer second(service_.port());  // waits in the backlog
    // The send succeeds although nobody has accepted the connection, because the kernel keeps the
    // bytes until the service reads them.
    ASSERT_TRUE(second.Send("CUSE,50\r\n"));
    // Expected silence again, so a short wait. The CGET on the first connection then shows that
    // the waiting CUSE,50 has not touched the credit.
    EXPECT_EQ(second.Reply(300), "<timeout>");
    EXPECT_EQ(first.Exchange("CGET\r\n"), "CTEL,60\r\n");
    first.Close();
    // Closing the first connection lets the service take the second and read the request already
    // waiting there: 60 - 50 = 10.
    EXPECT_EQ(second.Reply(), "CTEL,10\r\n");
}

TEST_F(CreditService, OperatorCommandsThroughTheControlSocket) {
    StartService({"--credit", "0", "--bank", "0"});
    struct stat st{};
    ASSERT_EQ(::stat((StateDir() / "control.sock").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask leaves the permission bits without the file type. 0600 lets the owner alone
    // connect, which matters because commands on this socket change the balances.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The game's connection stays open and idle all through: the operator's
    // commands must not wait for it.
    Peer game(service_.port());
    EXPECT_EQ(game.Exchange("CGET\r\n"), "CTEL,0\r\n");

    RunResult r = Cli({"coin", "100", "--state", State()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "credit 100\nbank 0\n");
    // Options are accepted before and after the command. The calls below also try the "--state="
    // form and --json in both places.
    r = Cli({"--state", State(), "coin", "20"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "credit 120\nbank 0\n");
    EXPECT_EQ(game.Exchange("CGET\r\n"), "CTEL,120\r\n");
    EXPECT_EQ(game.Exchange("BADD,700\r\n"), "BTEL,700\r\n");

    r = Cli({"status", "--state", State()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "credit 120\nbank 700\n");
    r = Cli({"status", "--state=" + State(), "--json"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "{\"credit\": 120, \"bank\": 700}\n");
    r = Cli({"--json", "--state", State(), "status"});
    EXPECT_EQ(r.out, "{\"credit\": 120, \"bank\": 700}\n");

    // A coin that would take the credit past 9999 is refused whole.
    r = Cli({"coin", "9880", "--state", State()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("9999"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    r = Cli({"coin", "9879", "--state", State()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "credit 9999\nbank 700\n");

    // collect pays out the whole bank and leaves the credit alone. With an empty bank it pays 0
    // and still counts as a success.
    r = Cli({"collect", "--state", State()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "paid 700\n");
    EXPECT_EQ(game.Exchange("BGET\r\n"), "BTEL,0\r\n");
    r = Cli({"--state", State(), "collect"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "paid 0\n");
    EXPECT_EQ(game.Exchange("CGET\r\n"), "CTEL,9999\r\n");
    // An idle game connection must not delay an orderly end, so the exit code has to be 0 with
    // `game` still open.
    EXPECT_EQ(service_.Stop(SIGTERM), 0) << "with the game still connected";

    const std::string journal = ReadFile(StateDir() / "journal");
    // The journal names who asked for a change, "operator" or "game", and collect is entered with
    // the amount paid, 700.
    EXPECT_NE(journal.find(" operator coin,100 credit 0->100 bank 0->0\n"), std::string::npos) << journal;
    EXPECT_NE(journal.find(" game BADD,700 credit 120->120 bank 0->700\n"), std::string::npos) << journal;
    EXPECT_NE(journal.find(" operator collect,700 credit 9999->9999 bank 700->0\n"), std::string::npos)
        << journal;
}

TEST_F(CreditService, ControlClientsDoNotHoldUpTheGame) {
    StartService({"--credit", "5"});
    // A control client that connects and says nothing.
    int silent = ConnectControl(StateDir());
    // The descriptor stays open through the checks below, so both the game and a second control
    // client must be answered while this one is silent.
    ASSERT_GE(silent, 0);
    Peer game(service_.port());
    EXPECT_EQ(game.Exchange("CADD,5\r\n"), "CTEL,10\r\n");
    RunResult r = Cli({"status", "--state", State()});
    EXPECT_EQ(r.out, "credit 10\nbank 0\n") << r.err;
    ::close(silent);
}

TEST_F(CreditService, WithoutAServiceCoinAndCollectFailAndStatusReadsTheStateFile) {
    StartService({"--credit", "300", "--bank", "400"});
    EXPECT_EQ(service_.Stop(SIGTERM), 0);
    // An orderly end removes the socket file, so the commands below find nothing to connect to.
    // After SIGKILL, further down, the file is still there and the connection has to be refused
    // instead.
    EXPECT_FALSE(fs::exists(StateDir() / "control.sock"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"coin", "10", "--state", State()}, {"collect", "--state", State()}}) {
        RunResult r = Cli(args);
        EXPECT_EQ(r.code, 1) << args[0];
        EXPECT_NE(r.err.find("no credit service is running"), std::string::npos) << r.err;
    }
    RunResult r = Cli({"status", "--state", State()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "credit 300\nbank 400\n");

    // Killed: its socket file stays behind, but nobody answers on it.
    StartService();
    service_.Stop(SIGKILL);
    // An assertion and not an expectation: without the left-over file the rest would only repeat
    // the case above.
    ASSERT_TRUE(fs::exists(StateDir() / "control.sock"));
    r = Cli({"coin", "10", "--state", State()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no credit service is running"), std::string::npos) << r.err;
    r = Cli({"status", "--json", "--state", State()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "{\"credit\": 300, \"bank\": 400}\n");

    // A folder that does not exist is an error, not a pair of zero balances, and the message has
    // to name it.
    r = Cli({"status", "--state", (tmp_.path() / "nowhere").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("nowhere"), std::string::npos) << r.err;
}

TEST_F(CreditService, BalancesSurviveARestart) {
    StartService();
    {
        Peer game(service_.port());
        EXPECT_EQ(game.Exchange("CGET\r\n"), "CTEL,0\r\n");  // a new folder starts at 0
        EXPECT_EQ(game.Exchange("CADD,120\r\n"), "CTEL,120\r\n");
        EXPECT_EQ(game.Exchange("BADD,800\r\n"), "BTEL,800\r\n");
        EXPECT_EQ(game.Exchange("CUSE,50\r\n"), "CTEL,70\r\n");
    }
    // SIGINT and, below, SIGTERM are both orderly ends with exit code 0.
    EXPECT_EQ(service_.Stop(SIGINT), 0);

    // No balances are given, so the replies can come only from what the first run stored: 120 - 50
    // = 70 credit and 800 bank.
    StartService();
    {
        Peer game(service_.port());
        EXPECT_EQ(game.Exchange("CGET\r\n"), "CTEL,70\r\n");
        EXPECT_EQ(game.Exchange("BGET\r\n"), "BTEL,800\r\n");
    }
    EXPECT_EQ(service_.Stop(), 0);

    // --credit replaces the stored credit only.
    StartService({"--credit", "5"});
    Peer game(service_.port());
    EXPECT_EQ(game.Exchange("CGET\r\n"), "CTEL,5\r\n");
    EXPECT_EQ(game.Exchange("BGET\r\n"), "BTEL,800\r\n");
}

// SIGKILL leaves the service no chance to save anything on its way out, so a change has to be
// stored before its reply is sent. Storing it afterwards could lose a change that the game already
// counts on.
TEST_F(CreditService, AChangeAnsweredBeforeAKillIsKept) {
    StartService({"--credit", "200", "--bank", "100"});
    struct Case {
        std::string request;
        std::string reply;
        std::string check;
        std::string after;
    };
    // The rows build on one another, starting from 200 and 100. The last one takes all 450 of the
    // credit and 50 from the bank, so the bank is what it checks: 400 - 50 = 350.
    const Case cases[] = {
        {"CADD,250\r\n", "CTEL,450\r\n", "CGET\r\n", "CTEL,450\r\n"},
        {"BADD,300\r\n", "BTEL,400\r\n", "BGET\r\n", "BTEL,400\r\n"},
        {"CUSE,500\r\n", "CTEL,0\r\n", "BGET\r\n", "BTEL,350\r\n"},
    };
    for (const Case& c : cases) {
        {
            Peer game(service_.port());
            EXPECT_EQ(game.Exchange(c.request), c.reply);
            // Killed right after the reply, with the connection still open. The braces then close
            // this Peer before the restarted service is asked.
            service_.Stop(SIGKILL);
        }
        // Must be given no balances: --credit or --bank would replace the stored values that the
        // check is about.
        StartService();
        Peer game(service_.port());
        EXPECT_EQ(game.Exchange(c.check), c.after) << "after " << Printable(c.request);
    }
    const std::string journal = ReadFile(StateDir() / "journal");
    EXPECT_NE(journal.find(" game CUSE,500 credit 450->0 bank 400->350\n"), std::string::npos) << journal;
}

TEST_F(CreditService, ADamagedStateFileStopsTheStart) {
    // The rows cover missing lines, a wrong order, an extra line, values out of range or followed
    // by a letter, and another number in the header. The last row gives its length because it
    // contains a zero byte.
    const std::string cases[] = {
        "",
        "tapwise-credit-state 1\ncredit 120\nbank 3",  // cut short
        "tapwise-credit-state 1\ncredit 120\n",
        "credit 120\nbank 300\n",
        "tapwise-credit-state 1\ncredit 10000\nbank 0\n",
        "tapwise-credit-state 1\ncredit -1\nbank 0\n",
        "tapwise-credit-state 1\ncredit 12x\nbank 0\n",
        "tapwise-credit-state 1\nbank 0\ncredit 5\n",
        "tapwise-credit-state 1\ncredit 1\nbank 0\nbank 7\n",
        "tapwise-credit-state 2\ncredit 1\nbank 0\n",
        std::string("tapwise-credit-state 1\ncredit 1\0\nbank 0\n", 41),
    };
    // No service has run yet in this test, so the folder has to be made before the file can be
    // written.
    fs::create_directories(StateDir());
    for (const std::string& text : cases) {
        WriteFile(StateDir() / "state", text);
        Service s;
        // --credit is given on purpose: a new credit must not get the service past a damaged file,
        // since the stored bank would be lost with it.
        EXPECT_FALSE(s.Start(tmp_.path(), {"--state", State(), "--credit", "7"})) << Printable(text);
        EXPECT_EQ(s.exitCode(), 1) << Printable(text);
        EXPECT_NE(s.errors().find("damaged state file"), std::string::npos) << s.errors();
        // The file has to stay byte for byte as it was, so that the balances in it can still be
        // read by hand.
        EXPECT_EQ(ReadFile(StateDir() / "state"), text) << "the damaged file was replaced";
        // status without a service reads the same file and must refuse it too, without printing
        // any balances.
        RunResult r = Cli({"status", "--state", State()});
        EXPECT_EQ(r.code, 1) << Printable(text);
        EXPECT_EQ(r.out, "");
    }
}

// Usage errors end with 2, which keeps them apart from the 1 of a well-formed command that fails,
// as in the tests above.
TEST_F(CreditService, BadCommandLinesAreUsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"bogus"},
        {"--frobnicate", "status"},
        {"serve", "--port"},
        {"serve", "--port", "65536"},
        {"serve", "--port", "-1"},
        {"serve", "--port", "http"},
        {"serve", "--credit", "10000"},
        {"serve", "--bank", "-5"},
        {"serve", "--bank", "1.5"},
        {"serve", "--json"},
        {"serve", "extra"},
        {"coin"},
        {"coin", "0"},
        {"coin", "-5"},
        {"coin", "10000"},
        {"coin", "ten"},
        {"coin", "1", "2"},
        {"coin", "5", "--port", "1"},
        {"collect", "now"},
        {"status", "--state"},
        {"status", "--state", ""},
        {"status", "--json=yes"},
        {"status", "--state", "a", "--state", "b"},
    };
    // The serve rows must be refused before serving starts: RunCommand waits without a time limit
    // and would not return from a running service.
    for (const auto& args : cases) {
        RunResult r = Cli(args);
        std::string shown;
        for (const auto& a : args)
            shown += a + " ";
        EXPECT_EQ(r.code, 2) << shown;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << shown << "\n" << r.err;
        EXPECT_EQ(r.out, "") << shown;
    }
    // Help that was asked for is a success and goes to standard output, while the usage text of an
    // error goes to standard error.
    RunResult help = Cli({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("credit-service serve"), std::string::npos);
    EXPECT_FALSE(fs::exists(tmp_.path() / "credit-state")) << "a bad command line touched the disk";
}

TEST_F(CreditService, RefusesASecondServiceOnTheSameFolderOrPort) {
    StartService({"--credit", "10"});
    Service second;
    // The port is 0 here, since Start adds it, so the shared state folder is the only thing in
    // conflict.
    EXPECT_FALSE(second.Start(tmp_.path(), {"--state", State()}));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_NE(second.errors().find("already using"), std::string::npos) << second.errors();

    TempDir other;
    Service third;
    // The other way round: a folder of its own but the port already taken. Start sees "--port"
    // among the options and adds none.
    EXPECT_FALSE(third.Start(tmp_.path(), {"--state", (other.path() / "s").string(), "--port",
                                           std::to_string(service_.port())}));
    EXPECT_EQ(third.exitCode(), 1);
    EXPECT_NE(third.errors().find("cannot listen"), std::string::npos) << third.errors();

    // The first one still serves, with its balances.
    Peer game(service_.port());
    EXPECT_EQ(game.Exchange("CGET\r\n"), "CTEL,10\r\n");
}

TEST_F(CreditService, StateFolderPathLongerThanASocketAddress) {
    // Six names of 30 letters and their slashes add 186 characters to the temporary folder's path,
    // well past the 108 bytes of sun_path on Linux. None of the six folders exists before the
    // start.
    fs::path deep = tmp_.path();
    for (int i = 0; i < 6; ++i)
        deep /= std::string(30, char('a' + i));
    ASSERT_GT(deep.string().size(), 108u);
    ASSERT_TRUE(service_.Start(tmp_.path(), {"--state", deep.string(), "--bank", "90"}))
        << service_.errors();
    // Only the program's own commands can be used here: ConnectControl gives -1 for a path this
    // long. Both coin and collect need the running service, so their success shows that the
    // control socket can be reached.
    RunResult r = Cli({"coin", "--state", deep.string(), "30"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "credit 30\nbank 90\n");
    r = Cli({"collect", "--state", deep.string()});
    EXPECT_EQ(r.out, "paid 90\n") << r.err;
}

// Random bytes, biased towards pieces of real requests, on many connections
// of both kinds: the service must stay up, answer, and keep its balances in
// range and equal to what it stored.
TEST_F(CreditService, SurvivesRandomInput) {
    StartService({"--credit", "500", "--bank", "500"});
    // The seed is fixed, so a failing run can be repeated with the same bytes in the same order.
    std::mt19937 rng(20240501);
    const std::string pieces[] = {"CUSE,", "CADD,", "BADD,", "CGET", "BGET", "TERM", "\r\n", "\n",
                                  "\r", ",", "-", "9999", "50", "0", "COIN ", "COLLECT", "STATUS",
                                  " ", std::string(1, '\0')};
    // About a third of the steps add a random byte, the others a whole piece, so that valid
    // requests turn up among the noise. Lengths run up to 5999, or a little more when the last
    // piece goes past the end.
    auto blob = [&] {
        std::string b;
        size_t len = rng() % 6000;
        while (b.size() < len) {
            if (rng() % 3 == 0)
                b += static_cast<char>(rng() % 256);
            else
                b += pieces[rng() % std::size(pieces)];
        }
        return b;
    };
    for (int i = 0; i < 200; ++i) {
        std::string bytes = blob();
        // Connections 3, 7, 11 and so on go to the control socket, 50 of the 200. They are closed
        // without reading, so the service also meets clients that are gone before it can answer.
        if (i % 4 == 3) {
            int fd = ConnectControl(StateDir());
            ASSERT_GE(fd, 0) << "control socket gone after " << i << " connections";
            ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            ::close(fd);
            continue;
        }
        Peer game(service_.port());
        ASSERT_TRUE(game.connected()) << "port gone after " << i << " connections";
        // Sent in a few pieces; read nothing back, or only the first reply.
        size_t at = 0;
        while (at < bytes.size()) {
            size_t n = std::min(bytes.size() - at, static_cast<size_t>(1 + rng() % 2000));
            // A failed send is normal here: the service closes after TERM or an overlong line
            // while more pieces are still to come.
            if (!game.Send(bytes.substr(at, n)))
                break;
            at += n;
        }
        // Even rounds wait up to 50 ms for a reply, whatever it is. The others close at once,
        // perhaps with replies still unread.
        if (i % 2 == 0)
            game.Reply(50);
    }
    Peer game(service_.port());
    std::string credit = game.Exchange("CGET\r\n");
    std::string bank = game.Exchange("BGET\r\n");
    ASSERT_EQ(credit.rfind("CTEL,", 0), 0u) << credit;
    ASSERT_EQ(bank.rfind("BTEL,", 0), 0u) << bank;
    // Skips the five characters of "CTEL," and "BTEL,", which the assertions above have checked;
    // atoi stops at the "\r".
    int c = std::atoi(credit.c_str() + 5), b = std::atoi(bank.c_str() + 5);
    EXPECT_TRUE(c >= 0 && c <= 9999 && b >= 0 && b <= 9999) << credit << bank;
    game.Close();
    // The service must still end in order with code 0 after all this. It also has to be gone
    // before the last command, so that status reads the state file and compares what was stored
    // with what was last answered.
    EXPECT_EQ(service_.Stop(), 0);
    RunResult r = Cli({"status", "--state", State()});
    EXPECT_EQ(r.out, "credit " + std::to_string(c) + "\nbank " + std::to_string(b) + "\n") << r.err;
}

}  // namespace
