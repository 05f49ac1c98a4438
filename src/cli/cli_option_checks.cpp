// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_option_checks.h"

#include "cli/cli_args.h"
#include "core/io/option_json.h"

namespace velmora::cli {

// Has the whole list judged against today's local date and turns a reported problem into a
// UsageError that begins with the flag; otherwise it just returns.
void check_input_options(const std::vector<OptionPtr>& options, const std::string& option_flag, const char* noun) {
    if (const auto problem = option_list_problem(options, today_local(), QString::fromLatin1(noun)))
        throw UsageError(flag_text(option_flag) + ": " + problem->toStdString());
}

}  // namespace velmora::cli
