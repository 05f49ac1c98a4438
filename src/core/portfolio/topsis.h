// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recommendation of one optimized portfolio by TOPSIS over three criteria, all maximized:
// return on capital, profit probability and diversification (the effective number of
// underlyings, ENU). Criteria are normalized by their minimum and maximum over the portfolios
// compared, and the weights multiply the squared differences inside the distances.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/model/models.h"

namespace velmora {

inline constexpr const char* CRITERION_RETURN = "return";
inline constexpr const char* CRITERION_PROFIT_PROBABILITY = "profit_probability";
inline constexpr const char* CRITERION_DIVERSIFICATION = "diversification";

struct TopsisWeights {
    double return_weight = 0.5;
    double profit_probability_weight = 0.3;
    double diversification_weight = 0.2;

    // Divides each weight by their sum when the sum is above 0; otherwise leaves them. Finite
    // weights whose sum overflows are scaled down first; an infinite weight leaves them all.
    void normalize();

    bool operator==(const TopsisWeights&) const = default;
};

// Criterion key → value, for the ideal and the negative ideal values.
using CriterionValues = std::map<std::string, double>;

// Σ (1 − |delta|) × contracts ÷ Σ contracts over the positions whose option has a delta; 0 if none has.
double portfolio_profit_probability(const std::vector<PositionPtr>& positions);

// e raised to the entropy of the capital shares per ticker; 0 without positions or capital.
double calculate_enu_from_positions(const std::vector<PositionPtr>& positions, double total_capital);
double calculate_effective_number_of_underlyings(const OptimizedPortfolio& portfolio);

// The three criteria of a portfolio, keyed as above.
CriterionValues topsis_criteria(const OptimizedPortfolio& portfolio);

// Between 0 and 1. A criterion whose ideal equals its negative ideal, or whose weight is not
// above 0, adds nothing to either distance. A key missing from a map counts as 0.
double calculate_topsis_score(const OptimizedPortfolio& portfolio, const CriterionValues& ideal_values,
                              const CriterionValues& negative_ideal_values, const TopsisWeights& weights);

struct Recommendation {
    OptimizedPortfolioPtr portfolio;
    double score = 0.0;
    // Every portfolio with its score, best first; equal scores keep the input order.
    std::vector<std::pair<OptimizedPortfolioPtr, double>> ranking;
};

// Nothing for an empty list. Normalizes `weights` in place.
std::optional<Recommendation> recommend_portfolio(const std::vector<OptimizedPortfolioPtr>& portfolios,
                                                  TopsisWeights& weights);

// The portfolios of Pareto front 1 (pareto_rank 1), in list order.
std::vector<OptimizedPortfolioPtr> front_one(const std::vector<OptimizedPortfolioPtr>& portfolios);

// The recommendation of an optimization run: TOPSIS among its front 1 in list order, the weights
// normalized on a copy; nothing without a front-1 portfolio. Every front end recommends with it.
std::optional<Recommendation> recommend_front_one(const std::vector<OptimizedPortfolioPtr>& portfolios,
                                                  TopsisWeights weights);

}  // namespace velmora
