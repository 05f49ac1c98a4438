// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/custom_portfolio.h"

#include <cmath>
#include <set>
#include <string>

namespace velmora {

OptimizedPortfolioPtr build_custom_portfolio(const std::vector<PositionPtr>& positions,
                                             const OptimizationSettings& settings) {
    if (positions.empty()) return nullptr;
    auto p = std::make_shared<OptimizedPortfolio>();
    p->positions = positions;
    std::set<std::string> tickers;
    double dte_sum = 0.0;
    for (const auto& pos : positions) {
        const Option& o = *pos->option;
        const double c = pos->contracts;
        p->total_premium += (o.premium * SHARES_PER_CONTRACT - settings.fee_per_contract) * c;
        p->total_capital += o.strike * SHARES_PER_CONTRACT * c;
        p->total_delta += o.delta.value_or(0.0) * c;
        p->num_contracts += pos->contracts;
        tickers.insert(o.ticker);
        dte_sum += (o.dte && *o.dte != 0) ? *o.dte : CUSTOM_DEFAULT_DTE;
    }
    p->num_underlyings = static_cast<int>(tickers.size());
    p->avg_delta = p->num_contracts != 0 ? p->total_delta / p->num_contracts : 0.0;
    if (p->total_capital != 0.0) {
        p->delta_efficiency = std::abs(p->total_delta / p->total_capital * 1000.0);
        const double average_dte = dte_sum / static_cast<double>(positions.size());
        p->annualized_return_on_capital = p->total_premium / p->total_capital * (DAYS_PER_YEAR / average_dte);
    }
    p->annualized_return = p->annualized_return_on_capital;
    p->max_margin = settings.margin;
    p->pareto_rank = 0;
    p->is_pareto = false;
    p->name = CUSTOM_PORTFOLIO_NAME;
    return p;
}

}  // namespace velmora
