// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the simulator answers to historical-data requests: a year of deterministic daily bars
// per ticker (its trades and its implied volatility), today's implied volatility for tick 24,
// and TWS's pacing rule that an identical request within 15 seconds is a violation. The rule
// holds for the whole simulated TWS, across its sessions.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/model/date.h"
#include "core/scanner/tws/historical_data.h"
#include "tws_sim/sim_market.h"

namespace velmora::sim {

inline constexpr double IDENTICAL_REQUEST_SECONDS = 15.0;

// The ticker's daily bars of a series ("TRADES" or "OPTION_IMPLIED_VOLATILITY"), oldest first,
// ending today; empty for any other series.
std::vector<tws::HistoricalBar> history_bars(const Ticker& ticker, const std::string& what_to_show, Date today);
// The ticker's implied volatility now (generic tick 106): today's bar's close.
double implied_volatility_now(const Ticker& ticker, Date today);

// Remembers when each historical request was last served.
class HistoryPacing {
public:
    // True when the same request came less than IDENTICAL_REQUEST_SECONDS ago; notes it either way.
    bool too_soon(const std::string& request, double now);

private:
    std::map<std::string, double> last_;
};

// HISTORICAL_DATA (157-178 layout) holding the bars.
std::string historical_data_payload(int req_id, const std::vector<tws::HistoricalBar>& bars);

}  // namespace velmora::sim
