// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/ib_sanity.h"

#include <cmath>

#include "core/model/option_checks.h"

namespace velmora {

namespace {

using F = OptionField;

// Every figure check_option can fault is one the option can do without, but these make the
// contract itself: a fault there is no figure to drop.
bool names_the_contract(F field) {
    // Checks option contracts, option figures and share prices for plausibility.
    // gate_option_values calls check_option repeatedly: problem words each fault as a message,
    // names_the_contract tells whether the field is one that cannot be given up, and drop clears
    // any other before the next round. is_requested_put applies the same check to a bare contract
    // and gives only a yes or no.
    return field == F::ticker || field == F::option_type || field == F::strike || field == F::expiry || field == F::dte;
}

// The premium is a plain number and is set to 0; the other figures are optional and become empty.
void drop(Option& o, F field) {
    switch (field) {
        case F::premium: o.premium = 0.0; break;
        case F::delta: o.delta.reset(); break;
        case F::gamma: o.gamma.reset(); break;
        case F::theta: o.theta.reset(); break;
        case F::vega: o.vega.reset(); break;
        case F::spot_price: o.spot_price.reset(); break;
        case F::annualized_return: o.annualized_return.reset(); break;
        case F::bid: o.bid.reset(); break;
        case F::ask: o.ask.reset(); break;
        case F::implied_volatility: o.implied_volatility.reset(); break;
        case F::open_interest: o.open_interest.reset(); break;
        // A field that check_option can fault needs a case above or a place in names_the_contract;
        // otherwise gate_option_values would meet the same fault forever.
        default: break;
    }
}

Message problem(const OptionFault& f) {
    const std::string field = option_field_name(f.field);
    switch (f.rule) {
        case OptionRule::above_ask:
            // `low` carries the figure compared against: the ask here, the strike in the next
            // case.
            return {MessageCode::ImplausibleBidAboveAsk, {{"bid", f.value}, {"ask", f.low}}};
        case OptionRule::below_strike:
            return {MessageCode::ImplausibleNotBelowStrike, {{"field", field}, {"value", f.value}, {"strike", f.low}}};
        case OptionRule::range:
            return {MessageCode::ImplausibleOutside, {{"field", field}, {"value", f.value}, {"range", "[" + f.low + ", " + f.high + "]"}}};
        case OptionRule::above_low:
            // The round bracket says that the lower bound itself is not allowed, unlike in the
            // range case above.
            return {MessageCode::ImplausibleOutside, {{"field", field}, {"value", f.value}, {"range", "(" + f.low + ", " + f.high + "]"}}};
        default:
            return {MessageCode::ImplausibleValue, {{"field", field}, {"value", f.value}}};
    }
}

}  // namespace

// The expiry must match as text before it is parsed; one that is no valid date is turned down.
bool is_requested_put(const tws::Contract& c, const std::string& symbol, const std::string& expiry, Date today) {
    if (c.right != tws::RIGHT_PUT || c.last_trade_date_or_contract_month != expiry) return false;
    const std::optional<Date> date = parse_date(expiry);
    if (!date) return false;
    Option o;
    o.ticker = c.symbol;
    o.option_type = "put";
    o.strike = c.strike;
    o.expiry = *date;
    return !check_option(o, OptionExpectation{symbol, "put", today});
}

// The maximum itself is still accepted; NaN and infinity are not.
bool plausible_spot(double price) { return std::isfinite(price) && price > 0.0 && price <= MAX_SHARE_PRICE; }

std::vector<Message> gate_option_values(Option& o, Date today) {
    std::vector<Message> problems;
    // The expected ticker is the option's own, so this does not tell whether the right ticker
    // came.
    const OptionExpectation expected{o.ticker, "put", today};
    // One figure at a time: each fault names the first figure that breaks a rule.
    while (const std::optional<OptionFault> fault = check_option(o, expected)) {
        problems.push_back(problem(*fault));
        // The fault is already in the list, but the field keeps its value and further figures go
        // unchecked.
        if (names_the_contract(fault->field)) break;
        drop(o, fault->field);
    }
    // Runs after any fault, even one in delta alone. If the bid was dropped and an ask of 1.20 is
    // left, the premium becomes 1.20; with neither it is 0.
    if (!problems.empty()) {
        // The premium follows the prices that are left; the return went with them.
        o.premium = o.bid ? *o.bid : (o.ask ? *o.ask : 0.0);
        o.annualized_return.reset();
    }
    return problems;
}

}  // namespace velmora
