/*
 * Turns the game's request lines into typed requests, computes the balances each change would
 * leave, and formats the replies. Nothing here keeps state: ApplyChange works on a copy and
 * returns it, so a refused change leaves the caller's balances as they were.
 */
#include "Ledger.h"

namespace credit {

std::optional<int32_t> ParseAmount(std::string_view text) {
    // Nine digits give at most 999999999, which fits int32_t, so the loop below cannot overflow.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

GameRequest ParseGameLine(std::string_view line) {
    if (line == "CGET")
        return {GameOp::CGet, 0};
    if (line == "BGET")
        return {GameOp::BGet, 0};
    if (line == "TERM")
        return {GameOp::Term, 0};
    // An amount request is a four-letter tag, a comma, then digits: "CUSE,50" splits into "CUSE"
    // and "50". "CUSE," passes this test but fails in ParseAmount, which needs a digit.
    if (line.size() < 5 || line[4] != ',')
        return {};
    std::string_view tag = line.substr(0, 4);
    GameOp op;
    if (tag == "CUSE")
        op = GameOp::CUse;
    else if (tag == "BADD")
        op = GameOp::BAdd;
    else if (tag == "CADD")
        op = GameOp::CAdd;
    else
        return {};
    std::optional<int32_t> amount = ParseAmount(line.substr(5));
    if (!amount)
        return {};
    return {op, *amount};
}

std::optional<Balances> ApplyChange(GameOp op, int32_t amount, const Balances& b) {
    // Bounding the amount first keeps the additions below far from overflow when the balances are
    // in range.
    if (amount < 0 || amount > MaxBalance)
        return std::nullopt;
    Balances after = b;
    switch (op) {
    case GameOp::CUse: {
        if (amount > b.credit + b.bank)
            return std::nullopt;
        // With credit 30 and bank 50, a request for 60 takes 30 from credit and 30 from bank,
        // leaving 0 and 20.
        int32_t fromCredit = amount < b.credit ? amount : b.credit;
        after.credit -= fromCredit;
        after.bank -= amount - fromCredit;
        break;
    }
    case GameOp::CAdd:
        after.credit += amount;
        break;
    case GameOp::BAdd:
        after.bank += amount;
        break;
    default:
        return std::nullopt;
    }
    if (after.credit < 0 || after.credit > MaxBalance || after.bank < 0 || after.bank > MaxBalance)
        return std::nullopt;
    return after;
}

std::string CreditReply(const Balances& b) {
    return "CTEL," + std::to_string(b.credit) + "\r\n";
}

std::string BankReply(const Balances& b) {
    return "BTEL," + std::to_string(b.bank) + "\r\n";
}

std::string GameRequestText(const GameRequest& r) {
    switch (r.op) {
    case GameOp::CGet: return "CGET";
    case GameOp::BGet: return "BGET";
    case GameOp::Term: return "TERM";
    case GameOp::CUse: return "CUSE," + std::to_string(r.amount);
    case GameOp::BAdd: return "BADD," + std::to_string(r.amount);
    case GameOp::CAdd: return "CADD," + std::to_string(r.amount);
    case GameOp::Bad: break;
    }
    return "?";
}

}  // namespace credit
