// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

#include "core/model/data_provider.h"
#include "core/portfolio/feasible_sampling.h"
#include "optimizer_fixtures.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Checks how candidate rows for the optimizer are made, where a row holds one contract count per
// position, in the order of the positions. Rows are built ticker by ticker or from a random subset
// of options, repaired towards the capital limits and put through a basic check; sample() returns
// the finished matrix. The steps are called directly with a seeded Random. Where the order is
// random, the results of many seeds are gathered in a set and compared in full, so SEEDS must be
// high enough for each possible outcome to turn up.
constexpr int SEEDS = 60;

// The limits not passed in default to 1, so that a test meets only the ones it sets.
OptimizationSettings settings_with(double margin, double min_capital, double max_invest, int min_contracts = 1,
                                   int min_underlyings = 1) {
    OptimizationSettings s;
    s.margin = margin;
    s.min_capital = min_capital;
    s.max_invest_per_underlying = max_invest;
    s.min_contracts = min_contracts;
    s.min_underlyings = min_underlyings;
    return s;
}

// Each call starts a new generator, so a seed stands for one fixed row. A failed construction is
// recorded as a test failure, but the row is still returned.
std::vector<double> from_tickers(const FeasiblePortfolioSampling& sampling, std::size_t n, std::uint64_t seed) {
    Random rng(seed);
    std::vector<double> x(n, 0.0);
    EXPECT_TRUE(sampling._build_from_tickers(x, rng));
    return x;
}

double total(const std::vector<double>& x) { return std::accumulate(x.begin(), x.end(), 0.0); }

}  // namespace

TEST(FeasibleSampling, FirstTickerTakesTheFewestContractsThatReachTheTarget) {
    // Target 2500 (5 % of the margin): one contract of strike 45 reaches it. The second ticker,
    // if visited, draws 1 to 3 contracts (15000 per ticker ÷ 4500).
    const FeasiblePortfolioSampling sampling(positions_of({{"KO", 45.0}, {"T", 45.0}}), settings_with(50000, 0, 15000));
    std::set<double> counts;
    for (int seed = 0; seed < SEEDS; ++seed) {
        const auto x = from_tickers(sampling, 2, seed);
        // The order of the tickers is random, so the single contract of the first one can be in
        // either column.
        EXPECT_TRUE(x[0] == 1.0 || x[1] == 1.0) << seed;
        counts.insert(x.begin(), x.end());
    }
    // 0 comes from runs that never visit the second ticker, and 3 is the most that 15000 allows at
    // 4500 each (3.33, rounded down).
    EXPECT_EQ(counts, (std::set<double>{0.0, 1.0, 2.0, 3.0}));
}

TEST(FeasibleSampling, TickerLoopStopsNearTheMargin) {
    // min_capital 45000: a first pick of KO takes min(45000 ÷ 4500 + 1, 11) = 11 contracts, capital
    // 49500 ≥ 0.95 × 50000, so T (400 a contract, room for one more) is not visited. A first
    // pick of T takes its bound of 50 (20000), and KO then min(25000 ÷ 4500 + 1, 30000 ÷ 4500) = 6.
    const FeasiblePortfolioSampling sampling(positions_of({{"KO", 45.0}, {"T", 4.0}}), settings_with(50000, 45000, 50000));
    std::set<std::vector<double>> outcomes;
    for (int seed = 0; seed < SEEDS; ++seed) outcomes.insert(from_tickers(sampling, 2, seed));
    // {6, 50} costs 27000 + 20000 = 47000. {0, 50} stays at 20000, far below min_capital: this
    // construction alone does not guarantee the minimum.
    EXPECT_EQ(outcomes, (std::set<std::vector<double>>{{11, 0}, {0, 50}, {6, 50}}));
}

TEST(FeasibleSampling, TopUpReachesTheContractMinimumExactly) {
    const FeasiblePortfolioSampling sampling(positions_of({{"KO", 45.0}, {"KO", 46.0}, {"KO", 47.0}, {"KO", 48.0}}),
                                             settings_with(50000, 0, 15000, 3));
    for (int seed = 0; seed < SEEDS; ++seed) {
        const auto x = from_tickers(sampling, 4, seed);
        // Three contracts cost at most 3 × 4800 = 14400, so the 15000 allowed for KO does not
        // stand in the way of the minimum.
        EXPECT_EQ(total(x), 3.0) << seed;
        EXPECT_GE(std::count(x.begin(), x.end(), 0.0), 1) << seed;
    }
}

