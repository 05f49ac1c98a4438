// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/portfolio/topsis.h"
#include "optimizer_fixtures.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// A portfolio of one-contract positions on the given tickers and strikes, all with delta −0.2
// unless given.
OptimizedPortfolioPtr portfolio(double return_on_capital, std::vector<OptionFields> fields) {
    auto positions = positions_of(fields);
    double capital = 0.0;
    // Strike 50 gives 5000 per contract. The total must match the positions, since the
    // diversification figure is built on each ticker's share of it.
    for (const auto& p : positions) capital += p->option->strike * 100 * p->contracts;
    return figures(0.0, return_on_capital, std::move(positions), capital);
}

// Keeps the ranking's order, best first, so the result can be compared by index.
std::vector<double> scores(const Recommendation& r) {
    std::vector<double> out;
    for (const auto& [p, score] : r.ranking) out.push_back(score);
    return out;
}

}  // namespace

TEST(Topsis, WeightsNormalizeToTheirSumUnlessAllZero) {
    // An infinite weight has no finite scale, and inf / inf would be NaN, which equals nothing.
    // Such weights are expected back unchanged.
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        TopsisWeights in, out;
    } cases[] = {
        {"ones", {1, 1, 1}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
        {"defaults", {0.5, 0.3, 0.2}, {0.5, 0.3, 0.2}},
        {"one criterion", {0, 4, 0}, {0, 1, 0}},
        {"zeros stay", {0, 0, 0}, {0, 0, 0}},
        // The plain sum overflows to infinity and would turn every weight into 0.
        {"huge", {1e308, 1e308, 1e308}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
        {"huge and small", {1.5e308, 1.5e308, 0}, {0.5, 0.5, 0}},
        {"infinite stays", {inf, 1, 1}, {inf, 1, 1}},
    };
    for (const auto& c : cases) {
        // normalize works in place, so each case needs its own copy of the const input.
        TopsisWeights w = c.in;
        w.normalize();
        EXPECT_DOUBLE_EQ(w.return_weight, c.out.return_weight) << c.name;
        EXPECT_DOUBLE_EQ(w.profit_probability_weight, c.out.profit_probability_weight) << c.name;
        EXPECT_DOUBLE_EQ(w.diversification_weight, c.out.diversification_weight) << c.name;
    }
}

TEST(Topsis, EffectiveNumberOfUnderlyings) {
    const auto three = positions_of({{"A", 50.0}, {"B", 50.0}, {"C", 100.0}});  // 5000, 5000, 10000
    // The figure is e raised to the entropy of the capital shares: shares of 0.25, 0.25 and 0.5
    // give about 1.04, and e^1.04 ≈ 2.83. Three equal shares would give 3.
    EXPECT_NEAR(calculate_enu_from_positions(three, 20000), 2.83, 0.005);
    EXPECT_NEAR(calculate_enu_from_positions(three, 20000), std::exp(-(0.5 * std::log(0.5) + 0.5 * std::log(0.25))), 1e-12);
    // Both options are on A, so their 5000 and 3000 merge into one share of 1. Counting per
    // position would give about 1.94.
    EXPECT_DOUBLE_EQ(calculate_enu_from_positions(positions_of({{"A", 50.0}, {"A", 30.0}}), 8000), 1.0);
    EXPECT_DOUBLE_EQ(calculate_enu_from_positions(positions_of({{"A", 50.0}, {"B", 50.0}}), 10000), 2.0);
    // No positions or no capital leaves no shares to form, and the result is 0 without a division.
    EXPECT_EQ(calculate_enu_from_positions({}, 1000), 0.0);
    EXPECT_EQ(calculate_enu_from_positions(three, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(calculate_effective_number_of_underlyings(*portfolio(0.1, {{"A", 50.0}, {"B", 50.0}})), 2.0);
}

TEST(Topsis, ProfitProbabilityIsContractWeightedOverOptionsWithDelta) {
    auto positions = positions_of({{"A", 10.0, 1.0, -0.2}, {"B", 10.0, 1.0, -0.4}, {"C", 10.0, 1.0, std::nullopt}});
    // With three contracts A outweighs B: (0.8 × 3 + 0.6) / 4 = 0.75. C has no delta and is
    // missing from the divisor too, which would otherwise be 5.
    positions[0]->contracts = 3;
    EXPECT_DOUBLE_EQ(portfolio_profit_probability(positions), (0.8 * 3 + 0.6) / 4);
    EXPECT_EQ(portfolio_profit_probability(positions_of({{"C", 10.0, 1.0, std::nullopt}})), 0.0);
}

TEST(Topsis, NoPortfoliosNoRecommendation) {
    TopsisWeights w;
    EXPECT_FALSE(recommend_portfolio({}, w).has_value());
}

TEST(Topsis, SinglePortfolioScoresZeroAndIsStillRecommended) {
    TopsisWeights w;
    const auto only = portfolio(0.2, {{"A", 50.0}});
    const auto r = recommend_portfolio({only}, w);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->portfolio, only);
    // A lone portfolio is best and worst in every criterion, so both distances are 0 and the score
    // is set to 0. score_front_one treats the same situation differently and gives 0.5.
    EXPECT_EQ(r->score, 0.0);
}

TEST(Topsis, ScoresForDifferentWeights) {
    // low and high differ only in return; safe has the best profit probability and spread.
    const auto low = portfolio(0.10, {{"A", 50.0}}), high = portfolio(0.30, {{"A", 50.0}});
    const auto safe = portfolio(0.10, {{"A", 50.0, 1.0, -0.05}, {"B", 50.0, 1.0, -0.05}});
    const struct {
        const char* name;
        std::vector<OptimizedPortfolioPtr> list;
        TopsisWeights weights;
        OptimizedPortfolioPtr best;
        // Listed in ranking order, not in the order of list. Where scores tie at 0, as with all
        // weights zero, the portfolio listed first is recommended.
        std::vector<double> ranked_scores;
    } cases[] = {
        {"only return differs", {low, high}, {0.5, 0.3, 0.2}, high, {1.0, 0.0}},
        {"return only", {low, safe, high}, {1, 0, 0}, high, {1.0, 0.0, 0.0}},
        {"all weights zero", {low, safe, high}, {0, 0, 0}, low, {0.0, 0.0, 0.0}},
        {"equal weights", {high, safe}, {1, 1, 1}, safe, {std::sqrt(2.0) / (1 + std::sqrt(2.0)), 1 / (1 + std::sqrt(2.0))}},
    };
    // Copied on purpose: recommend_portfolio normalizes the weights it is handed, which the const
    // table would not allow.
    for (auto c : cases) {
        const auto r = recommend_portfolio(c.list, c.weights);
        ASSERT_TRUE(r.has_value()) << c.name;
        EXPECT_EQ(r->portfolio, c.best) << c.name;
        ASSERT_EQ(r->ranking.size(), c.list.size()) << c.name;
        const auto got = scores(*r);
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.ranked_scores[i], 1e-12) << c.name << " " << i;
    }
}

TEST(Topsis, RecommendationNormalizesTheCallersWeights) {
    TopsisWeights w{2, 1, 1};
    recommend_portfolio({portfolio(0.1, {{"A", 50.0}})}, w);
    // Exact comparison works because 2/4 and 1/4 have exact binary representations.
    EXPECT_EQ(w, (TopsisWeights{0.5, 0.25, 0.25}));
}

TEST(Topsis, EqualScoresKeepTheInputOrder) {
    TopsisWeights w;
    // The two differ only in ticker, which enters no criterion by name, so every score is equal
    // and only the input order can decide.
    const auto first = portfolio(0.2, {{"A", 50.0}}), second = portfolio(0.2, {{"B", 50.0}});
    const auto r = recommend_portfolio({first, second}, w);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->portfolio, first);
    EXPECT_EQ(r->ranking[1].first, second);
}

