// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/custom_portfolio.h"

#include "core/portfolio/solution_portfolios.h"

namespace velmora {

// Wraps the chosen positions in a fresh portfolio record, with rank 0 and no Pareto mark because
// it was not ranked against others.
OptimizedPortfolioPtr build_custom_portfolio(const std::vector<PositionPtr>& positions,
                                             const OptimizationSettings& settings) {
    if (positions.empty()) return nullptr;
    auto p = std::make_shared<OptimizedPortfolio>();
    p->positions = positions;
    fill_portfolio_totals(*p, settings.fee_per_contract);
    // Must follow fill_portfolio_totals, which supplies the return copied here.
    p->annualized_return = p->annualized_return_on_capital;
    p->max_margin = settings.margin;
    p->pareto_rank = 0;
    p->is_pareto = false;
    p->name = CUSTOM_PORTFOLIO_NAME;
    return p;
}

}  // namespace velmora
