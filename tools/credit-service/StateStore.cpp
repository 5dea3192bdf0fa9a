/*
 * Keeps the two balances on disk so that a restart finds them again, and sets up both ends of the
 * control socket. Open has to succeed first, because it fills the folder, lock and journal
 * descriptors that the other members work through. Commit then replaces the state file by way of
 * WriteState and records the change with AppendJournal. LoadState reads the file back through
 * ParseState, which accepts what FormatState writes for balances within the limit. A failing
 * member leaves its message in error_, built from errno before another call can change it.
 */
#include "StateStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace credit {

namespace {

// The newline belongs to the header, so a first line such as "tapwise-credit-state 12" does not
// match.
constexpr std::string_view StateHeader = "tapwise-credit-state 1\n";
// Bounds how much LoadState reads. With balances up to 9999, FormatState writes at most 23 + 12 +
// 10 = 45 bytes.
constexpr size_t MaxStateBytes = 4096;

std::string ErrnoText() { return std::strerror(errno); }

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // write may take only part of the data, so the loop drops what was accepted and offers the
        // rest again.
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            // A signal arrived before anything was written; the same bytes are simply tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// "key N\n" at the front of text; advances text past it.
std::optional<int32_t> TakeField(std::string_view& text, std::string_view key) {
    // The size test must come before text[key.size()] is read, since a text that ends right after
    // the key has no such character.
    if (text.substr(0, key.size()) != key || text.size() <= key.size() || text[key.size()] != ' ')
        return std::nullopt;
    // From "credit 250\nbank 40\n" this leaves "250\nbank 40\n"; 250 is returned and text ends up
    // at "bank 40\n". After a failure text may be partly advanced, so the caller must give up on
    // it.
    text.remove_prefix(key.size() + 1);
    // The newline is required: a file cut from "bank 1234\n" to "bank 12" is refused instead of
    // being read as 12.
    size_t end = text.find('\n');
    if (end == std::string_view::npos)
        return std::nullopt;
    std::optional<int32_t> value = ParseAmount(text.substr(0, end));
    if (!value || *value > MaxBalance)
        return std::nullopt;
    text.remove_prefix(end + 1);
    return value;
}

std::string UtcNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    gmtime_r(&ts.tv_sec, &t);
    char buf[64];
    // tm counts years from 1900 and months from 0, so 124 and 4 print as 2024-05. The division
    // cuts nanoseconds down to whole milliseconds: 987654321 becomes 987.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", t.tm_year + 1900,
                  t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, ts.tv_nsec / 1000000);
    return buf;
}

// Runs fn with the working folder set to dirFd, so that fn can use the short
// relative name of the control socket whatever the length of the folder's path.
// The service is single-threaded, so changing the working folder for a moment
// is safe.
template <typename Fn>
int InDir(int dirFd, Fn fn) {
    // O_PATH gives a handle that serves only for coming back, and needs no read permission on the
    // current folder.
    int here = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (here < 0)
        return -1;
    if (::fchdir(dirFd) != 0) {
        int e = errno;
        ::close(here);
        errno = e;
        return -1;
    }
    int result = fn();
    // The callers report or pass on the errno of fn, so it is kept across the fchdir and close
    // that follow.
    int e = errno;
    if (::fchdir(here) != 0) {
        // Nothing later in this program uses relative names, so a failed
        // return to the old folder does no harm.
    }
    ::close(here);
    errno = e;
    return result;
}

sockaddr_un ControlAddress() {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copies at most one byte less than the field holds; the zeroed struct supplies the
    // terminator.
    std::strncpy(addr.sun_path, ControlSocket, sizeof addr.sun_path - 1);
    return addr;
}

}  // namespace

std::optional<Balances> ParseState(std::string_view text) {
    if (text.substr(0, StateHeader.size()) != StateHeader)
        return std::nullopt;
    text.remove_prefix(StateHeader.size());
    Balances b;
    std::optional<int32_t> credit = TakeField(text, "credit");
    if (!credit)
        return std::nullopt;
    std::optional<int32_t> bank = TakeField(text, "bank");
    // Text left over after the bank line, even an empty line, makes the whole file invalid.
    if (!bank || !text.empty())
        return std::nullopt;
    b.credit = *credit;
    b.bank = *bank;
    return b;
}

