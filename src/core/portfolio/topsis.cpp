// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/portfolio/topsis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

// Ranks portfolios by how near each one comes to the best value of every criterion and how far it
// stays from the worst. recommend_portfolio normalizes the weights, gathers the extremes of
// topsis_criteria over the list, then scores each portfolio against them and sorts. Scores are
// therefore relative to the list given: adding or removing a portfolio can change the others'
// scores. This array and the one in weight_of are read with the same index, so their order must
// stay the same.
constexpr const char* CRITERIA[] = {CRITERION_RETURN, CRITERION_PROFIT_PROBABILITY, CRITERION_DIVERSIFICATION};

double lookup(const CriterionValues& values, const char* key) {
    const auto it = values.find(key);
    return it == values.end() ? 0.0 : it->second;
}

double weight_of(const TopsisWeights& w, std::size_t criterion) {
    const double weights[] = {w.return_weight, w.profit_probability_weight, w.diversification_weight};
    return weights[criterion];
}

}  // namespace

void TopsisWeights::normalize() {
    double sum = return_weight + profit_probability_weight + diversification_weight;
    // With weights 1e308, 1e308 and 0 the sum is infinite; dividing by the largest gives 1, 1 and
    // 0, the new sum is 2, and the result is 0.5, 0.5 and 0.
    if (std::isinf(sum)) {
        // Huge weights overflow the sum: scale them by the largest first.
        const double largest = std::max({return_weight, profit_probability_weight, diversification_weight});
        // An infinite weight would turn into NaN when divided by itself.
        if (!std::isfinite(largest)) return;
        return_weight /= largest;
        profit_probability_weight /= largest;
        diversification_weight /= largest;
        sum = return_weight + profit_probability_weight + diversification_weight;
    }
    // Written as a negation so that a NaN sum returns here too.
    if (!(sum > 0.0)) return;
    return_weight /= sum;
    profit_probability_weight /= sum;
    diversification_weight /= sum;
}

double portfolio_profit_probability(const std::vector<PositionPtr>& positions) {
    double weighted = 0.0, contracts = 0.0;
    for (const auto& p : positions) {
        if (!p->option->delta) continue;
        // The absolute value treats puts and calls alike. Two contracts at delta -0.2 and one at
        // -0.4 give (0.8 × 2 + 0.6 × 1) / 3, about 0.73. A position without a delta enters neither
        // sum, so it does not pull the average down.
        weighted += (1.0 - std::abs(*p->option->delta)) * p->contracts;
        contracts += p->contracts;
    }
    return contracts > 0.0 ? weighted / contracts : 0.0;
}

double calculate_enu_from_positions(const std::vector<PositionPtr>& positions, double total_capital) {
    // The negated comparison also turns away a NaN capital.
    if (positions.empty() || !(total_capital > 0.0)) return 0.0;
    std::vector<std::pair<std::string, double>> per_ticker;  // in order of first appearance
    for (const auto& p : positions) {
        const double capital = p->option->strike * SHARES_PER_CONTRACT * p->contracts;
        auto it = std::find_if(per_ticker.begin(), per_ticker.end(),
                               [&](const auto& entry) { return entry.first == p->option->ticker; });
        if (it == per_ticker.end()) per_ticker.emplace_back(p->option->ticker, capital);
        else it->second += capital;
    }
    double entropy = 0.0;
    for (const auto& [ticker, capital] : per_ticker) {
        // Shares are taken of total_capital, not of the sum over the positions. Two tickers with
        // 5,000 each out of 10,000 have shares of 0.5, an entropy of ln 2 and so a result of 2.
        const double share = capital / total_capital;
        // The logarithm of 0 is minus infinity, and 0 times that would make the whole entropy NaN.
        if (share > 0.0) entropy -= share * std::log(share);
    }
    return std::exp(entropy);
}

double calculate_effective_number_of_underlyings(const OptimizedPortfolio& portfolio) {
    return calculate_enu_from_positions(portfolio.positions, portfolio.total_capital);
}

