// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a whole portfolio of short puts is expected to earn and can lose when its underlyings move
// together: every position simulated as the expected-value run simulates its option (same grid,
// pricer, exit rules, slippage and fees), all positions on a ticker on one shared price path, the
// underlyings correlated through a common draw. The window's risk panel and `velmora-cli risk`
// both call run_portfolio_risk.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/date.h"
#include "core/model/models.h"
#include "option_ev/ev_params.h"
#include "option_ev/ev_run.h"
#include "option_ev/portfolio_metrics.h"
#include "option_ev/portfolio_walk.h"

namespace velmora::ev {

inline constexpr double RISK_DEFAULT_RHO = 0.5;
inline constexpr double RISK_MAX_RHO = 0.95;

// A position as the run sees it: a copy, so that a run never reads records the window may change.
struct RiskPosition {
    Option option;
    int contracts = 1;

    bool operator==(const RiskPosition&) const = default;
};

std::vector<RiskPosition> risk_positions(const std::vector<PositionPtr>& positions);

// Σ strike × 100 × contracts: the cash that secures the puts.
double portfolio_capital(const std::vector<RiskPosition>& positions);

struct RiskSettings {
    EvParams params = default_ev_params();  // exit rules, fees, slippage, ν, drift, number of paths
    double rho = RISK_DEFAULT_RHO;          // 0 to RISK_MAX_RHO
    std::uint64_t seed = EV_DEFAULT_SEED;
    int workers = 0;  // 0: one per core; the figures do not depend on it
    // Another thread may set it to end the run early; checked between blocks of paths.
    const std::atomic<bool>* stop = nullptr;
};

// One shared price path.
struct RiskUnderlyingInfo {
    std::string ticker;
    double spot = 0.0;        // start price: the first usable spot of its positions
    double volatility = 0.0;  // contract-weighted mean of its positions' volatilities
    int positions = 0;

    bool operator==(const RiskUnderlyingInfo&) const = default;
};

// The simulation of `positions` with `settings`, days to expiry counted from `today`; or nothing
// and a text naming the position and its fault in `error` (an expired option, no contracts, a
// correlation out of range, no positions).
struct PreparedRisk {
    PortfolioWalkPlan walk;
    std::vector<RiskUnderlyingInfo> underlyings;  // by ticker, in the order of walk.underlyings
    double capital = 0.0;
};
std::optional<PreparedRisk> prepare_portfolio_risk(const std::vector<RiskPosition>& positions,
                                                   const RiskSettings& settings, Date today, std::string* error);

struct RiskOutcome {
    PortfolioRiskFigures figures;
    std::vector<RiskUnderlyingInfo> underlyings;
    std::vector<double> pnl;  // the portfolio's P&L per path, in path order
    std::string error;        // empty on success
    bool stopped = false;     // ended by the stop flag (error holds a text too)

    bool ok() const { return error.empty(); }
};

// Never throws: every failure comes back as its text, with no figures.
RiskOutcome run_portfolio_risk(const std::vector<RiskPosition>& positions, const RiskSettings& settings, Date today);

}  // namespace velmora::ev
