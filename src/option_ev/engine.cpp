#include "option_ev/engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "core/support/number_format.h"
#include "option_ev/path_walk.h"

namespace velmora::ev {

namespace {

// A grid beyond this many steps (about 40 years of trading days) is a caller's mistake.
constexpr double MAX_GRID_STEPS = 10000.0;

int rounded_steps(double value) { return static_cast<int>(round_half_even(value, 0)); }

int default_workers() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

}  // namespace

int grid_steps(double T_years, double dt) {
    const double steps = T_years / dt;
    if (!(steps <= MAX_GRID_STEPS)) throw std::invalid_argument("the time grid has too many steps");
    return std::max(rounded_steps(steps), 1);
}

MonteCarloEngine::MonteCarloEngine(std::shared_ptr<const MarketModel> market_model, SimulationConfig config)
    : model_(std::move(market_model)), config_(config) {
    if (!model_) throw std::invalid_argument("the engine needs a market model");
}

Results MonteCarloEngine::run(double S0, const OptionContract& contract, const StrategyConfig& strategy) const {
    if (!(contract.T_days > 0.0)) throw std::invalid_argument("T_days must be positive");
    if (!(config_.dt > 0.0)) throw std::invalid_argument("dt must be positive");

    const double T_years = contract.T_days / DAYS_PER_YEAR;
    const int n_steps = grid_steps(T_years, config_.dt);
    auto tau = [&](int k) { return T_years - k * config_.dt; };

    WalkPlan plan;
    plan.model = model_.get();
    plan.S0 = S0;
    plan.seed = resolve_seed(config_.seed);
    plan.n_paths = std::max(config_.n_paths, 0);
    plan.workers = config_.workers > 0 ? config_.workers : default_workers();
    plan.stop = config_.stop;
    plan.kind = contract.type == "put" ? OptionKind::PUT : OptionKind::CALL;
    plan.K = contract.K;
    plan.r = contract.r;
    plan.iv = contract.iv;
    plan.premium = strategy.premium_fill
                       ? *strategy.premium_fill
                       : pricer_.price(plan.kind, {&S0, 1}, contract.K, contract.r, contract.iv, {&T_years, 1})[0];

    std::optional<int> t_max_steps;
    if (strategy.exit_mode == ExitMode::MAX_HOLDING_TIME && strategy.t_max_days) {
        const double steps = round_half_even(*strategy.t_max_days / contract.T_days * n_steps, 0);
        if (!std::isnan(steps)) t_max_steps = steps >= n_steps ? n_steps : static_cast<int>(std::max(steps, -1.0));
    }
    const ExitPolicy policy(strategy.stop_enabled ? strategy.stop_spec : std::nullopt,
                            strategy.buyback_enabled ? strategy.buyback_spec : std::nullopt, strategy.exit_mode,
                            t_max_steps);
    plan.rules = policy.prepare(plan.premium, n_steps);

    // The scan ends at the first grid point without time left; the rules decide up to there.
    int n_scanned = 0;
    while (n_scanned < n_steps && tau(n_scanned + 1) > 0.0) ++n_scanned;
    plan.n_steps = n_steps;
    plan.n_priced = plan.rules.last_deciding_step(n_scanned);
    while (plan.n_live < plan.n_priced && tau(plan.n_live + 1) > BS_MIN_TAU) ++plan.n_live;
    for (int k = 1; k <= plan.n_live; ++k) {
        const BsTimeTerms t = BsTimeTerms::at(contract.K, contract.r, contract.iv, tau(k));
        plan.carry.push_back(t.carry);
        plan.vol_time.push_back(t.vol_time);
        plan.inv_denominator.push_back(t.inv_denominator);
        plan.discounted_strike.push_back(t.discounted_strike);
    }

    plan.settle_by_max_time = strategy.exit_mode == ExitMode::MAX_HOLDING_TIME && strategy.t_max_days.has_value();
    plan.tau_last = tau(n_steps);
    plan.fees = strategy.fees_per_contract;
    plan.slippage_normal = strategy.slippage_normal;
    plan.slippage_stress = strategy.slippage_stress;

    Results out;
    walk_paths(plan, out);
    out.T_days = contract.T_days;
    out.n_steps = n_steps;
    out.K = contract.K;
    out.option_type = contract.type;
    out.premium_fill = plan.premium;
    return out;
}

}  // namespace velmora::ev
