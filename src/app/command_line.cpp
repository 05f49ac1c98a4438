// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <string_view>

#include "core/model/version.h"

namespace velmora {

namespace {

// Handles the two arguments that the program answers itself, by printing to the given stream and
// returning exit code 0. Everything else yields an empty optional, which tells the caller to go on
// starting. The scan is plain C++ without Qt calls, so it can run before any application object
// exists.
constexpr const char* HELP =
    "Usage: velmora [QT-OPTION]...\n"
    "Show the window of Velmora, a tool for traders who sell cash-secured puts. It scans put\n"
    "options live from a running Trader Workstation or IB Gateway (read-only) or takes a built-in\n"
    "synthetic set, finds the best portfolios of them for a given capital and estimates what one\n"
    "managed put is worth by Monte Carlo. It never places orders. Its texts are English or German,\n"
    "switched under Settings > Language while it runs.\n"
    "\n"
    "Apart from the two below, every argument is handed to Qt unchanged, for example\n"
    "-platform offscreen or -style Fusion.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n";

}  // namespace

std::optional<int> answer_help_or_version(int argc, const char* const* argv, std::ostream& out) {
    // Index 0 is the program's own name. The first match wins, so --version --help prints the
    // version.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            out << HELP;
            return 0;
        }
        if (argument == "--version") {
            out << "velmora " << VERSION << "\n" << LICENCE_NOTICE;
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace velmora
