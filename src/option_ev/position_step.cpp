// SPDX-License-Identifier: GPL-3.0-or-later
#include "option_ev/position_step.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/support/number_format.h"
#include "option_ev/vector_math.h"

namespace velmora::ev {

namespace {

// Φ(z) = erfc(−z/√2)/2.
constexpr double INV_SQRT2 = 0.70710678118654752440;

// A put for side = 1, a call for side = −1: the call's formula is the put's with the signs of
// d1, d2 and the price turned, exactly.
VELMORA_VECTOR_CLONES
void option_values(double side, const double* log_S, double log_K, BsTimeTerms t, double* S, double* V,
                   std::size_t n) {
    const std::size_t m = padded(n);
    // Folding the sign into the erfc argument turns Φ(−d) for a put into Φ(d) for a call, and the
    // leading factor `side` swaps the two terms, so one loop serves both kinds without a branch.
    const double scaled = side * INV_SQRT2;
#pragma omp simd
    for (std::size_t i = 0; i < m; ++i) {
        const double spot = std::exp(log_S[i]);
        const double d1 = (log_S[i] - log_K + t.carry) * t.inv_denominator;
        const double d2 = d1 - t.vol_time;
        S[i] = spot;
        V[i] = 0.5 * side * (t.discounted_strike * std::erfc(d2 * scaled) - spot * std::erfc(d1 * scaled));
    }
}

VELMORA_VECTOR_CLONES
std::size_t count_outside(const double* V, double at_or_above, double at_or_below, std::size_t n) {
    std::size_t count = 0;
#pragma omp simd reduction(+ : count)
    // Runs to n rather than padded(n), as leftovers in the padding would be counted. The bitwise |
    // avoids a branch and counts a value that meets both limits once; a NaN limit never matches.
    for (std::size_t i = 0; i < n; ++i) count += (V[i] >= at_or_above) | (V[i] <= at_or_below);
    return count;
}

}  // namespace

PositionPlan plan_position(double S0, const OptionContract& contract, const StrategyConfig& strategy, double dt) {
    // The negated comparisons here and below also reject NaN.
    if (!(contract.T_days > 0.0)) throw std::invalid_argument("T_days must be positive");
    if (!(dt > 0.0)) throw std::invalid_argument("dt must be positive");

    const double T_years = contract.T_days / DAYS_PER_YEAR;
    const int n_steps = grid_steps(T_years, dt);
    auto tau = [&](int k) { return T_years - k * dt; };

    PositionPlan plan;
    plan.kind = contract.type == "put" ? OptionKind::PUT : OptionKind::CALL;
    plan.K = contract.K;
    plan.log_K = std::log(contract.K);
    plan.r = contract.r;
    plan.iv = contract.iv;
    // Without a given fill, the premium is the model price at S0 with the whole term left.
    plan.premium = strategy.premium_fill ? *strategy.premium_fill
                                         : BlackScholesPricer{}.price(plan.kind, {&S0, 1}, contract.K, contract.r,
                                                                      contract.iv, {&T_years, 1})[0];

    std::optional<int> t_max_steps;
    if (strategy.exit_mode == ExitMode::MAX_HOLDING_TIME && strategy.t_max_days) {
        // Converts days to grid steps in proportion to the term: 10 of 30 days on 21 steps is step
        // 7. The result is limited to −1 to n_steps before the cast, so a huge limit cannot
        // overflow int, and NaN means no limit.
        const double steps = round_half_even(*strategy.t_max_days / contract.T_days * n_steps, 0);
        if (!std::isnan(steps)) t_max_steps = steps >= n_steps ? n_steps : static_cast<int>(std::max(steps, -1.0));
    }
    // A rule that is switched off is passed as absent, even if its specification is filled in.
    const ExitPolicy policy(strategy.stop_enabled ? strategy.stop_spec : std::nullopt,
                            strategy.buyback_enabled ? strategy.buyback_spec : std::nullopt, strategy.exit_mode,
                            t_max_steps);
    plan.rules = policy.prepare(plan.premium, n_steps);

    // The scan ends at the first grid point without time left; the rules decide up to there.
    int n_scanned = 0;
    while (n_scanned < n_steps && tau(n_scanned + 1) > 0.0) ++n_scanned;
    plan.n_steps = n_steps;
    // Without any active rule this is 0, and the position is only settled at the end.
    plan.n_priced = plan.rules.last_deciding_step(n_scanned);
    while (plan.n_live < plan.n_priced && tau(plan.n_live + 1) > BS_MIN_TAU) ++plan.n_live;
    // Stored from step 1 on, so step k sits at index k − 1, as position_values reads it.
    for (int k = 1; k <= plan.n_live; ++k)
        plan.terms.push_back(BsTimeTerms::at(contract.K, contract.r, contract.iv, tau(k)));

    plan.settle_by_max_time = strategy.exit_mode == ExitMode::MAX_HOLDING_TIME && strategy.t_max_days.has_value();
    plan.tau_last = tau(n_steps);
    plan.fees = strategy.fees_per_contract;
    plan.slippage_normal = strategy.slippage_normal;
    plan.slippage_stress = strategy.slippage_stress;
    return plan;
}

void position_values(const PositionPlan& plan, int step, const double* log_S, double* S, double* V, std::size_t n) {
    if (step <= plan.n_live) {
        const BsTimeTerms& t = plan.terms[static_cast<std::size_t>(step - 1)];
        option_values(plan.kind == OptionKind::PUT ? 1.0 : -1.0, log_S, plan.log_K, t, S, V, n);
        return;
    }
    // Hardly any time is left at these steps, where the Black-Scholes terms were not stored.
    exp_into(log_S, S, n);
    for (std::size_t i = 0; i < n; ++i) V[i] = intrinsic_value(plan.kind, S[i], plan.K);
}

// When the time limit is reached every path exits, so the values need not be looked at.
std::size_t count_exits(const PositionPlan& plan, int step, const double* V, std::size_t n) {
    const auto limits = plan.rules.limits_at(step);
    return limits.time_up ? n : count_outside(V, limits.stop_at, limits.buyback_at, n);
}

// Slippage makes buying back dearer: a stop at 2.00 with slippage_stress = 0.05 costs 2.10.
PositionExit close_position(const PositionPlan& plan, const ExitEvent& e) {
    double value = e.exit_value;
    if (e.reason == ExitReason::STOP) value *= 1.0 + plan.slippage_stress;
    else if (e.reason == ExitReason::BUYBACK) value *= 1.0 + plan.slippage_normal;
    return {e.reason, e.step, e.S_exit, value};
}

PositionExit settle_position(const PositionPlan& plan, double S_T) {
    if (!plan.settle_by_max_time)
        return {ExitReason::EXPIRY, plan.n_steps, S_T, intrinsic_value(plan.kind, S_T, plan.K)};
    // The pricer takes arrays, so the single price and time are passed as spans of length one.
    const double model_value =
        BlackScholesPricer{}.price(plan.kind, {&S_T, 1}, plan.K, plan.r, plan.iv, {&plan.tau_last, 1})[0];
    return {ExitReason::MAX_TIME, plan.n_steps, S_T, model_value * (1.0 + plan.slippage_normal)};
}

// A short position earns what it received less what closing costs: premium 2.00 and exit value
// 2.50 lose 0.50 per share, before fees. The number of contracts is left to the caller.
double position_pnl(const PositionPlan& plan, const PositionExit& exit) {
    return (plan.premium - exit.exit_value) * CONTRACT_MULTIPLIER - plan.fees;
}

}  // namespace velmora::ev
