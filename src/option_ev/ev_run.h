// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One expected-value calculation for one option, as the expected-value page runs it in the
// background: the engine's configuration assembled from the option and the parameter map, the
// run, and its summary. Plain core code; the page's worker thread calls run_expected_value.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/date.h"
#include "core/model/models.h"
#include "option_ev/engine.h"
#include "option_ev/ev_params.h"
#include "option_ev/metrics.h"

namespace velmora::ev {

inline constexpr double EV_RISK_FREE_RATE = 0.05;
inline constexpr double EV_DT = 1.0 / 252.0;  // one trading day
inline constexpr double EV_FALLBACK_VOLATILITY = 0.22;
inline constexpr double EV_STRIKE_TO_SPOT = 0.9;  // without a spot price, S0 = strike / 0.9
inline constexpr std::uint64_t EV_DEFAULT_SEED = 42;

// Defaults for keys missing from the parameter map.
inline constexpr double EV_MISSING_TP_MULTIPLE_PCT = 50.0;
inline constexpr double EV_MISSING_TP_WINDOW_PCT = 25.0;
inline constexpr double EV_MISSING_SLIPPAGE_NORMAL_PCT = 1.0;
inline constexpr double EV_MISSING_SLIPPAGE_STRESS_PCT = 3.0;
inline constexpr int EV_MISSING_NU = 7;

struct EvRunSetup {
    double S0 = 0.0;
    OptionContract contract;
    StrategyConfig strategy;
    double mu = 0.0;
    double sigma = 0.0;
    int nu = EV_MISSING_NU;
    SimulationConfig simulation;

    bool operator==(const EvRunSetup&) const = default;
};

// The configuration of a run, or nothing and "Option has already expired." (translated) in
// `error` when the option expires `today` or earlier.
std::optional<EvRunSetup> prepare_ev_run(const Option& option, const EvParams& params, Date today,
                                         std::uint64_t seed, std::string* error);

struct EvOutcome {
    SummaryMap summary;
    std::vector<double> pnl;  // per path, in path order
    std::string error;        // empty on success; then summary and pnl are filled
    bool stopped = false;     // ended by the stop flag (error holds a text too)

    bool ok() const { return error.empty(); }
};

// Never throws: every failure (an expired option, the model's nu check, a figure that is not a
// finite number, ...) comes back as its text, with the summary and P&L list empty.
// `workers` 0 uses one thread per core; the outcome does not depend on it.
// Setting `*stop` from another thread ends the run within one block of paths per thread.
EvOutcome run_expected_value(const Option& option, const EvParams& params, Date today,
                             std::uint64_t seed = EV_DEFAULT_SEED, int workers = 0,
                             const std::atomic<bool>* stop = nullptr);

}  // namespace velmora::ev
