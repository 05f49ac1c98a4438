#pragma once
// The JSON form of optimization settings and optimized portfolios used by the command line
// (optimize, quick): members in field order, positions as ticker, strike, expiry and contracts.

#include "core/io/json_writer.h"
#include "core/model/models.h"
#include "core/portfolio/optimization_settings.h"

namespace velmora {

// One object with every settings field by name.
void write_settings(JsonWriter& out, const OptimizationSettings& settings);

// One object with every field of the portfolio; "positions" last.
void write_optimized_portfolio(JsonWriter& out, const OptimizedPortfolio& portfolio);

}  // namespace velmora