CriterionValues topsis_criteria(const OptimizedPortfolio& portfolio) {
    return {{CRITERION_RETURN, portfolio.annualized_return_on_capital},
            {CRITERION_PROFIT_PROBABILITY, portfolio_profit_probability(portfolio.positions)},
            {CRITERION_DIVERSIFICATION, calculate_effective_number_of_underlyings(portfolio)}};
}

double calculate_topsis_score(const OptimizedPortfolio& portfolio, const CriterionValues& ideal_values,
                              const CriterionValues& negative_ideal_values, const TopsisWeights& weights) {
    const CriterionValues values = topsis_criteria(portfolio);
    double to_ideal = 0.0, to_negative_ideal = 0.0;
    for (std::size_t k = 0; k < std::size(CRITERIA); ++k) {
        const double w = weight_of(weights, k);
        const double lo = lookup(negative_ideal_values, CRITERIA[k]), hi = lookup(ideal_values, CRITERIA[k]);
        // An equal ideal and negative ideal put value and both ideals at 0.5: no distance.
        if (!(w > 0.0) || hi == lo) continue;
        // Maps the worst value to 0 and the best to 1: with lo 0.1 and hi 0.3, a value of 0.2
        // becomes 0.5. The check above keeps the divisor from being 0.
        const double n = (lookup(values, CRITERIA[k]) - lo) / (hi - lo);
        to_ideal += w * (n - 1.0) * (n - 1.0);
        to_negative_ideal += w * n * n;
    }
    const double plus = std::sqrt(to_ideal), minus = std::sqrt(to_negative_ideal);
    // With weights 0.5, 0.3, 0.2 and normalized values 1, 0, 0.5 the squared sums are 0.35 to the
    // ideal and 0.55 to the negative ideal, so the score is 0.742 / (0.592 + 0.742), about 0.56.
    // If every criterion was skipped both distances are 0, and the score is 0 instead of 0 / 0.
    return plus + minus > 0.0 ? minus / (plus + minus) : 0.0;
}

std::optional<Recommendation> recommend_portfolio(const std::vector<OptimizedPortfolioPtr>& portfolios,
                                                  TopsisWeights& weights) {
    if (portfolios.empty()) return std::nullopt;
    weights.normalize();

    CriterionValues ideal, negative_ideal;
    for (const char* key : CRITERIA) {
        // Starting from the opposite infinities lets the first portfolio's value replace both.
        ideal[key] = -std::numeric_limits<double>::infinity();
        negative_ideal[key] = std::numeric_limits<double>::infinity();
    }
    // Each entry is dereferenced, so the list must hold no null pointer; front_one drops them.
    for (const auto& p : portfolios)
        for (const auto& [key, value] : topsis_criteria(*p)) {
            ideal[key] = std::max(ideal[key], value);
            negative_ideal[key] = std::min(negative_ideal[key], value);
        }

    Recommendation r;
    // A single portfolio is its own ideal and negative ideal, so it scores 0 and is still
    // recommended.
    for (const auto& p : portfolios) r.ranking.emplace_back(p, calculate_topsis_score(*p, ideal, negative_ideal, weights));
    std::stable_sort(r.ranking.begin(), r.ranking.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    r.portfolio = r.ranking.front().first;
    r.score = r.ranking.front().second;
    return r;
}

std::vector<OptimizedPortfolioPtr> front_one(const std::vector<OptimizedPortfolioPtr>& portfolios) {
    std::vector<OptimizedPortfolioPtr> front;
    for (const auto& p : portfolios)
        if (p && p->pareto_rank == 1) front.push_back(p);
    return front;
}

std::optional<Recommendation> recommend_front_one(const std::vector<OptimizedPortfolioPtr>& portfolios,
                                                  TopsisWeights weights) {
    // The extremes come from front 1 alone, so portfolios of other ranks have no influence on the
    // scores.
    return recommend_portfolio(front_one(portfolios), weights);
}

}  // namespace velmora
