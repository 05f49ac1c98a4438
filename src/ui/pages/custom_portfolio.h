// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The manual portfolio ("Custom") as an OptimizedPortfolio, so that the portfolio chart can draw
// it beside the optimized ones with the same kind of figures.

#include <vector>

#include "core/model/models.h"
#include "core/portfolio/optimization_settings.h"

namespace velmora {

inline constexpr const char* CUSTOM_PORTFOLIO_NAME = "Custom";

// Null for an empty manual portfolio. The positions are the manual portfolio's own records, the
// figures the optimizer's (fill_portfolio_totals) with the settings' fee per contract; its
// annualized return is its return on capital, its maximum margin the settings' margin.
OptimizedPortfolioPtr build_custom_portfolio(const std::vector<PositionPtr>& positions,
                                             const OptimizationSettings& settings);

}  // namespace velmora