// Has to stay in step with ParseState, down to the field order and the last newline, or the next
// start refuses the file.
std::string FormatState(const Balances& b) {
    return std::string(StateHeader) + "credit " + std::to_string(b.credit) + "\nbank " +
           std::to_string(b.bank) + "\n";
}

int OpenStateDir(const std::string& dir) {
    return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

LoadResult LoadState(int dirFd, const std::string& dirName) {
    LoadResult r;
    std::string path = dirName + "/" + StateFile;
    int fd = ::openat(dirFd, StateFile, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // A folder without a state file is a fresh start, not a failure: ok is set, stored stays
        // false and the balances keep their defaults.
        if (errno == ENOENT) {
            r.ok = true;
            return r;
        }
        r.error = "cannot open " + path + ": " + ErrnoText();
        return r;
    }
    std::string text;
    char buf[1024];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            r.error = "cannot read " + path + ": " + ErrnoText();
            ::close(fd);
            return r;
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<size_t>(n));
        // The text never grows past 4096 bytes plus one read of 1024, whatever the size of the
        // file.
        if (text.size() > MaxStateBytes)
            break;
    }
    ::close(fd);
    std::optional<Balances> b = ParseState(text);
    // Unreadable content is an error and is not treated as "none stored", which would quietly
    // replace real balances.
    if (!b) {
        r.error = "damaged state file " + path +
                  " (expected \"tapwise-credit-state 1\", \"credit N\", \"bank N\" with N 0 to 9999);"
                  " the journal beside it has the last balances";
        return r;
    }
    r.ok = true;
    r.stored = true;
    r.balances = *b;
    return r;
}

// Open may have stopped part way, so each descriptor is tested before it is closed.
StateStore::~StateStore() {
    if (journalFd_ >= 0)
        ::close(journalFd_);
    if (lockFd_ >= 0)
        ::close(lockFd_);  // releases the flock
    if (dirFd_ >= 0)
        ::close(dirFd_);
}

// Call it once per object, since the descriptors are assigned without closing earlier ones. After
// a failure, those already opened stay open until the destructor.
bool StateStore::Open(const std::string& dir) {
    dir_ = dir;
    std::error_code ec;
    // The return value is also false when the folder already exists, so only ec tells a failure.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error_ = "cannot create state folder " + dir + ": " + ec.message();
        return false;
    }
    dirFd_ = OpenStateDir(dir);
    if (dirFd_ < 0) {
        error_ = "cannot open state folder " + dir + ": " + ErrnoText();
        return false;
    }
    lockFd_ = ::openat(dirFd_, LockFile, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        error_ = "cannot open " + dir + "/" + LockFile + ": " + ErrnoText();
        return false;
    }
    // Taken before the state is read, so no second service can change the balances between that
    // read and a later Commit. The kernel drops the lock when the process ends, even if killed;
    // the file left behind blocks nobody.
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            error_ = "another credit-service is already using " + dir;
        else
            error_ = "cannot lock " + dir + "/" + LockFile + ": " + ErrnoText();
        return false;
    }
    loaded_ = LoadState(dirFd_, dir);
    if (!loaded_.ok) {
        error_ = loaded_.error;
        return false;
    }
    journalFd_ = ::openat(dirFd_, JournalFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // Syncing the folder makes the names of newly created files survive a power cut.
    if (journalFd_ < 0 || ::fsync(dirFd_) != 0) {
        error_ = "cannot open " + dir + "/" + JournalFile + ": " + ErrnoText();
        return false;
    }
    return true;
}