TEST(Topsis, ScoreNormalizesByTheIdealsItIsGiven) {
    const TopsisWeights w{1, 0, 0};
    const auto p = portfolio(0.2, {{"A", 50.0}});
    // The ideals come from the caller instead of a list of portfolios. Return becomes (0.2 − 0.1)
    // / (0.3 − 0.1) = 0.5; the other two criteria have no range and also carry no weight.
    const CriterionValues ideal = {{"return", 0.3}, {"profit_probability", 0.8}, {"diversification", 1.0}};
    const CriterionValues negative = {{"return", 0.1}, {"profit_probability", 0.8}, {"diversification", 1.0}};
    // Normalized return 0.5: equally far from both ideals.
    EXPECT_DOUBLE_EQ(calculate_topsis_score(*p, ideal, negative, w), 0.5);
}

TEST(Topsis, RunsRecommendAmongFrontOneOnly) {
    const auto ranked = [](double return_on_capital, int rank) {
        auto p = portfolio(return_on_capital, {{"A", 50.0}});
        p->pareto_rank = rank;
        return p;
    };
    // The best return lies on front 2: the recommendation ignores it.
    const auto second_front = ranked(0.9, 2), low = ranked(0.1, 1), high = ranked(0.3, 1), unranked = ranked(0.8, 0);
    // Rank 0 marks a portfolio without a front and is left out like rank 2, although its 0.8 beats
    // the 0.3 of the expected winner.
    const auto r = recommend_front_one({second_front, low, unranked, high}, TopsisWeights{1, 0, 0});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->portfolio, high);
    ASSERT_EQ(r->ranking.size(), 2u);
    EXPECT_EQ(r->ranking[1].first, low);
    // front_one skips null entries and keeps the input order, so low precedes high here, whereas
    // the ranking puts high first.
    EXPECT_EQ(front_one({second_front, low, nullptr, high}), (std::vector<OptimizedPortfolioPtr>{low, high}));
    // Without a front 1 portfolio there is no recommendation; the search does not fall back to a
    // later front.
    EXPECT_FALSE(recommend_front_one({second_front, unranked}, TopsisWeights{}).has_value());
    EXPECT_FALSE(recommend_front_one({}, TopsisWeights{}).has_value());
}
