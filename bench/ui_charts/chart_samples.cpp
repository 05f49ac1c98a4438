// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart_samples.h"

#include <string>

#include "core/model/optimizer.h"
#include "core/portfolio/optimization_settings.h"
#include "core/portfolio/portfolio_optimizer.h"
#include "core/portfolio/solution_portfolios.h"
#include "core/portfolio/topsis.h"
#include "optimizer/bench_options.h"

namespace velmora::bench {

namespace {
constexpr int TEST_SET_SIZE = 100;
constexpr int POSITIONS_PER_PORTFOLIO = 5;
constexpr double MARGIN = 50000.0;
}  // namespace

PortfolioPtr marked_options(int count) {
    // The test is on the count alone: 100 picks the fixed test options, any other number the
    // scaled set.
    auto p = std::make_shared<Portfolio>(count == TEST_SET_SIZE ? test_options() : scaled_options(count));
    compute_pareto_front(p);
    return p;
}

std::vector<OptimizedPortfolioPtr> three_fronts(int per_front) {
    const Portfolio options = test_options();
    std::vector<OptimizedPortfolioPtr> list;
    for (int i = 0; i < per_front; ++i)
        for (int rank = 1; rank <= 3; ++rank) {
            auto p = std::make_shared<OptimizedPortfolio>();
            // Five neighbouring options, wrapping at the end of the list. With 100 options, i = 0
            // on front 1 takes 11 to 15, and i = 12 on front 3 starts at 117 % 100 = 17. The list
            // must not be empty, and the position pointers are shared between portfolios.
            for (int k = 0; k < POSITIONS_PER_PORTFOLIO; ++k)
                p->positions.push_back(options.positions[(i * 7 + rank * 11 + k) % options.positions.size()]);
            // Along each front: more delta, more return; later fronts lie lower.
            const double t = double(i) / per_front;
            // t runs from 0 to just below 1. With 100 per front, i = 50 on front 2 gives a delta
            // of -(0.8 + 2.0 + 0.2) = -3.0 and a return of 0.10 + 0.075 - 0.04 = 0.135.
            p->total_delta = -(0.8 + 4.0 * t + 0.1 * rank);
            p->annualized_return_on_capital = 0.10 + 0.15 * t - 0.02 * rank;
            p->num_contracts = 3 + i % 8;
            p->total_capital = 20000.0 + 250.0 * i;
            p->max_margin = MARGIN;
            p->pareto_rank = rank;
            p->is_pareto = rank == 1;
            p->name = "Front " + std::to_string(rank) + " - " + std::to_string(i + 1);
            list.push_back(p);
        }
    return list;
}

OptimizerSample optimizer_sample() {
    OptimizerSample s;
    s.options = marked_options(TEST_SET_SIZE);
    const OptimizationSettings settings;
    s.portfolios = optimize_portfolio(*s.options, settings).portfolios;
    // Without a best entry the recommendation stays null, which callers have to check.
    if (const auto best = recommend_front_one(s.portfolios, TopsisWeights{})) s.recommendation = best->portfolio;
    const std::vector<PositionPtr> usable = _usable_options(*s.options, settings);
    std::vector<double> counts(usable.size(), 0.0);
    // counts runs parallel to usable. With eleven or more usable options this sets one contract
    // each at 0, 5 and 10; with fewer, the modulo can make indexes coincide, so ten options give
    // only 0 and 5. The size check also keeps the modulo from dividing by zero.
    for (std::size_t i = 0; i < counts.size() && i < 3; ++i) counts[i * 5 % counts.size()] = 1.0;
    s.custom = _build_optimized_portfolio(usable, counts, settings);
    s.custom->name = "Custom";
    return s;
}

}  // namespace velmora::bench
