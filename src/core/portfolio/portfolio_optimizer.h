// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one entry point of the portfolio optimizer: keeps the usable options, runs NSGA-II over the
// portfolio problem from the feasible initial population, turns the solutions into portfolios,
// removes duplicates and marks up to three Pareto fronts. It never throws: a failure comes back
// as an empty list with an error message. When the run found solutions but every one was
// dropped, the list is empty without a message.

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "core/model/models.h"
#include "core/portfolio/optimization_settings.h"
#include "core/support/message.h"

namespace velmora {

struct OptimizationResult {
    std::vector<OptimizedPortfolioPtr> portfolios;
    std::optional<Message> error;
};

inline const Message OPTIMIZATION_CANCELLED{MessageCode::OptCancelled};

// Blocking; runs on the calling thread and shares nothing with other calls, so equal inputs give
// equal portfolios on any thread, also while other runs go on. Once `cancel` (if given) turns
// true, another thread's request, the run ends after the generation in progress with
// OPTIMIZATION_CANCELLED.
OptimizationResult optimize_portfolio(const Portfolio& available_options, const OptimizationSettings& settings,
                                      const std::atomic<bool>* cancel = nullptr);

// The positions whose option has a delta within [delta_min, delta_max] (inclusive), a premium
// above 0 and a strike above 0, in input order.
std::vector<PositionPtr> _usable_options(const Portfolio& available_options, const OptimizationSettings& settings);

// The error of a run that found no solution, naming the settings that make one impossible.
Message _diagnose_empty_result(const std::vector<PositionPtr>& usable, const OptimizationSettings& settings);

// The settings that make any portfolio of the usable options impossible, one item each
// ("min_contracts (3) > verfügbare Optionen (2)"), in a fixed order; empty when none does.
std::vector<Message> _impossible_settings(const std::vector<PositionPtr>& usable, const OptimizationSettings& settings);

// The two errors by which the optimizer refuses its input: no positions at all, or none in the
// delta range.
bool is_no_options_error(const Message& error);

inline constexpr const char* NO_PORTFOLIOS_TEXT = "No portfolios found.";
// Why a run over these options that ended without an error left no portfolio: "Mögliche
// Probleme: " and the settings that make one impossible, or absent when none can be named.
std::optional<Message> empty_result_problems(const Portfolio& available_options, const OptimizationSettings& settings);
// The command line's text for such a run: NO_PORTFOLIOS_TEXT, followed by the German text of
// empty_result_problems where it names any.
std::string no_portfolios_text(const Portfolio& available_options, const OptimizationSettings& settings);

}  // namespace velmora
