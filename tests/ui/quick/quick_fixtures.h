// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small hand-made portfolios for the quick optimization's result tests.

#include <chrono>
#include <string>
#include <vector>

#include "core/model/models.h"
#include "core/portfolio/quick_optimization.h"

namespace velmora::test {

// Turns a list of short put legs into a finished OptimizedPortfolio without running the optimizer.
// Capital, delta and contract count are summed over the legs, while return, rank and premium are
// taken as given and need not fit the positions.
struct Leg {
    std::string ticker;
    double strike;
    int contracts;
    double delta;
    std::chrono::year_month_day expiry{std::chrono::year{2025}, std::chrono::month{1}, std::chrono::day{17}};
};

inline OptimizedPortfolioPtr make_quick_portfolio(const std::vector<Leg>& legs, double annual_return, int rank = 1,
                                                  double premium = 100.0) {
    auto p = std::make_shared<OptimizedPortfolio>();
    double capital = 0, delta = 0;
    int contracts = 0;
    for (const auto& l : legs) {
        auto o = make_option(l.ticker, l.strike, l.expiry, "P", 1.0);
        o->delta = l.delta;
        p->positions.push_back(make_position(o, l.contracts));
        // One contract covers 100 shares: strike 50 with 2 contracts ties up 50 * 100 * 2 = 10000.
        capital += l.strike * 100 * l.contracts;
        delta += l.delta * l.contracts;
        contracts += l.contracts;
    }
    p->total_capital = capital;
    p->total_delta = delta;
    p->num_contracts = contracts;
    p->total_premium = premium;
    p->annualized_return_on_capital = annual_return;
    p->pareto_rank = rank;
    // to_string writes six decimals, so one leg at 0.3 is named P1_0.300000.
    p->name = "P" + std::to_string(legs.size()) + "_" + std::to_string(annual_return);
    return p;
}

}  // namespace velmora::test
