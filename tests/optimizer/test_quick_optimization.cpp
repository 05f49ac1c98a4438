// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "core/model/data_provider.h"
#include "core/portfolio/quick_optimization.h"
#include "optimizer_fixtures.h"
#include "test_support.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Checks the quick run from its settings to its final picks. front_one builds a portfolio with one
// contract per option, ties up strike × 100 for each and sets the Pareto rank that score_front_one
// filters on. The scoring tests use such portfolios with hand-computed results; the full run then
// scores its own portfolios again and expects its best list to be the head of that ranking. The
// last test covers the result of a run without options.
OptimizedPortfolioPtr front_one(double return_on_capital, std::vector<OptionFields> fields, int rank = 1) {
    auto positions = positions_of(fields);
    double capital = 0.0;
    for (const auto& p : positions) capital += p->option->strike * 100;
    auto p = figures(0.0, return_on_capital, std::move(positions), capital);
    p->pareto_rank = rank;
    return p;
}

}  // namespace

TEST(QuickOptimization, SettingsFollowTheCapital) {
    const OptimizationSettings s = quick_optimization_settings(10000);
    EXPECT_EQ(s.margin, 10000);
    EXPECT_EQ(s.min_capital, 9000);
    // The cap per underlying equals the whole capital, so together with a minimum of one
    // underlying a single ticker may take everything.
    EXPECT_EQ(s.max_invest_per_underlying, 10000);
    EXPECT_EQ(s.fee_per_contract, 3.5);
    EXPECT_EQ(s.delta_min, -0.4);
    EXPECT_EQ(s.delta_max, -0.05);
    EXPECT_EQ(s.min_contracts, 1);
    EXPECT_EQ(s.min_underlyings, 1);
    EXPECT_EQ(s.pop_size, 250);
    EXPECT_EQ(s.n_gen, 150);
    EXPECT_EQ(s.seed, 42u);
}

TEST(QuickOptimization, PageScoreOfTwoPortfoliosWithEqualWeights) {
    // A is better only in return; B in profit probability and diversification.
    const auto a = front_one(0.30, {{"A", 50.0}});
    const auto b = front_one(0.10, {{"A", 50.0, 1.0, -0.05}, {"B", 50.0, 1.0, -0.05}});
    // Scaled to 0..1, a is (1, 0, 0) and b is (0, 1, 1). With equal weights b lies 1 from the
    // ideal and √2 from the worst point, so it scores √2 / (1 + √2) ≈ 0.586, and a gets 1 / (1 +
    // √2) ≈ 0.414.
    const auto places = score_front_one({a, b}, TopsisWeights{1, 1, 1});
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[0].portfolio, b);
    EXPECT_NEAR(places[0].score, 0.586, 0.0005);
    EXPECT_NEAR(places[1].score, 0.414, 0.0005);
    EXPECT_EQ(places[1].normalized_return, 1.0);
    EXPECT_EQ(places[1].normalized_profit_probability, 0.0);
    EXPECT_DOUBLE_EQ(places[0].profit_probability, 0.95);
    EXPECT_DOUBLE_EQ(places[0].enu, 2.0);
}

TEST(QuickOptimization, PageScoreGivesEqualCriteriaOneHalf) {
    const auto only = front_one(0.2, {{"A", 50.0}});
    // The front 2 portfolio has the better return. Were it included, the return would have a range
    // and the remaining portfolio would no longer sit at one half.
    const auto places = score_front_one({front_one(0.5, {{"B", 50.0}}, 2), only}, TopsisWeights{});
    ASSERT_EQ(places.size(), 1u);  // only front 1 counts
    EXPECT_EQ(places[0].portfolio, only);
    EXPECT_DOUBLE_EQ(places[0].score, 0.5);
    EXPECT_EQ(places[0].normalized_return, 0.5);
    EXPECT_EQ(places[0].normalized_diversification, 0.5);
    EXPECT_TRUE(score_front_one({}, TopsisWeights{}).empty());
    // With all weights zero both distances vanish; the score is then defined as 0 rather than the
    // result of 0 / 0.
    EXPECT_EQ(score_front_one({only}, TopsisWeights{0, 0, 0})[0].score, 0.0);
}

TEST(QuickOptimization, RunOnTheTestSetRecommendsAndPicksTheBestThree) {
    Portfolio options;
    for (auto& o : get_pareto_test_options(fixture_expiry())) options.positions.push_back(make_position(o, 1));
    const auto r = run_quick_optimization(options, 10000, TopsisWeights{0.5, 0.3, 0.2});
    // The streamed dereference runs only when the assertion fails, that is, when an error is
    // present.
    ASSERT_FALSE(r.error.has_value()) << *r.error;
    ASSERT_TRUE(r.settings.has_value());
    EXPECT_EQ(*r.settings, quick_optimization_settings(10000));
    ASSERT_TRUE(r.recommendation.has_value());
    EXPECT_EQ(r.recommendation->portfolio->pareto_rank, 1);

    // The weights must match those passed to the run above, otherwise the order compared below
    // could differ.
    const auto all = score_front_one(r.portfolios, TopsisWeights{0.5, 0.3, 0.2});
    // A front with fewer than three portfolios yields a shorter list, not an error.
    ASSERT_EQ(r.best.size(), std::min<std::size_t>(3, all.size()));
    for (std::size_t i = 0; i < r.best.size(); ++i) {
        EXPECT_EQ(r.best[i].portfolio, all[i].portfolio);
        EXPECT_EQ(r.best[i].portfolio->pareto_rank, 1);
        if (i > 0) {
            EXPECT_GE(r.best[i - 1].score, r.best[i].score);
        }
    }
}

TEST(QuickOptimization, FailureCarriesTheOptimizersTextAndNoSettings) {
    const auto r = run_quick_optimization(Portfolio{}, 10000, TopsisWeights{});
    EXPECT_TRUE(r.portfolios.empty());
    EXPECT_FALSE(r.settings.has_value());
    EXPECT_FALSE(r.recommendation.has_value());
    ASSERT_TRUE(r.error.has_value());
    // rfind with position 0 tests for a prefix, so the message may go on after this sentence.
    EXPECT_EQ(test::fixed_text(r.error)->rfind("Keine Optionen zum Optimieren vorhanden.", 0), 0u);
}
