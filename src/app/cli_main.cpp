// velmora-cli: the program's core without a window, for scripting and for checking results.

#include <QCoreApplication>

#include <cstring>
#include <exception>
#include <iostream>

#include "app/cli_args.h"
#include "app/cli_commands.h"
#include "core/i18n.h"
#include "core/resources.h"
#include "core/version.h"

namespace velmora::cli {

// The table drives both the help text and the dispatch in main, so a new entry shows up in both.
// It is built on the first call and lives until the process ends, so the returned reference stays
// valid.
const std::vector<Command>& commands() {
    static const std::vector<Command> list = {
        {"testdata", "print the 100 synthetic test options with their Pareto marks",
         "velmora-cli testdata [--format json|csv]", run_testdata},
        {"scan", "load put options live from TWS / IB Gateway (read-only) and filter them",
         "velmora-cli scan --tickers KO,T [--host 127.0.0.1] [--port 7496] [--client-id N (0 = automatic)]\n"
         "         [--min-days 14] [--max-days 50] [--lower-moneyness 0.7] [--upper-moneyness 1.0]\n"
         "         [--max-strikes-per-exp 100] [--max-bid-ask-spread 0.1] [--min-return 0.1]\n"
         "         [--min-open-interest 100] [--min-premium 0.2] [--min-strike 10] [--max-strike 300]\n"
         "         [--max-contracts 500]\n"
         "  Progress and the [IB-Scan] log go to standard error, JSON (options and summary) to standard\n"
         "  output. --min-return is a fraction (0.1 = 10 %). Exit code 1 when the scan fails.",
         run_scan},
    };
    return list;
}

namespace {

void print_help(std::ostream& out) {
    out << "velmora-cli " << VERSION << " - cash-secured put analysis without a window\n\n"
        << "usage: velmora-cli <command> [options]\n\ncommands:\n";
    for (const auto& c : commands()) {
        // Pads names to a common column: "scan" has 4 letters and gets 8 spaces, "testdata" has 8
        // and gets 4. Capping the length at 11 keeps the unsigned subtraction from wrapping and
        // leaves at least one space after a longer name.
        out << "  " << c.name << std::string(12 - std::min<std::size_t>(11, std::strlen(c.name)), ' ')
            << c.summary << "\n";
    }
    out << "\nRun 'velmora-cli <command> --help' for the options of one command.\n";
}

}  // namespace
}  // namespace velmora::cli

int main(int argc, char** argv) {
    using namespace velmora::cli;
    QCoreApplication::setOrganizationName("Velmora");
    QCoreApplication::setApplicationName("Velmora");
    QCoreApplication app(argc, argv);
    velmora::i18n::initialize(velmora::resource_path("i18n"));

    // argc is tested first because argv[1] is not a usable string when no command was given.
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") ||
        !std::strcmp(argv[1], "help")) {
        print_help(std::cout);
        // Asking for help is a success, while leaving out the command is a usage error, although
        // both print the same text.
        return argc < 2 ? 2 : 0;
    }
    const std::string name = argv[1];
    for (const auto& c : commands()) {
        if (name != c.name) continue;
        // argc is at least 2 here, so the range is valid; with exactly 2 it is empty, hence the
        // check before args[0] is read.
        CommandArgs args(argv + 2, argv + argc);
        if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
            std::cout << "usage: " << c.usage << "\n";
            return 0;
        }
        try {
            return c.run(args);
        } catch (const UsageError& e) {
            // UsageError derives from std::runtime_error, so this handler must stay ahead of the
            // std::exception one; otherwise bad usage would exit with 1 and without the usage
            // text.
            std::cerr << "velmora-cli " << name << ": " << e.what() << "\nusage: " << c.usage << "\n";
            return 2;
        } catch (const std::exception& e) {
            std::cerr << "velmora-cli " << name << ": " << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "velmora-cli: unknown command '" << name << "'\n\n";
    print_help(std::cerr);
    return 2;
}
