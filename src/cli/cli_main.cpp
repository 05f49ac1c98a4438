// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli: the program's core without a window, for scripting and for checking results.

#include <QCoreApplication>

#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "cli/cli_args.h"
#include "cli/cli_commands.h"
#include "cli/cli_ev_options.h"
#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "core/model/version.h"

namespace velmora::cli {

// Holds the command table and the entry point that dispatches on it. main answers help and version
// requests itself, then looks up the first argument in the table and hands the remaining ones to
// that entry's run function. The same table supplies the general help and the usage text shown by
// COMMAND --help or after a UsageError, so a command added to it appears in all of these places.
// The exit code is what run returns, or is set by the catch blocks when it throws.
const std::vector<Command>& commands() {
    // Static because the table below keeps only the c_str() pointer: a plain local string would be
    // destroyed on return and leave that pointer dangling. The same holds for the two strings that
    // follow.
    static const std::string ev_usage =
        std::string("velmora-cli ev (--test-option N | --option FILE|-) [options]\n"
                    "  --test-option N            the N-th synthetic test option (0 to 99)\n"
                    "  --option FILE|-            one option as JSON (the form testdata prints); - reads standard input\n"
                    "  --seed N                   seed of the simulation (default 42)\n"
                    "  --pnl FILE                 also write every path's P&L, sorted ascending, one per line\n") +
        EV_PARAM_FLAGS_HELP;
    // The command's own part has to end with a newline, so that the first line of the appended
    // EV_PARAM_FLAGS_HELP starts on a line of its own.
    static const std::string risk_usage =
        std::string("velmora-cli risk (--positions FILE|- | --test [--portfolio NAME]) [options]\n"
                    "  --positions FILE|-         a JSON list of positions: options in the form testdata prints, each\n"
                    "                             with \"contracts\" (1 when missing); - reads standard input\n"
                    "  --test                     a portfolio of the optimization of the test data (default settings)\n"
                    "  --portfolio NAME           its name, e.g. \"Front 1 - 1\" (default: the recommended one)\n"
                    "  --rho 0..0.95              correlation between the underlyings (default 0.5)\n"
                    "  --seed N                   seed of the simulation (default 42)\n"
                    "  --pnl FILE                 also write every path's portfolio P&L, sorted ascending, one per line\n") +
        EV_PARAM_FLAGS_HELP;
    // The shared flags get an introducing line here, because in this command they shape the
    // expected values worked out for each short put rather than a single simulation the user asked
    // for.
    static const std::string positions_usage =
        std::string("velmora-cli positions (--test | [--host 127.0.0.1] [--port 7496] [--client-id N (0 = automatic)]\n"
                    "         [--market-data live|frozen|delayed|delayed-frozen]) [--min-days 14] [--max-days 50]\n"
                    "         [--seed N] [options] [--session FILE]\n"
                    "  Reads every position and the summary values of the accounts of the login from TWS / IB\n"
                    "  Gateway (read-only; several accounts are summed and listed together, no account number is\n"
                    "  shown), quotes them, and prints JSON with \"account\" and \"positions\": for each short put\n"
                    "  ev_hold (the ev run of the put from today, premium = the open premium, x |quantity|), ev_close\n"
                    "  (buying back at the ask, fee per contract) and the rolls that pay (a later expiry within\n"
                    "  --min-days..--max-days, strike at or below; credit, ev_roll, ev_gain), best first, at most 5.\n"
                    "  --test                     the synthetic book of test mode instead of TWS\n"
                    "  --market-data as for scan. Progress on standard error. Exit code 1 when the read fails.\n"
                    "  --session FILE also keeps the book in a session file (without any account number).\n"
                    "  The exit rules and simulation settings of the expected values, as for ev:\n") +
        EV_PARAM_FLAGS_HELP;
    // Built on the first call and shared by every later one. Each entry follows the member order
    // of Command: name, summary, usage, run. The string literals last as long as the program, and
    // the c_str() pointers stay valid because their strings are static and const. These strings
    // must be declared above the list, since it reads them while it is being built.
    static const std::vector<Command> list = {
        {"testdata", "print the 100 synthetic test options with their Pareto marks",
         "velmora-cli testdata [--format json|csv]", run_testdata},
        {"ev", "simulate one short put by Monte Carlo and print its expected-value figures as JSON",
         ev_usage.c_str(), run_ev},
        {"risk", "simulate a portfolio of short puts on correlated paths: what it earns and can lose (JSON)",
         risk_usage.c_str(), run_risk},
        {"optimize", "optimize portfolios of the given options and recommend one (JSON)",
         "velmora-cli optimize (--options FILE|- | --test) [--margin D] [--min-capital D] [--fee D]\n"
         "         [--delta-min X] [--delta-max X] [--min-contracts N] [--min-underlyings N]\n"
         "         [--max-invest D] [--pop-size N] [--n-gen N] [--seed N] [--weights R,P,D] [--session FILE]\n"
         "  --options takes options JSON (testdata, scan) or a session file (its working set).\n"
         "  --session FILE also saves the result as a session that the window opens (File menu).",
         run_optimize},
        {"quick", "quick optimization for one capital figure, with the best three portfolios (JSON)",
         "velmora-cli quick (--test | --tickers KO,T [--host H] [--port P] [--client-id N]\n"
         "         [--market-data live|frozen|delayed|delayed-frozen] [--db FILE] | --options FILE|-)\n"
         "         --capital C [--max-contracts 500] [--weights R,P,D] [--session FILE]\n"
         "  --capital above 0 up to 10,000,000 dollars: 25000, 25,000, 25000.50 or $25,000\n"
         "  --weights default to one third each, where the window's weight triangle starts.\n"
         "  A live run (--tickers) scans TWS with the default filters, progress on standard error;\n"
         "  --max-contracts, --market-data and --db as for scan.\n"
         "  --options takes options JSON or a session file (e.g. a saved scan) instead of scanning.\n"
         "  --session FILE also saves the result as a session that the window opens (File menu).",
         run_quick},
        {"scan", "load put options live from TWS / IB Gateway (read-only) and filter them",
         "velmora-cli scan --tickers KO,T [--host 127.0.0.1] [--port 7496] [--client-id N (0 = automatic)]\n"
         "         [--min-days 14] [--max-days 50] [--lower-moneyness 0.7] [--upper-moneyness 1.0]\n"
         "         [--max-strikes-per-exp 100] [--max-bid-ask-spread 0.1] [--min-return 0.1]\n"
         "         [--min-open-interest 100] [--min-premium 0.2] [--min-strike 10] [--max-strike 300]\n"
         "         [--max-contracts 500] [--market-data live|frozen|delayed|delayed-frozen] [--min-iv-rank 0]\n"
         "         [--db FILE] [--session FILE]\n"
         "  Progress and the [IB-Scan] log go to standard error, JSON (options and summary) to standard\n"
         "  output. --min-return is a fraction (0.1 = 10 %). Exit code 1 when the scan fails.\n"
         "  --market-data: live (default) takes live prices only; frozen adds the last close where the\n"
         "  market is closed, delayed adds delayed prices where there is no subscription, delayed-frozen\n"
         "  both. Every option's data_source says which kind its prices are.\n"
         "  --max-contracts 50..5000: at most this many contracts get quotes; the summary names those\n"
         "  beyond it (n_beyond_cap, tickers_beyond_cap).\n"
         "  --session FILE also saves the scan as a session that the window opens (File menu); a failed\n"
         "  scan saves none.\n"
         "  --min-iv-rank 0..100 drops options whose ticker's IV rank is lower or unknown (0, the\n"
         "  default, is off). Every option carries break_even, cushion, prob_otm, prob_touch,\n"
         "  expected_move, iv_rank and iv_percentile (null where they cannot be computed).\n"
         "  The summary's volatility lists every priced ticker's iv_now, iv_rank, iv_percentile, iv_low,\n"
         "  iv_high, hv30 and the days of history with their source. Each ticker's year of daily bars\n"
         "  is asked from TWS at most once a day and kept in the history database, --db FILE (default:\n"
         "  history.sqlite in the user's data folder); later scans that day read it from there.",
         run_scan},
        {"history", "print a ticker's stored implied volatility, closes and realised volatility (JSON)",
         "velmora-cli history --ticker KO [--db FILE | --test]\n"
         "  Reads the history database (default: history.sqlite in the user's data folder) without\n"
         "  changing it and prints the ticker's days (date, iv, close, hv, source: tws or scan), the\n"
         "  figures they give (the last stored IV standing for today's), and whether TWS was asked for\n"
         "  the ticker's history today. --test prints the synthetic year of a test ticker instead.\n"
         "  Exit code 1 when the database is missing, damaged or locked.",
         run_history},
        {"positions", "the account's positions from TWS (read-only): holding, closing or rolling each short put",
         positions_usage.c_str(), run_positions},
    };
    return list;
}

namespace {

// main passes standard output when help was asked for or no command was given, and standard error
// after an unknown command.
void print_help(std::ostream& out) {
    out << "Usage: velmora-cli COMMAND [OPTION]...\n"
        << "Cash-secured put analysis without a window: the calculations of the velmora window, with\n"
        << "JSON on standard output.\n\nCommands:\n";
    for (const auto& c : commands()) {
        // Pads each name so that the summaries line up: "ev" is followed by 10 spaces and
        // "positions" by 3, which makes 12 characters both times. A name of 11 or more characters
        // still gets one space. Without the cap of 11, the unsigned subtraction would wrap for a
        // name longer than 12 and ask for an enormous string.
        out << "  " << c.name << std::string(12 - std::min<std::size_t>(11, std::strlen(c.name)), ' ')
            << c.summary << "\n";
    }
    out << "\nOptions:\n"
        << "  -h, --help     display this help and exit\n"
        << "      --version  output version information and exit\n"
        << "\nRun 'velmora-cli COMMAND --help' for the options of one command. Exit status: 0 on\n"
        << "success, 1 when a run fails, 2 for bad arguments.\n";
}

}  // namespace
}  // namespace velmora::cli

