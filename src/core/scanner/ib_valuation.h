// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Filling an option record from what TWS delivered for it: prices, greeks, implied
// volatility and annualized return from its snapshot quote, open interest from its "101"
// stream, and a Black-Scholes delta where TWS sent none. Values TWS left out, or that are
// zero, negative or NaN where they cannot be, count as absent and never fail a step.

#include <optional>

#include "core/model/models.h"
#include "core/model/date.h"
#include "core/model/option_figures.h"
#include "core/scanner/tws/quote.h"

namespace velmora {

inline constexpr double ESTIMATE_RISK_FREE_RATE = RISK_FREE_RATE;
inline constexpr double ESTIMATE_DEFAULT_IV = 0.22;
inline constexpr int ESTIMATE_DEFAULT_DAYS = 30;
// Without a spot price the estimate assumes the strike lies 10 % below it.
inline constexpr double ESTIMATE_STRIKE_TO_SPOT = 0.9;

inline constexpr const char* DELTA_SOURCE_MARKET = "Markt";
inline constexpr const char* DELTA_SOURCE_ESTIMATED = "Geschätzt";
// What the scan report counts for an option that names no delta source.
inline constexpr const char* DELTA_SOURCE_UNKNOWN = "Unbekannt";
inline constexpr const char* DATA_SOURCE_LIVE = "Live";
inline constexpr const char* DATA_SOURCE_LAST = "Letzte";
inline constexpr const char* DATA_SOURCE_DELAYED = "Verzögert";
inline constexpr const char* DATA_SOURCE_CLOSE = "Schlusskurs";

// The data source text of a TWS market data type: frozen data (also delayed frozen) are the
// values of the last close.
const char* data_source_of_type(int market_data_type);

// Bid and ask: a finite number greater than 0 below IB's "unset" value (the largest double).
// Valuation also drops a price whose annualized return would not be finite.
std::optional<double> _valid_price(std::optional<double> value);
// Implied volatility: the same rule.
std::optional<double> _valid_iv(std::optional<double> value);
// Open interest: a number of at least 0 that is not NaN (0 is valid).
std::optional<double> _oi_value(std::optional<double> value);

// Prices, greeks, implied volatility and annualized return from the option's snapshot quote.
// The data source is the kind of the price the premium was taken from.
void value_option(Option& option, const tws::Quote& quote);

// True when the "101" stream holds a valid put or call open interest.
bool has_open_interest(const tws::Quote& quote);
// Open interest from the "101" stream: the put figure if valid, else the call figure.
void set_open_interest(Option& option, const tws::Quote& quote);

double _norm_cdf(double x);
// Black-Scholes delta without dividends: N(d1) for a call, N(d1) - 1 for a put; absent for
// non-positive or unusable inputs. The scan's estimate and the simulator's quotes use it.
std::optional<double> black_scholes_delta(double S, double K, double T_years, double r, double iv, bool put);
// The put's delta, black_scholes_delta with the estimate's defaults.
std::optional<double> _estimate_put_delta(double S, double K, double T_years, double r = ESTIMATE_RISK_FREE_RATE,
                                          double iv = ESTIMATE_DEFAULT_IV);

// Estimates the delta of an option that has none and marks it as estimated; an option whose
// prices were live is marked "Letzte", delayed and closing prices keep their kind.
void estimate_missing_delta(Option& option);

}  // namespace velmora
