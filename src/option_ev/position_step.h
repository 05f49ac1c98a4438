// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One short option position along simulated prices: the grid it is checked on, its value at a
// grid step for many paths at once, its exit rules, and what a close or the end of the grid is
// worth. The walk of one option's paths is built from these pieces; so can a simulation that
// moves several positions on correlated paths, which then prices and closes each position
// exactly as the single-option run does.

#include <cstddef>
#include <vector>

#include "option_ev/engine.h"
#include "option_ev/pricers.h"

namespace velmora::ev {

// Everything about one position that does not depend on the path, resolved once per run.
struct PositionPlan {
    OptionKind kind = OptionKind::PUT;
    double K = 0.0;
    double log_K = 0.0;
    double r = 0.0;
    double iv = 0.0;
    double premium = 0.0;  // per share, as received

    int n_steps = 1;
    int n_priced = 0;  // steps 1..n_priced are priced and checked; the rules cannot fire later
    int n_live = 0;    // steps 1..n_live (<= n_priced) have tau > BS_MIN_TAU, the rest intrinsic value
    // Black-Scholes time terms of steps 1..n_live, index step − 1.
    std::vector<BsTimeTerms> terms;
    ExitPolicy::Prepared rules;

    bool settle_by_max_time = false;  // survivors close at the last grid point instead of expiring
    double tau_last = 0.0;
    double fees = 0.0;
    double slippage_normal = 0.0;
    double slippage_stress = 0.0;
};

// The plan of `contract` managed by `strategy` on a grid of `dt` years from a start price S0
// (which sets the premium when the strategy has none). Throws std::invalid_argument for a term
// or a step that is not positive, or a grid of too many steps.
PositionPlan plan_position(double S0, const OptionContract& contract, const StrategyConfig& strategy, double dt);

// How a position ended: the exit value is per share with slippage included.
struct PositionExit {
    ExitReason reason;
    int step;
    double S;
    double exit_value;
};

// Spots S[i] = e^log_S[i] and option values V[i] at `step` (1..n_priced) for i < n. All arrays
// hold at least padded(n) elements (vector_math.h).
void position_values(const PositionPlan& plan, int step, const double* log_S, double* S, double* V, std::size_t n);

// How many of V[0..n) make a rule fire at `step` (all n when the holding time is up).
std::size_t count_exits(const PositionPlan& plan, int step, const double* V, std::size_t n);

// The close of a position by the rules' event, slippage applied.
PositionExit close_position(const PositionPlan& plan, const ExitEvent& event);

// A position still open after the last checked step, at the grid's last price S_T: it expires,
// or closes at the model price plus normal slippage in maximum-holding-time mode.
PositionExit settle_position(const PositionPlan& plan, double S_T);

// Per contract, fees deducted.
double position_pnl(const PositionPlan& plan, const PositionExit& exit);

}  // namespace velmora::ev