int main(int argc, char** argv) {
    using namespace velmora::cli;
    // Qt builds per-application data and settings paths from these two names, so they are set
    // before anything can ask for such a path. Changing either one would move those paths.
    QCoreApplication::setOrganizationName("Velmora");
    QCoreApplication::setApplicationName("Velmora");
    // Takes argc by reference and may remove arguments that Qt itself recognises, so the tests
    // below see what is left. It has to exist before a command runs, because Qt's event-driven
    // classes need an application object, and it lives until main returns.
    QCoreApplication app(argc, argv);
    // English whatever the window was last set to.
    velmora::i18n::initialize(velmora::resource_path("i18n"), "en");

    // The count is tested first: without arguments argv[1] is a null pointer, which strcmp must
    // not be given.
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") ||
        !std::strcmp(argv[1], "help")) {
        print_help(std::cout);
        // Help that was asked for is a success; help shown because the command is missing counts
        // as bad usage.
        return argc < 2 ? 2 : 0;
    }
    const std::string name = argv[1];
    if (name == "--version") {
        std::cout << "velmora-cli " << velmora::VERSION << "\n" << velmora::LICENCE_NOTICE;
        return 0;
    }
    // Names must match exactly. Once one matches, every path through the rest of the body returns,
    // so leaving the loop means that no command has this name.
    for (const auto& c : commands()) {
        if (name != c.name) continue;
        // Skips the program name and the command name. At least two arguments are certain here, so
        // the range is valid, and it is empty when nothing follows the command.
        CommandArgs args(argv + 2, argv + argc);
        // Help is recognised only directly after the command name; further along, the same words
        // go to run with the other arguments.
        if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
            std::cout << "usage: " << c.usage << "\n";
            return 0;
        }
        // UsageError derives from std::runtime_error, so its handler has to stand before the
        // general one. In the other order bad arguments would be caught as std::exception and
        // return 1 without the usage text.
        try {
            return c.run(args);
        } catch (const UsageError& e) {
            // The prefix names the command and the message usually names the flag: a zero strike
            // gives "velmora-cli ev: --option: the strike must be greater than 0", followed by the
            // usage.
            std::cerr << "velmora-cli " << name << ": " << e.what() << "\nusage: " << c.usage << "\n";
            return 2;
        } catch (const std::exception& e) {
            // Here the run failed rather than the arguments, so the usage text is left out.
            std::cerr << "velmora-cli " << name << ": " << e.what() << "\n";
            return 1;
        }
    }
    // Both the message and the help go to standard error, so a script that reads standard output
    // gets nothing it could mistake for a result.
    std::cerr << "velmora-cli: unknown command '" << name << "'\n\n";
    print_help(std::cerr);
    return 2;
}
