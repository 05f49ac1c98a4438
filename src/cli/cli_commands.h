// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The subcommands of velmora-cli. Each one takes its arguments after the subcommand name,
// writes its result to standard output and returns the exit code (0 ok, 1 failed run,
// 2 bad usage via UsageError).

#include <string>
#include <vector>

namespace velmora::cli {

using CommandArgs = std::vector<std::string>;

struct Command {
    const char* name;
    const char* summary;
    const char* usage;
    int (*run)(const CommandArgs& args);
};

int run_testdata(const CommandArgs& args);
int run_ev(const CommandArgs& args);
int run_risk(const CommandArgs& args);
int run_optimize(const CommandArgs& args);
int run_quick(const CommandArgs& args);
int run_scan(const CommandArgs& args);
int run_history(const CommandArgs& args);
int run_positions(const CommandArgs& args);

// Every command velmora-cli knows, in the order --help lists them.
const std::vector<Command>& commands();

}  // namespace velmora::cli
