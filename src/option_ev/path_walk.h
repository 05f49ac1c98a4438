// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Private to the engine: the walk of all paths of one run, in blocks spread over threads.

#include <atomic>
#include <cstdint>

#include "option_ev/engine.h"
#include "option_ev/position_step.h"

namespace velmora::ev {

// Everything the walk needs, resolved once per run.
struct WalkPlan {
    const MarketModel* model = nullptr;
    double S0 = 0.0;
    std::uint64_t seed = 0;
    int n_paths = 0;
    int workers = 1;
    const std::atomic<bool>* stop = nullptr;
    const PositionPlan* position = nullptr;
};

// Paths walked together, step by step. A block's figures depend only on the seed and the paths
// in it, so the block size may change the work split but never a figure.
inline constexpr int PATHS_PER_BLOCK = 512;

// Fills pnl, reasons, exit_steps and S_exit for every path; throws RunStopped when plan.stop is set.
void walk_paths(const WalkPlan& plan, Results& out);

}  // namespace velmora::ev
