// The money rules of the credit service: the two balances, the requests of the
// game's line protocol and of the operator's control channel, and what each
// request does to the balances. No I/O here; Server.cpp persists every change
// before it sends the reply that this file formats.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace credit {

// Both balances are whole pence. The game reads them as unsigned 16-bit and
// treats 10000 or more as 0, so a balance never leaves 0..MaxBalance: a change
// that would is refused, never clipped.
constexpr int32_t MaxBalance = 9999;

struct Balances {
    int32_t credit = 0;  // coins inserted, available for play
    int32_t bank = 0;    // winnings paid in by the game
    bool operator==(const Balances&) const = default;
};

// Longest request line the game may send, without its line end. A longer line
// closes the connection: the game's own receive buffer is 4096 bytes, so such a
// line cannot come from it.
constexpr size_t MaxGameLine = 4096;

enum class GameOp { CGet, BGet, CUse, BAdd, CAdd, Term, Bad };

struct GameRequest {
    GameOp op = GameOp::Bad;
    int32_t amount = 0;  // pence, for CUse, BAdd and CAdd
};

// Parses one line of the game's protocol, line end already removed. Upper case,
// no spaces, amounts as plain decimal digits; anything else is GameOp::Bad.
GameRequest ParseGameLine(std::string_view line);

// The balances after a change request (CUse, BAdd, CAdd, or a coin), or nothing
// when it is refused: the result would leave 0..MaxBalance, or CUSE asks for
// more than credit and bank hold together. CUSE takes from the credit first and
// the rest from the bank.
std::optional<Balances> ApplyChange(GameOp op, int32_t amount, const Balances& b);

// Reply lines, "\r\n" included, in the forms the game accepts.
std::string CreditReply(const Balances& b);  // "CTEL,<credit>\r\n"
std::string BankReply(const Balances& b);    // "BTEL,<bank>\r\n"
inline constexpr std::string_view FailReply = "FAIL\r\n";

// Canonical text of a game request for the journal ("CUSE,50").
std::string GameRequestText(const GameRequest& r);

// Parses a decimal amount: digits only, at least one, at most 9 (no sign, no
// blanks). Values above MaxBalance parse; the caller refuses them.
std::optional<int32_t> ParseAmount(std::string_view text);

}  // namespace credit
