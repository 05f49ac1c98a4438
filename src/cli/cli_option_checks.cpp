// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_option_checks.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <utility>

#include "cli/cli_args.h"
#include "core/support/number_format.h"

namespace velmora::cli {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The first field of `o` that breaks a rule, with what the rule says; nothing when all hold.
std::optional<std::pair<std::string, std::string>> first_fault(const Option& o) {
    if (lower(o.option_type) != "put") return {{"option_type", "must be \"put\", got \"" + o.option_type + "\""}};
    const std::pair<const char*, std::optional<double>> numbers[] = {
        {"strike", o.strike},     {"premium", o.premium},   {"delta", o.delta},
        {"gamma", o.gamma},       {"theta", o.theta},       {"vega", o.vega},
        {"spot_price", o.spot_price}, {"annualized_return", o.annualized_return}, {"bid", o.bid},
        {"ask", o.ask},           {"implied_volatility", o.implied_volatility}};
    for (const auto& [name, value] : numbers)
        if (value && !std::isfinite(*value)) return {{name, "must be a finite number"}};
    if (!(o.strike > 0.0)) return {{"strike", "must be greater than 0, got " + format_short(o.strike)}};
    if (o.dte && (*o.dte < 0 || *o.dte > MAX_INPUT_DTE))
        return {{"dte", "must be from 0 to " + std::to_string(MAX_INPUT_DTE) + ", got " + std::to_string(*o.dte)}};
    if (!(o.premium >= 0.0 && o.premium <= o.strike))
        return {{"premium", "must be from 0 to the strike (" + format_short(o.strike) + "), got " +
                                format_short(o.premium)}};
    if (o.spot_price && !(*o.spot_price > 0.0))
        return {{"spot_price", "must be greater than 0 when given, got " + format_short(*o.spot_price)}};
    return std::nullopt;
}

}  // namespace

void check_input_options(const std::vector<OptionPtr>& options, const std::string& option_flag) {
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (const auto fault = first_fault(*options[i]))
            throw UsageError("--" + option_flag + ": option " + std::to_string(i) + " (" + options[i]->ticker +
                             "): field '" + fault->first + "' " + fault->second);
    }
}

}  // namespace velmora::cli
