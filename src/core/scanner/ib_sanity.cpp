// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/ib_sanity.h"

#include <cmath>

#include "core/support/number_format.h"

namespace velmora {

namespace {

constexpr int DAYS_PER_YEAR_WHOLE = 366;

std::string value_text(double v) {
    std::string s = std::isfinite(v) ? format_short(v) : (std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf"));
    if (s.size() > MAX_VALUE_TEXT) s.resize(MAX_VALUE_TEXT);
    return s;
}

bool finite_within(double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; }

}  // namespace

bool is_requested_put(const tws::Contract& c, const std::string& symbol, const std::string& expiry, Date today) {
    if (c.symbol != symbol || c.right != tws::RIGHT_PUT || c.last_trade_date_or_contract_month != expiry) return false;
    if (!(std::isfinite(c.strike) && c.strike > 0.0 && c.strike < MAX_PLAUSIBLE_PRICE)) return false;
    const auto date = parse_date(c.last_trade_date_or_contract_month);
    if (!date) return false;
    const int days = days_between(today, *date);
    return days > 0 && days <= MAX_EXPIRY_YEARS * DAYS_PER_YEAR_WHOLE;
}

bool plausible_spot(double price) { return std::isfinite(price) && price > 0.0 && price < MAX_PLAUSIBLE_PRICE; }

std::vector<std::string> gate_option_values(Option& o) {
    std::vector<std::string> problems;
    const auto drop = [&](std::optional<double>& field, const char* name, const std::string& rule) {
        problems.push_back(std::string(name) + "=" + value_text(*field) + " " + rule);
        field.reset();
    };
    const double K = o.strike;
    if (o.bid && o.ask && *o.bid > *o.ask) {
        problems.push_back("Bid=" + value_text(*o.bid) + " über Ask=" + value_text(*o.ask));
        o.bid.reset();
        o.ask.reset();
    }
    if (o.bid && !(*o.bid < K)) drop(o.bid, "Bid", "nicht unter dem Strike " + value_text(K));
    if (o.ask && !(*o.ask < K)) drop(o.ask, "Ask", "nicht unter dem Strike " + value_text(K));
    // The premium follows the prices that are left.
    o.premium = o.bid ? *o.bid : (o.ask ? *o.ask : 0.0);
    if (o.delta && !finite_within(*o.delta, -1.0, 0.0)) drop(o.delta, "delta", "außerhalb [-1, 0]");
    if (o.gamma && !finite_within(*o.gamma, -MAX_GAMMA, MAX_GAMMA)) drop(o.gamma, "gamma", "unplausibel");
    if (o.vega && !finite_within(*o.vega, -K, K)) drop(o.vega, "vega", "unplausibel");
    if (o.theta && !finite_within(*o.theta, -K, K)) drop(o.theta, "theta", "unplausibel");
    if (o.implied_volatility && !(finite_within(*o.implied_volatility, 0.0, MAX_IMPLIED_VOLATILITY) &&
                                  *o.implied_volatility > 0.0))
        drop(o.implied_volatility, "IV", "außerhalb (0, 10]");
    if (!problems.empty()) o.annualized_return.reset();
    return problems;
}

}  // namespace velmora
