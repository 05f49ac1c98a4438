// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Marks the return / |delta| Pareto front of a set of options.

#include "core/model/models.h"

namespace velmora {

// Sets is_pareto on the positions in place (order unchanged) and returns the same portfolio.
// Positions lacking a delta or an annualized return are never on the front.
PortfolioPtr compute_pareto_front(PortfolioPtr portfolio);
void compute_pareto_front(Portfolio& portfolio);

}  // namespace velmora
