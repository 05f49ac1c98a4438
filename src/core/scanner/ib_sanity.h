// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sanity gate for what TWS says about an option. A contract is taken only when it is what was
// asked for (the ticker, a put, the expiry) with a finite positive strike; otherwise it is dropped
// and counted. A value that makes no sense (a put delta outside [-1, 0], a bid above the ask or at
// the strike, greeks of 1e300, an implied volatility of 1e6, ...) is taken out of the option,
// which the filters then drop under REASON_IMPLAUSIBLE with the values named.

#include <string>
#include <vector>

#include "core/model/date.h"
#include "core/model/models.h"
#include "core/scanner/tws/contract.h"

namespace velmora {

inline constexpr const char* REASON_IMPLAUSIBLE = "Unplausible Werte von TWS";
// Implied volatility above 1000 % a year is no market.
inline constexpr double MAX_IMPLIED_VOLATILITY = 10.0;
// Per share: gamma beyond this, and vega or theta beyond the strike, cannot be.
inline constexpr double MAX_GAMMA = 1.0e4;
// Listed equity options expire within a few years.
inline constexpr int MAX_EXPIRY_YEARS = 5;
// No stock trades above ten million dollars a share.
inline constexpr double MAX_PLAUSIBLE_PRICE = 1.0e7;
// Values named in a detail line are cut to this many characters.
inline constexpr std::size_t MAX_VALUE_TEXT = 80;

// Whether a contract TWS returned for a put request on `symbol` expiring `expiry` (YYYYMMDD) is one.
bool is_requested_put(const tws::Contract& contract, const std::string& symbol, const std::string& expiry,
                      Date today);

// Whether the underlying's price can be used.
bool plausible_spot(double price);

// Takes the values that make no sense out of the option and names them ("delta=5 außerhalb [-1, 0]");
// nothing when every value is sound.
std::vector<std::string> gate_option_values(Option& option);

}  // namespace velmora
