// credit-service: the cabinet's credit service (the game's peer on
// 127.0.0.1:6667) and the operator's commands for it. Exit codes: 0 done,
// 1 failed or refused, 2 bad command line.
#include "Control.h"
#include "Ledger.h"
#include "Server.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const Usage =
    "usage:\n"
    "  credit-service serve [--port N] [--state DIR] [--credit PENCE] [--bank PENCE]\n"
    "  credit-service coin PENCE [--state DIR]\n"
    "  credit-service collect [--state DIR]\n"
    "  credit-service status [--json] [--state DIR]\n"
    "  credit-service --help\n";

// Printed after Usage for --help, on stdout; a bad command line gets Usage alone, on stderr.
const char* const Help =
    "\n"
    "serve     runs the credit service: the game's line protocol on 127.0.0.1:N\n"
    "          (default 6667, 0 = any free port), one connection at a time.\n"
    "          Prints \"listening on 127.0.0.1:PORT\" once it accepts connections;\n"
    "          SIGTERM or SIGINT end it (exit 0). --credit and --bank replace the\n"
    "          stored balances; otherwise the stored ones are kept (0 when none).\n"
    "coin      inserts a coin of PENCE (1 to 9999) into the credit of the running\n"
    "          service; refused if the credit would exceed 9999. Prints the\n"
    "          balances.\n"
    "collect   pays the whole bank out of the running service; prints \"paid N\".\n"
    "status    prints \"credit N\" and \"bank N\" (--json: {\"credit\": N, \"bank\": N}),\n"
    "          from the running service, or from the state file when none runs.\n"
    "\n"
    "coin and collect talk to the running service through DIR/control.sock\n"
    "(mode 0600) and fail (exit 1) when no service runs for DIR.\n"
    "All amounts are whole pence; both balances stay within 0 to 9999.\n"
    "\n"
    "State folder DIR (default ./credit-state, created if missing):\n"
    "  state     three lines, replaced atomically on every change:\n"
    "              tapwise-credit-state 1\n"
    "              credit N\n"
    "              bank N\n"
    "            a state file in any other form stops serve with an error.\n"
    "  journal   one line per change, appended and synced before the reply:\n"
    "              TIME SOURCE REQUEST credit BEFORE->AFTER bank BEFORE->AFTER\n"
    "            TIME is UTC (2024-05-01T12:00:00.000Z); SOURCE is game,\n"
    "            operator or start. A refused change of the game is journaled\n"
    "            too, with equal balances and \" refused\" at the end.\n"
    "  lock, control.sock  held by the running service.\n"
    "Options may stand before or after the command and its argument.\n";

// Returns the exit code so that main can report and leave in one statement.
int Bad(const std::string& message) {
    std::fprintf(stderr, "credit-service: %s\n%s", message.c_str(), Usage);
    return 2;
}

// A whole number within [low, high], digits only.
std::optional<int32_t> Number(const std::string& text, int32_t low, int32_t high) {
    // Nine digits are at most 999999999, which fits int32_t, so the loop needs no overflow check.
    // Leading zeros count towards the nine: "0050" gives 50, but ten zeros are refused.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high)
        return std::nullopt;
    return v;
}

}  // namespace

