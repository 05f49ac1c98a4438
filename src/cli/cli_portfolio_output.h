// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pieces shared by the optimize and quick commands: the --weights option and the JSON members
// for the portfolios and the recommendation.

#include <optional>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "core/io/json_writer.h"
#include "core/model/models.h"
#include "core/portfolio/optimization_settings.h"
#include "core/portfolio/topsis.h"

namespace velmora::cli {

// --weights R,P,D: three numbers of at least 0; `defaults` without it.
TopsisWeights weights_option(const Args& args, const TopsisWeights& defaults = TopsisWeights{});

// Writes the members "weights" (as given).
void write_weights_member(JsonWriter& out, const TopsisWeights& weights);

// Writes the members "portfolios" (every portfolio with its positions) and "recommendation"
// (name and score, or null) into the object the writer has open.
void write_portfolio_members(JsonWriter& out, const std::vector<OptimizedPortfolioPtr>& portfolios,
                             const std::optional<Recommendation>& recommendation);

}  // namespace velmora::cli