TEST(FeasibleSampling, TickerConstructionGivesUpWithTooFewTickers) {
    // Three options but only two tickers, against a minimum of three tickers: it is the tickers
    // that count.
    const FeasiblePortfolioSampling sampling(positions_of({{"KO", 45.0}, {"T", 20.0}, {"T", 21.0}}),
                                             settings_with(50000, 0, 15000, 1, 3));
    Random rng(1);
    std::vector<double> x(3, 0.0);
    EXPECT_FALSE(sampling._build_from_tickers(x, rng));
    // The row is still all zeros after the failure, with no half-built portfolio left in it.
    EXPECT_EQ(total(x), 0.0);
    // Sampling still fills every row, from the other construction.
    EXPECT_EQ(sampling.sample(20).rows(), 20u);
}

TEST(FeasibleSampling, RandomSubsetTakesMinContractsToFourMoreOptions) {
    std::vector<OptionFields> fields;
    for (int i = 0; i < 10; ++i) fields.push_back({"KO", 10.0});
    // Even all ten options at 50 contracts would cost 10 × 50 × 1000 = 500000, below both limits
    // of 1e6, so neither of them can shrink the subset.
    const FeasiblePortfolioSampling sampling(positions_of(fields), settings_with(1e6, 0, 1e6, 2));
    std::set<long> sizes;
    for (int seed = 0; seed < SEEDS; ++seed) {
        Random rng(seed);
        std::vector<double> x(10, 0.0);
        sampling._build_from_random_subset(x, rng);
        sizes.insert(std::count_if(x.begin(), x.end(), [](double v) { return v > 0; }));
        for (double v : x) EXPECT_TRUE(v >= 0 && v <= 50 && v == std::floor(v));
    }
    // From min_contracts to four more: 2 to 6 options with at least one contract each.
    EXPECT_EQ(sizes, (std::set<long>{2, 3, 4, 5, 6}));
}

TEST(FeasibleSampling, RandomSubsetCannotDrawFromTooFewOptions) {
    const FeasiblePortfolioSampling sampling(positions_of({{"KO", 10.0}, {"T", 10.0}, {"MO", 10.0}}),
                                             settings_with(50000, 0, 15000, 3));
    Random rng(1);
    std::vector<double> x(3, 0.0);
    // Three options for a minimum of three are already too few: the draw throws instead of taking
    // them all.
    EXPECT_THROW(sampling._build_from_random_subset(x, rng), SamplingError);
}

TEST(FeasibleSampling, RepairEmptiesOneOptionAtATimeDownToTheMargin) {
    // Capital 56000 = 2 × 5000 + 4 × 10000 + 1 × 6000 against a margin of 50000: whichever option
    // comes first in the shuffled order loses contracts until the capital fits.
    const FeasiblePortfolioSampling sampling(positions_of({{"A", 50.0}, {"B", 100.0}, {"C", 60.0}}),
                                             settings_with(50000, 0, 1e9));
    const std::vector<double> x = {2, 4, 1};
    std::set<std::vector<double>> outcomes;
    for (int seed = 0; seed < SEEDS; ++seed) {
        Random rng(seed);
        outcomes.insert(sampling._repair_solution(x, rng));
    }
    // 6000 has to go. A loses both contracts, since one leaves 51000; B loses one, which gives
    // 46000; C loses its only one, and 50000 exactly is within the margin.
    EXPECT_EQ(outcomes, (std::set<std::vector<double>>{{0, 4, 1}, {2, 3, 1}, {2, 4, 0}}));
    // The repair returns a new row and leaves the one passed in as it was.
    EXPECT_EQ(x, (std::vector<double>{2, 4, 1}));
}

TEST(FeasibleSampling, RepairAddsEmptyOptionsUpToTheCapitalMinimum) {
    // The limits leave room for exactly two contracts: 2 × 4500 = 9000 meets the minimum, and a
    // third would make 13500, above the margin.
    const FeasiblePortfolioSampling sampling(positions_of({{"A", 45.0}, {"B", 45.0}, {"C", 45.0}}),
                                             settings_with(10000, 9000, 1e9));
    std::set<std::vector<double>> outcomes;
    for (int seed = 0; seed < SEEDS; ++seed) {
        Random rng(seed);
        outcomes.insert(sampling._repair_solution(std::vector<double>{1, 0, 0}, rng));
    }
    // One more contract reaches 9000; the option that had one is not raised.
    EXPECT_EQ(outcomes, (std::set<std::vector<double>>{{1, 1, 0}, {1, 0, 1}}));
}

