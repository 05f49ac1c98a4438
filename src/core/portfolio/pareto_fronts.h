// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Duplicate removal and the Pareto fronts of optimized portfolios: low absolute total delta
// against high annualized return on capital.

#include <vector>

#include "core/model/models.h"

namespace velmora {

inline constexpr int MAX_PARETO_FRONTS = 3;

// Keeps the first of every group of portfolios that hold the same (ticker, strike, expiry,
// contracts) combinations in any order; the order of the kept ones does not change.
std::vector<OptimizedPortfolioPtr> _remove_duplicate_portfolios(const std::vector<OptimizedPortfolioPtr>& portfolios);

// The members of the front of `portfolios`, in order of ascending |total_delta|: a portfolio
// joins when its return is strictly above every return before it in that order (ties in
// |total_delta| keep list order).
std::vector<OptimizedPortfolioPtr> _find_single_pareto_front(const std::vector<OptimizedPortfolioPtr>& portfolios);

// Sets pareto_rank (1 to max_fronts, else 0), is_pareto (front 1) and the names
// "Front {f} - {n}", numbered in list order, in place.
void _compute_multiple_pareto_fronts(const std::vector<OptimizedPortfolioPtr>& portfolios,
                                     int max_fronts = MAX_PARETO_FRONTS);

}  // namespace velmora
