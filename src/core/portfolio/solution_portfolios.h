// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns the decision vectors of an optimization run into OptimizedPortfolio records.

#include <span>
#include <vector>

#include "core/model/models.h"
#include "core/nsga2/nsga2.h"
#include "core/portfolio/optimization_settings.h"

namespace velmora {

// Solutions whose constraint violation exceeds this are not turned into portfolios.
inline constexpr double MAX_ACCEPTED_VIOLATION = 100.0;

// Fills the portfolio's totals from its positions and their contract counts: premium net of
// `fee_per_contract`, capital, delta (absent counts 0), contracts, underlyings, average delta,
// delta efficiency and the annualized return on capital (a position without dte counts
// DEFAULT_DTE_DAYS). The optimizer's portfolios and the manual one ("Custom") share it.
void fill_portfolio_totals(OptimizedPortfolio& portfolio, double fee_per_contract);

// The portfolio of the usable options with a count above 0 (counts rounded halves to even), with
// its totals, pareto_rank 0, is_pareto false and an empty name. Positions are new records that
// share the usable options' Option records.
OptimizedPortfolioPtr _build_optimized_portfolio(const std::vector<PositionPtr>& usable, std::span<const double> counts,
                                                 const OptimizationSettings& settings);

// One portfolio per row of x, in row order, skipping rows whose violation exceeds
// MAX_ACCEPTED_VIOLATION and rows with fewer positions than min_contracts. A missing
// violation counts as 0.
std::vector<OptimizedPortfolioPtr> _portfolios_from_solutions(const std::vector<PositionPtr>& usable,
                                                              const nsga2::Matrix& x, std::span<const double> violation,
                                                              const OptimizationSettings& settings);

}  // namespace velmora
