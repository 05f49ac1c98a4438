// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The manual portfolio ("Custom") as an OptimizedPortfolio, so that the portfolio chart can draw
// it beside the optimized ones with the same kind of figures.

#include <vector>

#include "core/model/models.h"
#include "core/portfolio/optimization_settings.h"

namespace velmora {

// Days assumed for a position without days to expiry (or with 0).
inline constexpr int CUSTOM_DEFAULT_DTE = 30;
inline constexpr const char* CUSTOM_PORTFOLIO_NAME = "Custom";

// Null for an empty manual portfolio. The positions are the manual portfolio's own records; the
// premium is net of the settings' fee per contract, the maximum margin is the settings' margin.
OptimizedPortfolioPtr build_custom_portfolio(const std::vector<PositionPtr>& positions,
                                             const OptimizationSettings& settings);

}  // namespace velmora
