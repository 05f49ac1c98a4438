// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checks of the options a user hands velmora-cli in a file, made before any run, so that a
// typo ends with a clear message (exit 2) instead of a run on figures that make no sense.

#include <string>
#include <vector>

#include "core/model/models.h"

namespace velmora::cli {

// Throws UsageError naming `option_flag`, the option's index and ticker and the field, unless
// every option passes the sanity gate as loaded today and names a contract of its own.
void check_input_options(const std::vector<OptionPtr>& options, const std::string& option_flag,
                         const char* noun = "option");

}  // namespace velmora::cli
