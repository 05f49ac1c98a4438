// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The figures a put seller screens an option by: where the trade breaks even, how far the price
// may fall before it does, the chances of expiring worthless and of the price touching the
// strike on the way, and the one-standard-deviation move to expiry. All of them rest on the
// option's own implied volatility in a lognormal model with the rate the delta estimate uses.
// Every function gives nothing when its inputs do not allow the figure.

#include <optional>

#include "core/model/models.h"
#include "core/model/volatility.h"

namespace velmora {

// The risk-free rate of the program's Black-Scholes estimates.
inline constexpr double RISK_FREE_RATE = 0.05;

// Standard normal cumulative distribution, (1 + erf(x / sqrt 2)) / 2.
double norm_cdf(double x);

// strike - premium; nothing without a premium (a premium of 0 means no price came).
std::optional<double> break_even(double strike, double premium);
// (spot - break_even) / spot: the share the price may fall before the put loses money.
std::optional<double> cushion(double spot, double break_even);
// N(d2): the chance that the price ends above the strike, for spot S, strike K, T years, rate r
// and volatility sigma.
std::optional<double> prob_otm(double S, double K, double T_years, double r, double sigma);
// The chance that the price touches the strike at some time before expiry: the first passage
// of the log price, a Brownian motion with drift r - sigma^2 / 2, through ln(K / S). A strike at
// or above the spot has been touched already (1).
std::optional<double> prob_touch(double S, double K, double T_years, double r, double sigma);
// spot x sigma x sqrt(T): one standard deviation of the price by expiry, in dollars.
std::optional<double> expected_move(double S, double T_years, double sigma);

// Sets the option's figures from its strike, premium, spot, dte and implied volatility (T =
// dte / 365), and its ticker's IV rank and percentile (none without `ticker`).
void set_option_figures(Option& option, const TickerVolatility* ticker);

}  // namespace velmora
