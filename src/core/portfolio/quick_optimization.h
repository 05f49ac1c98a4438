// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The quick optimization without its window: settings derived from one capital figure, the
// optimization run over the options it is handed (the synthetic set in test mode, the scanned
// options otherwise), the TOPSIS recommendation among front 1, and the quick page's score of the
// front-1 portfolios with its best three. The window's worker and the command line both call it.

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "core/model/models.h"
#include "core/portfolio/optimization_settings.h"
#include "core/support/amount_text.h"
#include "core/support/message.h"
#include "core/portfolio/topsis.h"

namespace velmora {

inline constexpr double QUICK_MIN_CAPITAL_SHARE = 0.9;
inline constexpr double QUICK_FEE_PER_CONTRACT = 3.5;
inline constexpr double QUICK_DELTA_MIN = -0.4;
inline constexpr double QUICK_DELTA_MAX = -0.05;
inline constexpr int QUICK_MIN_CONTRACTS = 1;
inline constexpr int QUICK_MIN_UNDERLYINGS = 1;
inline constexpr int QUICK_POP_SIZE = 250;
inline constexpr int QUICK_N_GEN = 150;
inline constexpr std::size_t QUICK_PLACES = 3;
// Where the quick page's weight triangle starts: a third each, as it shows them.
inline constexpr TopsisWeights QUICK_DEFAULT_WEIGHTS{0.333, 0.333, 0.334};
// The largest capital a quick optimization takes, in dollars.
inline constexpr double QUICK_MAX_CAPITAL = 10000000.0;

// Why a typed capital is not used.
enum class CapitalProblem { Empty, NotANumber, NotPositive, AboveMaximum };

struct CapitalReading {
    std::optional<double> capital;          // above 0 and at most QUICK_MAX_CAPITAL
    std::optional<CapitalProblem> problem;  // set exactly when capital is absent
};

// The capital as typed on the quick page or given to `velmora-cli quick --capital`: one amount
// in the convention's notation (read_typed_amount), above 0 and at most QUICK_MAX_CAPITAL.
CapitalReading read_quick_capital(const QString& text, NumberConvention convention);

// margin C, min_capital 0.9 C, max_invest_per_underlying C and the fixed values above.
OptimizationSettings quick_optimization_settings(double capital);

// One front-1 portfolio as the quick page scores it.
struct QuickPlace {
    OptimizedPortfolioPtr portfolio;
    double score = 0.0;
    double normalized_return = 0.0;
    double normalized_profit_probability = 0.0;
    double normalized_diversification = 0.0;
    double profit_probability = 0.0;
    double enu = 0.0;
};

// Scores the portfolios with pareto_rank 1 with the normalized weights and returns them best
// first (equal scores keep list order). Unlike calculate_topsis_score, a criterion whose values
// are all equal is normalized to 0.5 and so adds weight × 0.25 to both squared distances: a
// single front-1 portfolio scores 0.5 here.
std::vector<QuickPlace> score_front_one(const std::vector<OptimizedPortfolioPtr>& portfolios, TopsisWeights weights);

// The best QUICK_PLACES of score_front_one: the boxes of the quick page, also when it shows a
// session's results again.
std::vector<QuickPlace> quick_best_places(const std::vector<OptimizedPortfolioPtr>& portfolios,
                                         const TopsisWeights& weights);

struct QuickOptimizationResult {
    std::vector<OptimizedPortfolioPtr> portfolios;   // empty on failure, or without error when every solution was dropped
    std::optional<OptimizationSettings> settings;    // absent on failure
    std::optional<Message> error;                    // the optimizer's, absent on success
    std::optional<Recommendation> recommendation;    // among front 1; absent without a front 1
    std::vector<QuickPlace> best;                    // at most QUICK_PLACES, best first
};

// Never throws; `weights` as the user set them (normalized here on copies). A `cancel` turned
// true by another thread ends the run with OPTIMIZATION_CANCELLED (optimize_portfolio).
QuickOptimizationResult run_quick_optimization(const Portfolio& options, double capital, const TopsisWeights& weights,
                                               const std::atomic<bool>* cancel = nullptr);

// The options a quick run's portfolios use, as the working set the portfolio page then shows:
// one 1-contract position per distinct option (same ticker, expiry, strike and type) in order of
// first use, sharing the portfolios' option records, with the set's Pareto front marked.
PortfolioPtr quick_working_set(const std::vector<OptimizedPortfolioPtr>& portfolios);

}  // namespace velmora
