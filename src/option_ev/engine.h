// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Monte Carlo valuation of one short option contract managed by exit rules.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/model/date.h"
#include "option_ev/models.h"
#include "option_ev/rules.h"

namespace velmora::ev {

using velmora::DAYS_PER_YEAR;
inline constexpr double CONTRACT_MULTIPLIER = 100.0;

struct SimulationConfig {
    int n_paths = 0;
    double dt = 0.0;                     // years per step
    std::optional<std::uint64_t> seed;   // absent: non-deterministic
    int workers = 0;                     // threads for one run; 0: one per core. Results do not depend on it.
    // Another thread may set it to end the run early; checked between blocks of paths.
    const std::atomic<bool>* stop = nullptr;

    bool operator==(const SimulationConfig&) const = default;
};

struct OptionContract {
    std::string type = "put";  // "put", anything else is a call
    double K = 0.0;
    double T_days = 0.0;       // calendar days to expiry, must be positive
    double r = 0.0;            // continuously compounded, per year
    double iv = 0.0;           // volatility used for every re-pricing

    bool operator==(const OptionContract&) const = default;
};

struct StrategyConfig {
    std::optional<double> premium_fill;  // per share; absent: Black-Scholes price at the start
    bool stop_enabled = false;
    std::optional<StopLossSpec> stop_spec;
    bool buyback_enabled = false;
    std::optional<BuybackSpec> buyback_spec;
    ExitMode exit_mode = ExitMode::HOLD_TO_EXPIRY;
    std::optional<double> t_max_days;
    double fees_per_contract = 0.0;
    double slippage_stress = 0.0;  // added to the exit price of a stop, 0.03 = 3 %
    double slippage_normal = 0.0;  // added to a buyback and to a holding-time close after the grid

    bool operator==(const StrategyConfig&) const = default;
};

struct Results {
    std::vector<double> pnl;  // per path and contract, fees deducted
    std::vector<ExitReason> reasons;
    std::optional<std::vector<int>> exit_steps;
    std::optional<std::vector<double>> S_exit;
    std::optional<double> T_days;
    std::optional<int> n_steps;
    std::optional<double> K;
    std::string option_type = "put";
    std::optional<double> premium_fill;

    bool operator==(const Results&) const = default;
};

// Thrown by MonteCarloEngine::run when its stop flag was set.
class RunStopped : public std::runtime_error {
public:
    RunStopped() : std::runtime_error("the calculation was stopped") {}
};

// Number of grid steps for a time to expiry: T_years / dt rounded half to even, at least 1.
int grid_steps(double T_years, double dt);

class MonteCarloEngine {
public:
    MonteCarloEngine(std::shared_ptr<const MarketModel> market_model, SimulationConfig config);

    // Failures of the model pass through, a stop request ends in RunStopped; no partial results.
    Results run(double S0, const OptionContract& contract, const StrategyConfig& strategy) const;

    const SimulationConfig& config() const { return config_; }

private:
    std::shared_ptr<const MarketModel> model_;
    SimulationConfig config_;
};

}  // namespace velmora::ev