bool StateStore::WriteState(const Balances& b) {
    // O_TRUNC clears whatever an interrupted earlier write left in the temporary file.
    int fd = ::openat(dirFd_, StateTmpFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                      0600);
    if (fd < 0) {
        error_ = "cannot write " + dir_ + "/" + StateTmpFile + ": " + ErrnoText();
        return false;
    }
    // The content must reach the disk before the rename; otherwise a power cut could leave the
    // final name on an empty or partial file.
    bool ok = WriteAll(fd, FormatState(b)) && ::fsync(fd) == 0;
    if (!ok)
        error_ = "cannot write " + dir_ + "/" + StateTmpFile + ": " + ErrnoText();
    // A close error is reported only when nothing failed before it, so the first cause stays in
    // error_.
    if (::close(fd) != 0 && ok) {
        error_ = "cannot write " + dir_ + "/" + StateTmpFile + ": " + ErrnoText();
        ok = false;
    }
    if (!ok)
        return false;
    // The rename swaps the file in one step: a reader finds the complete old state or the complete
    // new one.
    if (::renameat(dirFd_, StateTmpFile, dirFd_, StateFile) != 0) {
        error_ = "cannot replace " + dir_ + "/" + StateFile + ": " + ErrnoText();
        return false;
    }
    // Makes the rename itself durable. A failure here comes after the new state is already in
    // place, the case for which Commit writes the old balances back.
    if (::fsync(dirFd_) != 0) {
        error_ = "cannot sync state folder " + dir_ + ": " + ErrnoText();
        return false;
    }
    return true;
}

bool StateStore::AppendJournal(const Balances& before, const Balances& after,
                               std::string_view source, std::string_view request,
                               std::string_view note) {
    // With source "operator" and request "COIN 50" the line ends "operator COIN 50 credit 100->150
    // bank 0->0". The request goes in as it is, so it must not contain a newline; note brings its
    // own leading space.
    std::string line = UtcNow() + " " + std::string(source) + " " + std::string(request) +
                       " credit " + std::to_string(before.credit) + "->" +
                       std::to_string(after.credit) + " bank " + std::to_string(before.bank) +
                       "->" + std::to_string(after.bank) + std::string(note) + "\n";
    if (!WriteAll(journalFd_, line) || ::fsync(journalFd_) != 0) {
        error_ = "cannot append to " + dir_ + "/" + JournalFile + ": " + ErrnoText();
        return false;
    }
    return true;
}

bool StateStore::Commit(const Balances& before, const Balances& after, std::string_view source,
                        std::string_view request) {
    if (!WriteState(after)) {
        // Copied because the WriteState call below can overwrite error_ with a later failure.
        std::string why = error_;
        // The rename may have happened before the failure; put the old
        // balances back so that a restart does not show a change the peer was
        // told was refused.
        WriteState(before);
        error_ = why;
        return false;
    }
    // The state file is the authority and now holds the change, so the change
    // stands even when its journal line cannot be written; that is only
    // reported.
    if (!AppendJournal(before, after, source, request))
        std::fprintf(stderr, "credit-service: %s\n", error_.c_str());
    return true;
}

void StateStore::NoteRefused(const Balances& b, std::string_view source, std::string_view request) {
    if (!AppendJournal(b, b, source, request, " refused"))
        std::fprintf(stderr, "credit-service: %s\n", error_.c_str());
}

int BindControlSocket(int dirFd, std::string& error) {
    struct stat st{};
    // bind refuses a name that exists, even if nobody listens on it, so an old socket is removed
    // first. Anything else under that name is left alone and reported, and a symbolic link is
    // judged as itself.
    if (::fstatat(dirFd, ControlSocket, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            error = std::string(ControlSocket) + " in the state folder is not a socket";
            return -1;
        }
        ::unlinkat(dirFd, ControlSocket, 0);
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = "cannot create control socket: " + ErrnoText();
        return -1;
    }
    sockaddr_un addr = ControlAddress();
    // The socket is made 0600 from the start (umask), so no other user can
    // reach it even for a moment.
    mode_t old = ::umask(0177);
    // Under the umask 0177 the socket file gets 0777 & ~0177 = 0600. The umask applies to the
    // whole process, so it is restored straight after.
    int rc = InDir(dirFd, [&] { return ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr); });
    ::umask(old);
    // listen comes last: until then a connection attempt is refused, so clients get in only once
    // the mode is set.
    if (rc != 0 || ::fchmodat(dirFd, ControlSocket, 0600, 0) != 0 || ::listen(fd, 8) != 0) {
        error = "cannot bind control socket " + std::string(ControlSocket) + ": " + ErrnoText();
        ::close(fd);
        return -1;
    }
    return fd;
}

int ConnectControlSocket(int dirFd) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un addr = ControlAddress();
    int rc = InDir(dirFd, [&] {
        int r;
        do
            r = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        while (r != 0 && errno == EINTR);
        return r;
    });
    if (rc != 0) {
        // The caller tells "no service" from other failures by errno, which close could change.
        int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

}  // namespace credit
