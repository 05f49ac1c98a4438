// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/ib_valuation.h"

#include <cfloat>
#include <cmath>

namespace velmora {

namespace {

// Whole numbers beyond this cannot be held exactly in a double.
constexpr double MAX_WHOLE_OPEN_INTEREST = 9.0e15;

// Greater than 0 and finite; IB's unset value (the largest double) is no number either.
std::optional<double> positive(std::optional<double> v) {
    if (!v || !std::isfinite(*v) || !(*v > 0.0) || *v >= DBL_MAX) return std::nullopt;
    return v;
}

// The price as a fraction of the strike, scaled from the days left to a year: 1.00 on a strike of
// 50 is 0.02 before scaling. Without a positive number of days, price and strike there is no
// return.
std::optional<double> annualized(double price, const Option& o) {
    if (!(o.dte && *o.dte > 0 && price > 0.0 && o.strike > 0.0)) return std::nullopt;
    const double r = price / o.strike * (DAYS_PER_YEAR / *o.dte);
    if (!std::isfinite(r)) return std::nullopt;
    return r;
}

// A valid price whose return, where one can be formed, is a finite number.
std::optional<double> quoted_price(std::optional<double> value, const Option& o) {
    const std::optional<double> p = positive(value);
    // Drops a price so large that its return overflows. An option with no days left keeps its
    // price, since no return can be formed to judge it by.
    if (p && o.dte && *o.dte > 0 && o.strike > 0.0 && !annualized(*p, o)) return std::nullopt;
    return p;
}

// The pointer refers into the quote and is valid only as long as the quote is. One computation is
// chosen as a whole, so the greeks are not mixed from two sources.
const tws::OptionComputation* computation_of(const tws::Quote& q) {
    if (q.model_computation) return &*q.model_computation;
    if (q.bid_computation) return &*q.bid_computation;
    return nullptr;
}

}  // namespace

const char* data_source_of_type(int type) {
    switch (type) {
        case tws::market_data::DELAYED:
            return DATA_SOURCE_DELAYED;
        case tws::market_data::FROZEN:
        case tws::market_data::DELAYED_FROZEN:
            return DATA_SOURCE_CLOSE;
        default:
            return DATA_SOURCE_LIVE;
    }
}

std::optional<double> _valid_price(std::optional<double> value) { return positive(value); }
std::optional<double> _valid_iv(std::optional<double> value) { return positive(value); }

// Unlike a price, zero is a valid count here and is kept.
std::optional<double> _oi_value(std::optional<double> value) {
    if (!value || std::isnan(*value) || *value < 0.0) return std::nullopt;
    return value;
}

// The option's strike and days to expiry must be set beforehand, because both the price checks and
// the return use them.
void value_option(Option& o, const tws::Quote& q) {
    o.bid = quoted_price(q.bid, o);
    o.ask = quoted_price(q.ask, o);
    o.premium = o.bid ? *o.bid : (o.ask ? *o.ask : 0.0);
    // The source follows the side that supplied the premium; the quote's general type counts only
    // when neither side has a valid price.
    o.data_source = data_source_of_type(o.bid ? q.bid_type : o.ask ? q.ask_type : q.market_data_type);

    // A greek absent from the computation leaves the option's earlier value in place, whereas bid,
    // ask and implied volatility are overwritten even when absent.
    if (const tws::OptionComputation* c = computation_of(q)) {
        if (c->delta) {
            o.delta = c->delta;
            o.delta_source = DELTA_SOURCE_MARKET;
        }
        if (c->gamma) o.gamma = c->gamma;
        if (c->theta) o.theta = c->theta;
        if (c->vega) o.vega = c->vega;
    }

    // Falls back value by value, so an unusable model volatility gives way to the bid's and then
    // to the quote's own, even though the greeks above came from the model.
    std::optional<double> iv;
    if (q.model_computation) iv = _valid_iv(q.model_computation->implied_vol);
    if (!iv && q.bid_computation) iv = _valid_iv(q.bid_computation->implied_vol);
    if (!iv) iv = _valid_iv(q.implied_volatility);
    o.implied_volatility = iv;

    // With neither bid nor ask the premium is 0.0, which annualized refuses, so the return is
    // absent and not zero.
    o.annualized_return = annualized(o.bid ? *o.bid : o.premium, o);
}

bool has_open_interest(const tws::Quote& q) {
    return _oi_value(q.put_open_interest) || _oi_value(q.call_open_interest);
}

void set_open_interest(Option& o, const tws::Quote& q) {
    std::optional<double> oi = _oi_value(q.put_open_interest);
    if (!oi) oi = _oi_value(q.call_open_interest);
    // An absent or oversized count leaves the stored open interest as it was. The limit must be
    // tested before the cast, which is undefined for values a long long cannot hold.
    if (!oi || *oi > MAX_WHOLE_OPEN_INTEREST) return;
    o.open_interest = static_cast<long long>(std::trunc(*oi));
}

double _norm_cdf(double x) { return norm_cdf(x); }

std::optional<double> black_scholes_delta(double S, double K, double T_years, double r, double iv, bool put) {
    // Written as negated comparisons so that NaN is refused along with zero and negative input.
    if (!(S > 0.0) || !(K > 0.0) || !(T_years > 0.0) || !(iv > 0.0)) return std::nullopt;
    // For S = K = 100, one year, r = 0 and iv = 0.2, d1 is 0.02 / 0.2 = 0.1; the call delta is
    // about 0.54 and the put delta about -0.46.
    const double d1 = (std::log(S / K) + (r + iv * iv / 2.0) * T_years) / (iv * std::sqrt(T_years));
    const double delta = put ? _norm_cdf(d1) - 1.0 : _norm_cdf(d1);
    if (!std::isfinite(delta)) return std::nullopt;
    return delta;
}

std::optional<double> _estimate_put_delta(double S, double K, double T_years, double r, double iv) {
    return black_scholes_delta(S, K, T_years, r, iv, true);
}

// Belongs after value_option, whose delta takes precedence and whose implied volatility feeds the
// estimate.
void estimate_missing_delta(Option& o) {
    if (o.delta) return;
    // Without a spot price, one is derived from the strike through a fixed ratio.
    const double S = (o.spot_price && *o.spot_price != 0.0) ? *o.spot_price : o.strike / ESTIMATE_STRIKE_TO_SPOT;
    const double T = (o.dte && *o.dte > 0 ? *o.dte : ESTIMATE_DEFAULT_DAYS) / DAYS_PER_YEAR;
    const double sigma =
        (o.implied_volatility && *o.implied_volatility > 0.0) ? *o.implied_volatility : ESTIMATE_DEFAULT_IV;
    o.delta = _estimate_put_delta(S, o.strike, T, ESTIMATE_RISK_FREE_RATE, sigma);
    o.delta_source = DELTA_SOURCE_ESTIMATED;
    // Only a live or absent source is relabelled; delayed and closing data keep their label.
    if (!o.data_source || *o.data_source == DATA_SOURCE_LIVE) o.data_source = DATA_SOURCE_LAST;
}

}  // namespace velmora
