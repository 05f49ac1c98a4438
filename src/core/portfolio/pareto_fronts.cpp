// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/portfolio/pareto_fronts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <tuple>

namespace velmora {

namespace {

using Holding = std::tuple<std::string, double, int, int>;  // ticker, strike, expiry day, contracts

// Builds a comparison key for a portfolio. Sorting makes the order of its positions irrelevant,
// and strikes must match exactly.
std::vector<Holding> holdings(const OptimizedPortfolio& p) {
    std::vector<Holding> out;
    out.reserve(p.positions.size());
    for (const auto& pos : p.positions) {
        const Option& o = *pos->option;
        const int day = std::chrono::sys_days(o.expiry).time_since_epoch().count();
        out.emplace_back(o.ticker, o.strike, day, pos->contracts);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

std::vector<OptimizedPortfolioPtr> _remove_duplicate_portfolios(const std::vector<OptimizedPortfolioPtr>& portfolios) {
    std::set<std::vector<Holding>> seen;
    std::vector<OptimizedPortfolioPtr> kept;
    // insert() reports true only for a key not seen before, so the first portfolio of each group
    // stays.
    for (const auto& p : portfolios)
        if (seen.insert(holdings(*p)).second) kept.push_back(p);
    return kept;
}

std::vector<OptimizedPortfolioPtr> _find_single_pareto_front(const std::vector<OptimizedPortfolioPtr>& portfolios) {
    std::vector<OptimizedPortfolioPtr> sorted = portfolios;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return std::abs(a->total_delta) < std::abs(b->total_delta);
    });
    std::vector<OptimizedPortfolioPtr> front;
    // Starts below every finite return, so the first finite one joins; a NaN return never does.
    double best = -std::numeric_limits<double>::infinity();
    // Ascending |delta| makes one pass enough. Pairs of |delta| and return (0.1, 5), (0.2, 4),
    // (0.3, 8) keep the first and third, as the second returns less at a higher delta.
    for (const auto& p : sorted) {
        if (p->annualized_return_on_capital > best) {
            front.push_back(p);
            best = p->annualized_return_on_capital;
        }
    }
    return front;
}

void _compute_multiple_pareto_fronts(const std::vector<OptimizedPortfolioPtr>& portfolios, int max_fronts) {
    // The reset must come first: rank 0 marks a portfolio as not yet placed, and an old rank would
    // remove it from `remaining` too early.
    for (const auto& p : portfolios) {
        p->pareto_rank = 0;
        p->is_pareto = false;
        p->name.clear();
    }
    std::vector<OptimizedPortfolioPtr> remaining = portfolios;
    // Peels off one front per round; the next is found among what is left.
    for (int f = 1; f <= max_fronts && !remaining.empty(); ++f) {
        for (const auto& p : _find_single_pareto_front(remaining)) {
            p->pareto_rank = f;
            p->is_pareto = f == 1;
        }
        std::erase_if(remaining, [](const auto& p) { return p->pareto_rank != 0; });
    }
    // Indexed by rank, with slot 0 unused; the max() keeps the size valid for a negative
    // max_fronts.
    std::vector<int> counters(static_cast<std::size_t>(std::max(max_fronts, 0)) + 1, 0);
    for (const auto& p : portfolios)
        if (p->pareto_rank > 0) p->name = "Front " + std::to_string(p->pareto_rank) + " - " +
                                          std::to_string(++counters[static_cast<std::size_t>(p->pareto_rank)]);
}

}  // namespace velmora
