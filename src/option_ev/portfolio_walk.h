// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The walk of a portfolio of short option positions over correlated price paths. Each simulated
// path moves one price per underlying; every position on an underlying is priced and closed on
// that price with the pieces of the single-option run (position_step.h), so a position behaves
// exactly as run_expected_value would simulate it, apart from where its innovations come from.
//
// Innovations: at step t of path p one common draw M[p,t] and, per underlying u, an own draw
// Z[u,p,t], all independent Student-t variates with nu degrees of freedom; the underlying moves
// with √ρ·M + √(1−ρ)·Z, scaled to unit variance by the model (pairwise correlation ρ). Each draw
// comes from its own addressed stream (path_stream.h): underlying 0 draws from the very streams
// of a single-option run with the same seed, so with ρ = 0 its positions repeat that run path by
// path; the other underlyings and the common draw have streams of their own. No figure depends
// on threads or blocks.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "option_ev/position_step.h"

namespace velmora::ev {

// One price per simulated path.
struct RiskUnderlying {
    double S0 = 0.0;
    double mu = 0.0;     // drift of the log price per year
    double sigma = 0.0;  // volatility per year
};

struct RiskPositionPlan {
    PositionPlan plan;
    std::size_t underlying = 0;  // index into PortfolioWalkPlan::underlyings
    int contracts = 1;
};

struct PortfolioWalkPlan {
    std::vector<RiskUnderlying> underlyings;
    std::vector<RiskPositionPlan> positions;
    double nu = 7.0;
    double dt = 1.0 / 252.0;
    double rho = 0.0;  // 0 to 1
    std::uint64_t seed = 0;
    int n_paths = 0;
    int workers = 1;  // results do not depend on it
    const std::atomic<bool>* stop = nullptr;
};

// Outcome per position and path, [position][path].
struct PortfolioPaths {
    int n_paths = 0;
    std::vector<std::vector<double>> pnl;  // dollars for all the position's contracts, fees included
    std::vector<std::vector<ExitReason>> reasons;
    std::vector<std::vector<double>> S_exit;  // the underlying's price at the exit
};

// The seed of the streams of underlying `u` (the run's seed itself for u = 0), and of the common draw.
std::uint64_t underlying_seed(std::uint64_t seed, std::size_t u);
std::uint64_t common_draw_seed(std::uint64_t seed);

// Throws std::invalid_argument for nu <= 2 or ρ outside 0 to 1, RunStopped when plan.stop is set.
PortfolioPaths walk_portfolio(const PortfolioWalkPlan& plan);

}  // namespace velmora::ev