TEST(FeasibleSampling, RepairCapsEachOptionOfAnOverInvestedTickerByItself) {
    const FeasiblePortfolioSampling sampling(positions_of({{"KO", 60.0}, {"KO", 60.0}, {"KO", 60.0}, {"T", 60.0}}),
                                             settings_with(1e6, 0, 15000));
    Random rng(1);
    // 18000 in KO, yet each option alone stays within 15000: unchanged.
    EXPECT_EQ(sampling._repair_solution(std::vector<double>{1, 1, 1, 0}, rng), (std::vector<double>{1, 1, 1, 0}));
    // 24000 in one option and 18000 in the other ticker: each is cut to 15000 ÷ 6000 = 2.
    EXPECT_EQ(sampling._repair_solution(std::vector<double>{4, 0, 0, 3}, rng), (std::vector<double>{2, 0, 0, 2}));
}

TEST(FeasibleSampling, BasicFeasibilityNeedsAContractAndTenPercentAtMostOverTheMargin) {
    // A costs 10000 a contract and B 100, so 5 and 50 hit 1.1 × 50000 = 55000 exactly. That row
    // also far exceeds the 100 allowed per ticker and still passes: this check does not look at
    // that limit.
    const FeasiblePortfolioSampling sampling(positions_of({{"A", 100.0}, {"B", 1.0}}), settings_with(50000, 40000, 100));
    EXPECT_FALSE(sampling._is_basic_feasible(std::vector<double>{0, 0}));
    EXPECT_TRUE(sampling._is_basic_feasible(std::vector<double>{0, 1}));       // far below min_capital: ignored
    EXPECT_TRUE(sampling._is_basic_feasible(std::vector<double>{5, 50}));      // 55000
    EXPECT_FALSE(sampling._is_basic_feasible(std::vector<double>{5, 51}));     // 55100
}

TEST(FeasibleSampling, SampleIsReproducibleAndWithinBounds) {
    Portfolio test;
    for (auto& o : get_pareto_test_options(fixture_expiry())) test.positions.push_back(make_position(o, 1));
    OptimizationSettings s;
    const FeasiblePortfolioSampling sampling(test.positions, s);
    const auto a = sampling.sample(80);
    ASSERT_EQ(a.rows(), 80u);
    ASSERT_EQ(a.cols(), 100u);
    // A second call on the same sampler gives the same matrix, so sampling must not carry
    // generator state over from one call to the next.
    EXPECT_EQ(sampling.sample(80), a);
    for (std::size_t r = 0; r < a.rows(); ++r) {
        EXPECT_TRUE(sampling._is_basic_feasible(a.row_span(r))) << r;
        for (std::size_t j = 0; j < a.cols(); ++j) {
            EXPECT_EQ(a(r, j), std::floor(a(r, j)));
            EXPECT_GE(a(r, j), 0.0);
            EXPECT_LE(a(r, j), sampling.upper_bounds()[j]);
        }
    }
    // The seed is the only setting changed, so a different matrix shows that it really drives the
    // sampling.
    s.seed = 43;
    EXPECT_NE(FeasiblePortfolioSampling(test.positions, s).sample(80), a);
}

TEST(FeasibleSampling, FillsEveryRowEvenWhenNoAttemptPasses) {
    // Each contract costs 4500, more than 1.1 × the margin of 1000: repair always ends empty.
    const FeasiblePortfolioSampling sampling(positions_of({{"A", 45.0}, {"B", 45.0}, {"C", 45.0}}),
                                             settings_with(1000, 0, 1e6, 1));
    // sample() has to come to an end and return the full number of rows even here, so a caller
    // cannot take it for granted that a row is feasible.
    const auto m = sampling.sample(25);
    ASSERT_EQ(m.rows(), 25u);
    for (std::size_t r = 0; r < m.rows(); ++r) EXPECT_FALSE(sampling._is_basic_feasible(m.row_span(r)));
}
