// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checks of the options a user hands velmora-cli in a file, made before any run, so that a
// typo ends with a clear message (exit 2) instead of a run on figures that make no sense.

#include <string>
#include <vector>

#include "core/model/models.h"

namespace velmora::cli {

// Longest time to expiry accepted, in days (ten years).
inline constexpr int MAX_INPUT_DTE = 3650;

// Throws UsageError naming `option_flag`, the option's index and ticker and the field, unless
// every option is a put with a finite strike above 0, finite numbers, a dte from 0 to
// MAX_INPUT_DTE, a premium from 0 to the strike and, where given, a spot price above 0.
void check_input_options(const std::vector<OptionPtr>& options, const std::string& option_flag);

}  // namespace velmora::cli
