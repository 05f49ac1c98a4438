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

const std::vector<Command>& commands() {
    static const std::vector<Command> list = {
        {"testdata", "print the 100 synthetic test options with their Pareto marks",
         "velmora-cli testdata [--format json|csv]", run_testdata},
        {"optimize", "optimize portfolios of the given options and recommend one (JSON)",
         "velmora-cli optimize (--options FILE|- | --test) [--margin D] [--min-capital D] [--fee D]\n"
         "         [--delta-min X] [--delta-max X] [--min-contracts N] [--min-underlyings N]\n"
         "         [--max-invest D] [--pop-size N] [--n-gen N] [--seed N] [--weights R,P,D]",
         run_optimize},
        {"quick", "quick optimization for one capital figure, with the best three portfolios (JSON)",
         "velmora-cli quick --test --capital C [--weights R,P,D]", run_quick},
    };
    return list;
}

namespace {

void print_help(std::ostream& out) {
    out << "velmora-cli " << VERSION << " - cash-secured put analysis without a window\n\n"
        << "usage: velmora-cli <command> [options]\n\ncommands:\n";
    for (const auto& c : commands()) {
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

    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") ||
        !std::strcmp(argv[1], "help")) {
        print_help(std::cout);
        return argc < 2 ? 2 : 0;
    }
    const std::string name = argv[1];
    for (const auto& c : commands()) {
        if (name != c.name) continue;
        CommandArgs args(argv + 2, argv + argc);
        if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
            std::cout << "usage: " << c.usage << "\n";
            return 0;
        }
        try {
            return c.run(args);
        } catch (const UsageError& e) {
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
