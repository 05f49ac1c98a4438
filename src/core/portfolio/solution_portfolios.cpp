// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/portfolio/solution_portfolios.h"

#include <cmath>
#include <set>
#include <string>

#include "core/portfolio/portfolio_problem.h"

namespace velmora {

namespace {

// Rounds each decision row to whole contract counts, builds a portfolio from the options that
// remain and derives its figures. The row loop filters by violation, has the portfolio built, and
// filters again by its number of positions. Totals are filled once the positions are complete, and
// the weighted return comes last because it falls back on one of them. Rounding, capital, days and
// return go through the same functions as in PortfolioProblem, so the figures agree with what the
// search scored.
constexpr double DELTA_EFFICIENCY_SCALE = 1000.0;

}  // namespace

// Premium, capital, delta and contracts are added to what the portfolio already holds, so it must
// arrive with these at 0; a second call would double them.
void fill_portfolio_totals(OptimizedPortfolio& p, double fee_per_contract) {
    std::set<std::string> tickers;
    double dte_sum = 0.0;
    for (const auto& position : p.positions) {
        const Option& o = *position->option;
        const double c = position->contracts;
        // A premium of 1.50 with a fee of 3.50 and 2 contracts gives (150 - 3.50) × 2 = 293.
        p.total_premium += (o.premium * SHARES_PER_CONTRACT - fee_per_contract) * c;
        p.total_capital += contract_cost(o) * c;
        p.total_delta += o.delta.value_or(0.0) * c;
        p.num_contracts += position->contracts;
        tickers.insert(o.ticker);
        dte_sum += effective_dte(o);
    }
    p.num_underlyings = static_cast<int>(tickers.size());
    p.avg_delta = p.num_contracts > 0 ? p.total_delta / p.num_contracts : 0.0;
    p.delta_efficiency =
        p.total_capital != 0.0 ? std::abs(p.total_delta / p.total_capital * DELTA_EFFICIENCY_SCALE) : 0.0;
    const double average_dte = p.positions.empty() ? 0.0 : dte_sum / static_cast<double>(p.positions.size());
    p.annualized_return_on_capital = return_on_capital(p.total_premium, p.total_capital, average_dte);
}

OptimizedPortfolioPtr _build_optimized_portfolio(const std::vector<PositionPtr>& usable, std::span<const double> counts,
                                                 const OptimizationSettings& settings) {
    auto p = std::make_shared<OptimizedPortfolio>();
    for (std::size_t j = 0; j < usable.size() && j < counts.size(); ++j) {
        // Halves go to the even neighbour: 0.5 becomes 0 and leaves the option out, while 1.5 and
        // 2.5 both become 2.
        const double c = nsga2::round_to_whole(counts[j]);
        if (c > 0.0) p->positions.push_back(make_position(usable[j]->option, static_cast<int>(c)));
    }
    fill_portfolio_totals(*p, settings.fee_per_contract);
    // The options' own annualized returns, weighted by the capital each ties up.
    double weighted_return = 0.0, return_weight = 0.0;
    for (const auto& position : p->positions) {
        const Option& o = *position->option;
        // Skipped in both sums, so an option without a return does not pull the average towards 0.
        // Returns of 0.10 on 5000 and 0.20 on 15000 average 0.175.
        if (!o.annualized_return) continue;
        const double capital = contract_cost(o) * position->contracts;
        weighted_return += *o.annualized_return * capital;
        return_weight += capital;
    }
    p->annualized_return = return_weight > 0.0 ? weighted_return / return_weight : p->annualized_return_on_capital;
    p->max_margin = settings.margin;
    return p;
}

std::vector<OptimizedPortfolioPtr> _portfolios_from_solutions(const std::vector<PositionPtr>& usable,
                                                              const nsga2::Matrix& x, std::span<const double> violation,
                                                              const OptimizationSettings& settings) {
    std::vector<OptimizedPortfolioPtr> out;
    for (std::size_t r = 0; r < x.rows(); ++r) {
        const double v = r < violation.size() ? violation[r] : 0.0;
        if (v > MAX_ACCEPTED_VIOLATION) continue;
        auto p = _build_optimized_portfolio(usable, x.row_span(r), settings);
        // Counts positions, not contracts: five contracts of one option are one position and fail
        // a minimum of 2.
        if (static_cast<long long>(p->positions.size()) < settings.min_contracts) continue;
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace velmora
