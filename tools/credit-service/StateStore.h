// The state folder of the credit service: the balances file, the journal, the
// lock that keeps a second service off the same folder, and the control socket.
// Everything is opened relative to one descriptor of the folder, so the length
// of the folder's path never matters (a UNIX socket path is limited to 108
// bytes; see BindControlSocket).
//
// Files in the folder (README.md gives the formats):
//   state         the balances, replaced atomically on every change
//   state.tmp     the next state while it is being written
//   journal       one line per change, appended
//   lock          held with flock() by the running service
//   control.sock  the operator's control socket, mode 0600
#pragma once

#include "Ledger.h"

#include <optional>
#include <string>
#include <string_view>

namespace credit {

inline constexpr const char* StateFile = "state";
inline constexpr const char* StateTmpFile = "state.tmp";
inline constexpr const char* JournalFile = "journal";
inline constexpr const char* LockFile = "lock";
inline constexpr const char* ControlSocket = "control.sock";

// Parses the text of a state file. Strict: any deviation from the format (a
// truncated file included) gives nothing.
std::optional<Balances> ParseState(std::string_view text);
std::string FormatState(const Balances& b);

// Result of reading the state file: the balances, "none stored", or an error.
struct LoadResult {
    bool ok = false;         // false: error holds the reason
    bool stored = false;     // a state file was there
    Balances balances;
    std::string error;
};

// Opens an existing state folder; -1 and errno when it cannot.
int OpenStateDir(const std::string& dir);

// Reads DIR/state through the folder descriptor.
LoadResult LoadState(int dirFd, const std::string& dirName);

class StateStore {
public:
    StateStore() = default;
    StateStore(const StateStore&) = delete;
    StateStore& operator=(const StateStore&) = delete;
    ~StateStore();

    // Creates the folder if missing, opens it, takes the lock, reads the state
    // and opens the journal. False with a message in error() on any failure
    // (another service holds the lock, a damaged state file, ...).
    bool Open(const std::string& dir);

    const LoadResult& Loaded() const { return loaded_; }

    // Makes a change durable: writes the new state file (written, fsync'd,
    // renamed over the old one, folder fsync'd), then appends and fsyncs the
    // journal line "<time> <source> <request> credit A->B bank C->D".
    // False when the state could not be made durable; the caller must then
    // refuse the change (the old state is written back, as far as possible).
    bool Commit(const Balances& before, const Balances& after, std::string_view source,
                std::string_view request);

    // Journals a change request of the game that was refused, with the
    // balances it left alone: the game does not look at the answer to a
    // payment, so a win refused at the 9999 limit shows only here.
    // Best effort; a failure is reported on stderr.
    void NoteRefused(const Balances& b, std::string_view source, std::string_view request);

    int DirFd() const { return dirFd_; }
    const std::string& Dir() const { return dir_; }
    const std::string& Error() const { return error_; }

private:
    bool WriteState(const Balances& b);
    bool AppendJournal(const Balances& before, const Balances& after, std::string_view source,
                       std::string_view request, std::string_view note = {});

    std::string dir_;
    int dirFd_ = -1;
    int lockFd_ = -1;
    int journalFd_ = -1;
    LoadResult loaded_;
    std::string error_;
};

// Binds and listens on DIR/control.sock (mode 0600), replacing a socket left by
// a service that was killed (we hold the lock, so it is not in use). -1 and a
// message on failure.
int BindControlSocket(int dirFd, std::string& error);

// Connects to DIR/control.sock. -1 with errno on failure (ENOENT or
// ECONNREFUSED: no service is running).
int ConnectControlSocket(int dirFd);

}  // namespace credit
