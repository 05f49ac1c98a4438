// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/model/option_figures.h"

#include <algorithm>
#include <cmath>

#include "core/model/date.h"

namespace velmora {

namespace {

// Guards the logarithms and divisions below: zero, negative, infinite and NaN inputs are all
// refused.
bool usable(double x) { return std::isfinite(x) && x > 0.0; }

// Rounding can carry a sum slightly past 0 or 1, which the clamp corrects. A NaN or infinite
// result gives nothing instead of a made-up chance.
std::optional<double> probability(double p) {
    if (!std::isfinite(p)) return std::nullopt;
    return std::clamp(p, 0.0, 1.0);
}

}  // namespace

double norm_cdf(double x) { return (1.0 + std::erf(x / std::sqrt(2.0))) / 2.0; }

std::optional<double> break_even(double strike, double premium) {
    if (!usable(strike) || !usable(premium)) return std::nullopt;
    return strike - premium;
}

// The break-even only has to be finite. Spot 50 and break-even 48.5 give 0.03; a break-even of 51
// gives -0.02, already past it.
std::optional<double> cushion(double spot, double be) {
    if (!usable(spot) || !std::isfinite(be)) return std::nullopt;
    return (spot - be) / spot;
}

std::optional<double> prob_otm(double S, double K, double T, double r, double sigma) {
    if (!usable(S) || !usable(K) || !usable(T) || !usable(sigma) || !std::isfinite(r)) return std::nullopt;
    const double d2 = (std::log(S / K) + (r - sigma * sigma / 2.0) * T) / (sigma * std::sqrt(T));
    return probability(norm_cdf(d2));
}

std::optional<double> prob_touch(double S, double K, double T, double r, double sigma) {
    if (!usable(S) || !usable(K) || !usable(T) || !usable(sigma) || !std::isfinite(r)) return std::nullopt;
    // The formula below holds only for a barrier under the spot, where b is negative.
    if (K >= S) return 1.0;
    // X_t = mu t + sigma W_t hits b < 0 by T with probability
    // N((b - mu T) / (sigma sqrt T)) + exp(2 mu b / sigma^2) N((b + mu T) / (sigma sqrt T)).
    const double b = std::log(K / S);
    const double mu = r - sigma * sigma / 2.0;
    const double s = sigma * std::sqrt(T);
    // With mu = 0 the exponential is 1 and both terms are equal, so the chance of touching is
    // twice that of ending below the strike.
    return probability(norm_cdf((b - mu * T) / s) + std::exp(2.0 * mu * b / (sigma * sigma)) * norm_cdf((b + mu * T) / s));
}

std::optional<double> expected_move(double S, double T, double sigma) {
    if (!usable(S) || !usable(T) || !usable(sigma)) return std::nullopt;
    return S * sigma * std::sqrt(T);
}

// The break-even has to be set before the cushion, which reads it.
void set_option_figures(Option& o, const TickerVolatility* ticker) {
    o.break_even = break_even(o.strike, o.premium);
    o.cushion = o.spot_price && o.break_even ? cushion(*o.spot_price, *o.break_even) : std::nullopt;
    // Cleared first, so that figures from earlier inputs do not survive when an input is now
    // absent.
    o.prob_otm = o.prob_touch = o.expected_move = std::nullopt;
    // On the expiry day T would be 0, so these three figures stay empty.
    if (o.spot_price && o.implied_volatility && o.dte && *o.dte > 0) {
        const double S = *o.spot_price, sigma = *o.implied_volatility, T = *o.dte / DAYS_PER_YEAR;
        o.prob_otm = prob_otm(S, o.strike, T, RISK_FREE_RATE, sigma);
        o.prob_touch = prob_touch(S, o.strike, T, RISK_FREE_RATE, sigma);
        o.expected_move = expected_move(S, T, sigma);
    }
    o.iv_rank = ticker ? ticker->iv_rank : std::nullopt;
    o.iv_percentile = ticker ? ticker->iv_percentile : std::nullopt;
}

}  // namespace velmora