// Works in stages: split options from arguments, check them against the command, then check the
// values and run it. A bad command line leaves through Bad before any command function is called,
// so it changes no balances.
int main(int argc, char** argv) {
    // Options take a value except these flags; "--opt=value" works too.
    static const std::map<std::string, bool> TakesValue = {
        {"--port", true}, {"--state", true}, {"--credit", true}, {"--bank", true},
        {"--json", false}, {"--help", false}};

    std::map<std::string, std::string> opts;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h")
            a = "--help";
        // "-5" is an amount (and refused as one), not an option.
        if (a.size() < 2 || a[0] != '-' || (a[1] >= '0' && a[1] <= '9')) {
            // An empty string and a lone "-" also end up here as plain arguments.
            args.push_back(a);
            continue;
        }
        std::string name = a, value;
        bool inlineValue = false;
        // Only the first "=" splits, so "--state=a=b" names the folder "a=b". "--port=" counts as
        // given with an empty value, which Number refuses later.
        if (size_t eq = a.find('='); eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        auto known = TakesValue.find(name);
        if (known == TakesValue.end())
            return Bad("unknown option " + name);
        // A repeated option is an error, so neither value silently wins.
        if (opts.count(name))
            return Bad(name + " given twice");
        if (known->second && !inlineValue) {
            if (i + 1 >= argc)
                return Bad(name + " needs a value");
            // The next argument is taken whatever it looks like: "--state --json" names a folder
            // "--json". Advancing i keeps it from being parsed again as an option.
            value = argv[++i];
        } else if (!known->second && inlineValue) {
            return Bad(name + " takes no value");
        }
        // Flags are stored with an empty value; for them only the presence of the key counts.
        opts[name] = value;
    }

    // Comes before the command checks, so "--help" works with no command or with an incomplete one
    // such as "coin --help".
    if (opts.count("--help")) {
        std::printf("%s%s", Usage, Help);
        return 0;
    }
    if (args.empty())
        return Bad("no command given");

    const std::string command = args[0];
    // The options each command accepts. A known option given to the wrong command, as in "coin 50
    // --json", is refused rather than ignored. A new option needs an entry here as well as in
    // TakesValue.
    static const std::map<std::string, std::vector<std::string>> Allowed = {
        {"serve", {"--port", "--state", "--credit", "--bank"}},
        {"coin", {"--state"}},
        {"collect", {"--state"}},
        {"status", {"--state", "--json"}}};
    auto allowed = Allowed.find(command);
    if (allowed == Allowed.end())
        return Bad("unknown command " + command);
    for (const auto& [name, value] : opts) {
        bool ok = false;
        for (const std::string& n : allowed->second)
            ok = ok || n == name;
        if (!ok)
            return Bad(name + " does not apply to " + command);
    }
    // The count includes the command itself, so coin wants 2. As args is not empty here, only coin
    // can fall short; "status x" has one too many, and args[1] is the one named.
    const size_t wantArgs = command == "coin" ? 2 : 1;
    if (args.size() != wantArgs)
        return Bad(args.size() < wantArgs ? command + " needs PENCE"
                                          : "unexpected argument " + args[wantArgs]);

    std::string stateDir = "credit-state";
    if (opts.count("--state")) {
        stateDir = opts["--state"];
        // Reached by "--state=" or by an empty argument after --state.
        if (stateDir.empty())
            return Bad("--state needs a folder");
    }

    if (command == "serve") {
        // credit and bank stay unset unless given, which lets Serve tell "keep the stored balance"
        // from an explicit 0.
        credit::ServeOptions so;
        so.stateDir = stateDir;
        if (opts.count("--port")) {
            std::optional<int32_t> port = Number(opts["--port"], 0, 65535);
            if (!port)
                return Bad("--port must be 0 to 65535");
            so.port = *port;
        }
        // name[2] is the first letter after the dashes: 'c' selects credit, anything else bank.
        // Another name in this list would need a different test.
        for (const char* name : {"--credit", "--bank"}) {
            if (!opts.count(name))
                continue;
            std::optional<int32_t> pence = Number(opts[name], 0, credit::MaxBalance);
            if (!pence)
                return Bad(std::string(name) + " must be 0 to 9999 pence");
            (name[2] == 'c' ? so.credit : so.bank) = *pence;
        }
        return credit::Serve(so);
    }
    if (command == "coin") {
        // The lower limit of 1 refuses a coin of 0. "-5" arrives here as an argument and fails on
        // its minus sign.
        std::optional<int32_t> pence = Number(args[1], 1, credit::MaxBalance);
        if (!pence)
            return Bad("coin needs PENCE, a whole number from 1 to 9999");
        return credit::RunCoin(stateDir, *pence);
    }
    if (command == "collect")
        return credit::RunCollect(stateDir);
    return credit::RunStatus(stateDir, opts.count("--json") > 0);
}
