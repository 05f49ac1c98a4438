#pragma once
// Private to the engine: the walk of all paths of one run, in blocks spread over threads.

#include <atomic>
#include <cstdint>
#include <vector>

#include "option_ev/engine.h"

namespace velmora::ev {

// Everything the walk needs, resolved once per run.
struct WalkPlan {
    const MarketModel* model = nullptr;
    double S0 = 0.0;
    std::uint64_t seed = 0;
    int n_paths = 0;
    int workers = 1;
    const std::atomic<bool>* stop = nullptr;

    OptionKind kind = OptionKind::PUT;
    double K = 0.0;
    double r = 0.0;
    double iv = 0.0;
    double premium = 0.0;

    int n_steps = 1;
    int n_priced = 0;  // steps 1..n_priced are priced and checked; the rules cannot fire later
    int n_live = 0;    // steps 1..n_live (<= n_priced) have tau > BS_MIN_TAU, the rest intrinsic value
    // Black-Scholes time terms of steps 1..n_live, index step − 1.
    std::vector<double> carry, vol_time, inv_denominator, discounted_strike;
    ExitPolicy::Prepared rules;

    bool settle_by_max_time = false;  // survivors close at the last grid point instead of expiring
    double tau_last = 0.0;
    double fees = 0.0;
    double slippage_normal = 0.0;
    double slippage_stress = 0.0;
};

inline constexpr int PATHS_PER_BLOCK = 256;

// Fills pnl, reasons, exit_steps and S_exit for every path; throws RunStopped when plan.stop is set.
void walk_paths(const WalkPlan& plan, Results& out);

}  // namespace velmora::ev
