// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pieces shared by the ev and risk commands: the exit-rule and simulation flags, the seed, and
// the file of sorted path P&Ls.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "option_ev/ev_params.h"

namespace velmora::cli {

// Seeds beyond this would not survive the trip through a double.
inline constexpr long long MAX_SEED = (1LL << 53) - 1;

// The help lines of the flags that ev_params_option reads, one per line, each ending in "\n"
// except the last.
extern const char* const EV_PARAM_FLAGS_HELP;

// The parameter map from --exit-mode-max-time ... --drift-pct, every flag in its input range,
// the defaults of the expected-value page for flags not given.
ev::EvParams ev_params_option(const Args& args);

// The names of those flags, for Args::reject_unknown.
std::set<std::string> ev_param_flag_names();

// --seed, 42 without it.
std::uint64_t seed_option(const Args& args);

// Writes the P&Ls sorted ascending, one per line (values that are not a number last).
void write_sorted_pnl(const std::string& path, std::vector<double> pnl);

}  // namespace velmora::cli
