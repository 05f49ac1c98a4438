// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A deterministic year of implied volatility and prices for each test ticker, so that test
// mode shows IV rank, IV percentile and realised volatility without TWS.

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/date.h"
#include "core/model/volatility.h"

namespace velmora {

// A year of synthetic history: one day for each of the 252 weekdays up to `today` (the Friday
// before on a weekend), the implied volatility wandering around `iv_base` and returning to it,
// the prices ending at `spot` and moving a little less than the IV says. The values depend on
// the seed and the two levels alone, the dates on `today`. The simulator plays the same kind.
std::vector<HistoryDay> synthetic_history(std::uint64_t seed, double iv_base, double spot, Date today);

// The test ticker's synthetic history. One day for each of the 252 weekdays up to `today` (the Friday before on a weekend). The values
// depend on the ticker alone, the dates on `today`; empty for other tickers.
std::vector<HistoryDay> test_history(const std::string& ticker, Date today);

// The ticker's figures from that history (source "test").
TickerVolatility test_ticker_volatility(const std::string& ticker, Date today);
// Those of every test ticker, in their order: test mode's scan summary.
std::vector<TickerVolatility> test_tickers_volatility(Date today);

}  // namespace velmora
