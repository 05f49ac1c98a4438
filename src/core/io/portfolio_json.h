// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The JSON form of optimization settings and optimized portfolios used by the command line
// (optimize, quick): members in field order, positions as ticker, strike, expiry and contracts.

#include <functional>

#include "core/io/json_writer.h"
#include "core/model/models.h"
#include "core/portfolio/optimization_settings.h"
#include "core/portfolio/topsis.h"

namespace velmora {

// One object with every settings field by name.
void write_settings(JsonWriter& out, const OptimizationSettings& settings);

// One object with the three weights by criterion.
void write_weights(JsonWriter& out, const TopsisWeights& weights);

// The number a file gives an option record (the session file numbers its options).
using OptionNumber = std::function<long long(const OptionPtr&)>;

// One object with every field of the portfolio; "positions" last. With `option_number`, each
// position also names its option's number ("option", first).
void write_optimized_portfolio(JsonWriter& out, const OptimizedPortfolio& portfolio,
                               const OptionNumber& option_number = {});

}  // namespace velmora
