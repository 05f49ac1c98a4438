// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session/option_node.h"

#include <limits>

#include "core/model/option_checks.h"

namespace velmora {

namespace {
// With its negative as the lower bound this only makes sure that a number fits an int; whether the
// value is sensible is left to check_option.
constexpr int MAX_INT = std::numeric_limits<int>::max();
constexpr long long MAX_WHOLE = 9007199254740992LL;  // 2^53, the largest whole number a double holds exactly
constexpr double PERCENT_MAX = 100.0;
}  // namespace

// The types here; what makes sense for an option the sanity gate says.
Option read_option(const JsonNode& n, std::optional<Date> loaded_on) {
    Option o;
    // The first five members are required: they are read directly, so a missing one or a null
    // throws. The rest go through optional(), which turns absence into an empty field but still
    // refuses a present value of the wrong type.
    o.ticker = n.member("ticker").text();
    o.strike = n.member("strike").number();
    o.expiry = n.member("expiry").date();
    o.option_type = n.member("option_type").text();
    o.premium = n.member("premium").number();
    const auto number = [](const JsonNode& v) { return v.number(); };
    o.delta = n.member("delta").optional(number);
    o.gamma = n.member("gamma").optional(number);
    o.theta = n.member("theta").optional(number);
    o.vega = n.member("vega").optional(number);
    o.spot_price = n.member("spot_price").optional(number);
    o.dte = n.member("dte").optional([](const JsonNode& v) { return v.whole_int(-MAX_INT, MAX_INT); });
    o.annualized_return = n.member("annualized_return").optional(number);
    o.bid = n.member("bid").optional(number);
    o.ask = n.member("ask").optional(number);
    o.implied_volatility = n.member("implied_volatility").optional(number);
    o.open_interest = n.member("open_interest").optional([](const JsonNode& v) { return v.whole(-MAX_WHOLE, MAX_WHOLE); });
    const auto text = [](const JsonNode& v) { return v.text(); };
    o.delta_source = n.member("delta_source").optional(text);
    o.data_source = n.member("data_source").optional(text);
    // The screening figures came later: files without them read as before.
    const auto probability = [](const JsonNode& v) { return v.within(0.0, 1.0); };
    // Ranks and percentiles run from 0 to 100, whereas the probabilities above are fractions: 0.85
    // and not 85 for prob_otm.
    const auto percent = [](const JsonNode& v) { return v.within(0.0, PERCENT_MAX); };
    o.break_even = n.member("break_even").optional(number);
    o.cushion = n.member("cushion").optional(number);
    o.prob_otm = n.member("prob_otm").optional(probability);
    o.prob_touch = n.member("prob_touch").optional(probability);
    o.expected_move = n.member("expected_move").optional([](const JsonNode& v) { return v.at_least(0.0); });
    o.iv_rank = n.member("iv_rank").optional(percent);
    o.iv_percentile = n.member("iv_percentile").optional(percent);
    // Runs last because the check takes the whole option. The field it faults is turned back into
    // a member name, so the error points at a place such as "options[3].strike". That works for an
    // absent member too, since its node still has a path. Without a loading day, loaded_on goes in
    // empty.
    if (const auto fault = check_option(o, {"", "put", loaded_on}))
        n.member(option_field_name(fault->field)).fail(option_fault_problem(*fault));
    // Reached only when each typed read and the final check passed; a fault leaves by exception,
    // so no half-filled option gets out.
    return o;
}

}  // namespace velmora
