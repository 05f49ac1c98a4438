// SPDX-License-Identifier: GPL-3.0-or-later
#include "option_ev/engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "core/support/number_format.h"
#include "option_ev/path_walk.h"
#include "option_ev/position_step.h"

namespace velmora::ev {

namespace {

// A grid beyond this many steps (about 40 years of trading days) is a caller's mistake.
constexpr double MAX_GRID_STEPS = 10000.0;

int rounded_steps(double value) { return static_cast<int>(round_half_even(value, 0)); }

// hardware_concurrency may return 0 when the count is unknown; the run then uses one thread.
int default_workers() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

}  // namespace

int grid_steps(double T_years, double dt) {
    const double steps = T_years / dt;
    // Written as a negation so that NaN (0 / 0) is refused along with infinity, before the cast to
    // int. 30 days over 365 at a dt of 1/252 is 20.71, which becomes 21 steps.
    if (!(steps <= MAX_GRID_STEPS)) throw std::invalid_argument("the time grid has too many steps");
    return std::max(rounded_steps(steps), 1);
}

MonteCarloEngine::MonteCarloEngine(std::shared_ptr<const MarketModel> market_model, SimulationConfig config)
    : model_(std::move(market_model)), config_(config) {
    if (!model_) throw std::invalid_argument("the engine needs a market model");
}

// The plan holds plain pointers to the model and to the local position, so it is valid only during
// this call. walk_paths fills the per-path results; the lines after it add the contract facts that
// MetricsReporter reads, such as the strike and the days to expiry.
Results MonteCarloEngine::run(double S0, const OptionContract& contract, const StrategyConfig& strategy) const {
    const PositionPlan position = plan_position(S0, contract, strategy, config_.dt);

    WalkPlan plan;
    plan.model = model_.get();
    plan.S0 = S0;
    plan.seed = resolve_seed(config_.seed);
    // A negative path count is treated as no paths.
    plan.n_paths = std::max(config_.n_paths, 0);
    plan.workers = config_.workers > 0 ? config_.workers : default_workers();
    plan.stop = config_.stop;
    plan.position = &position;

    Results out;
    walk_paths(plan, out);
    out.T_days = contract.T_days;
    out.n_steps = position.n_steps;
    out.K = contract.K;
    out.option_type = contract.type;
    out.premium_fill = position.premium;
    return out;
}

}  // namespace velmora::ev
