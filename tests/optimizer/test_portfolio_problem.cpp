// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/portfolio/portfolio_problem.h"
#include "optimizer_fixtures.h"

using namespace velmora;
using namespace velmora::test;
using nsga2::Matrix;

namespace {

// Checks how PortfolioProblem turns a row of contract counts into two objectives and one
// constraint figure. f1 is the negated annualised return on capital, f2 the negated profit
// probability, and g sums the violations, with 0 or less meaning satisfied. The evaluate helper
// wraps a single row into one-row matrices, so a test only states option fields, settings and
// counts. Several tests start from open_settings and tighten one limit; the last one sends many
// rows through a single call and compares them with the helper's results.
struct Evaluation {
    double f1, f2, g;
};

// row needs one entry per element of fields, because the problem has one variable per position.
// The output matrices are sized here beforehand: two columns for the objectives, one for the
// constraint.
Evaluation evaluate(const std::vector<OptionFields>& fields, const OptimizationSettings& s, std::vector<double> row) {
    PortfolioProblem problem(positions_of(fields), s);
    Matrix x(1, row.size()), f(1, 2), g(1, 1);
    std::copy(row.begin(), row.end(), x.row(0));
    problem.evaluate(x, f, g);
    return {f(0, 0), f(0, 1), g(0, 0)};
}

// Loose limits, so that a test can switch on the one violation it looks at.
OptimizationSettings open_settings() {
    OptimizationSettings s;
    s.margin = 1e9;
    s.min_capital = 0;
    s.fee_per_contract = 0;
    // An all-zero row still misses this minimum of one, so it ends in the special case with g = 1
    // instead of the weighted sum.
    s.min_contracts = 1;
    s.min_underlyings = 1;
    s.max_invest_per_underlying = 1e9;
    return s;
}

}  // namespace

TEST(PortfolioProblem, UpperBoundsFollowTheMarginBetweenOneAndFifty) {
    OptimizationSettings s;  // margin 50000
    // One contract ties up strike × 100, and the bound is how many fit into the margin: 50000 /
    // 4500 gives 11. Strike 600 needs 60000 and would give 0, which is raised to 1; strike 5 would
    // give 100, which is cut to 50; strike 500 fits exactly once.
    PortfolioProblem problem(positions_of({{"A", 45.0}, {"B", 600.0}, {"C", 5.0}, {"D", 500.0}}), s);
    EXPECT_EQ(problem.n_var(), 4u);
    EXPECT_EQ(problem.upper(), (std::vector<double>{11, 1, 50, 1}));
    EXPECT_EQ(problem.lower(), (std::vector<double>{0, 0, 0, 0}));
}

TEST(PortfolioProblem, FiguresOfTheWorkedExample) {
    OptimizationSettings s;
    s.margin = 10000;
    s.min_capital = 9000;
    s.min_contracts = 1;
    s.min_underlyings = 1;
    s.max_invest_per_underlying = 10000;
    s.fee_per_contract = 3.5;
    const std::vector<OptionFields> put = {{"KO", 45.0, 1.20, -0.25, 30}};

    // Two contracts tie up 9000 and earn 2 × 120 − 2 × 3.5 = 233, scaled from 30 days to a year.
    // The capital equals the minimum exactly, which is no violation, so g stays 0.
    const Evaluation two = evaluate(put, s, {2});
    EXPECT_NEAR(two.f1, -233.0 / 9000.0 * 365.0 / 30.0, 1e-15);
    EXPECT_NEAR(two.f1, -0.315, 5e-5);  // 0.31498...
    EXPECT_DOUBLE_EQ(two.f2, -0.75);
    EXPECT_EQ(two.g, 0.0);

    // The factor 10000 is a fixed weight and not this test's margin: the case one dollar below the
    // minimum in ViolationsAddUpWithTheirWeights also yields 10000, with a margin of 1e9.
    EXPECT_EQ(evaluate(put, s, {1}).g, 45000000.0);  // 10000 × (9000 − 4500)
}

TEST(PortfolioProblem, TooFewPositionsIsTheSpecialCase) {
    OptimizationSettings s = open_settings();
    const std::vector<OptionFields> two = {{"A", 10.0}, {"B", 10.0}};

    const Evaluation empty = evaluate(two, s, {0, 0});
    EXPECT_EQ(empty.g, 1.0);
    EXPECT_EQ(empty.f1, 0.0);
    EXPECT_EQ(empty.f2, 1000000.0);

    // The number of positions held selects the special case, while g is the minimum less the
    // contracts: {3, 0} gives 3 − 3 = 0, {1, 1} gives 1 and {4, 1} gives −2. f2 keeps its penalty
    // of 1000000 even when g is satisfied.
    s.min_contracts = 3;
    const Evaluation enough_contracts = evaluate(two, s, {3, 0});
    EXPECT_EQ(enough_contracts.g, 0.0);  // counts as satisfying the constraint
    EXPECT_EQ(enough_contracts.f2, 1000000.0);
    EXPECT_EQ(evaluate(two, s, {1, 1}).g, 1.0);
    EXPECT_EQ(evaluate(two, s, {4, 1}).g, -2.0);
}

TEST(PortfolioProblem, EntriesAreRoundedHalvesToEven) {
    OptimizationSettings s = open_settings();
    s.margin = 0;  // G is then the capital: 1000 dollars per contract
    const std::vector<OptionFields> one = {{"A", 10.0}};
    // 1.5 and 2.5 both become 2 contracts and 3.5 becomes 4. Rounding halves away from zero would
    // turn 2.5 into 3 and fail here.
    const std::pair<double, double> cases[] = {{1.5, 2000}, {2.5, 2000}, {3.5, 4000}, {1.4, 1000}, {0.6, 1000}};
    for (const auto& [entry, capital] : cases) EXPECT_EQ(evaluate(one, s, {entry}).g, capital) << entry;
    EXPECT_EQ(evaluate(one, s, {0.5}).g, 1.0);  // rounds to 0: no position, special case
}

TEST(PortfolioProblem, AverageDaysCountAbsentOrZeroAsThirty) {
    const OptimizationSettings s = open_settings();
    // Capital 2000, premium 200 (no fee): return = 0.1 × 365 ÷ average dte.
    const struct {
        std::optional<int> dte;
        double average;
    } cases[] = {{0, 45.0}, {std::nullopt, 45.0}, {30, 45.0}, {90, 75.0}};
    // The second option always has 60 days, so a first one counted as 30 averages (30 + 60) / 2 =
    // 45, and one with 90 days gives 75.
    for (const auto& c : cases) {
        const Evaluation e = evaluate({{"A", 10.0, 1.0, -0.2, c.dte}, {"B", 10.0, 1.0, -0.2, 60}}, s, {1, 1});
        EXPECT_DOUBLE_EQ(e.f1, -0.1 * 365.0 / c.average);
    }
}

TEST(PortfolioProblem, ProfitProbabilityIgnoresOptionsWithoutDelta) {
    const OptimizationSettings s = open_settings();
    // B's five contracts drop out of both sum and divisor: 0.8 × 3 / 3 = 0.8. Counting them with
    // probability 0 would give 2.4 / 8 = 0.3.
    const Evaluation mixed = evaluate({{"A", 10.0, 1.0, -0.2}, {"B", 10.0, 1.0, std::nullopt}}, s, {3, 5});
    EXPECT_DOUBLE_EQ(mixed.f2, -0.8);
    const Evaluation weighted = evaluate({{"A", 10.0, 1.0, -0.2}, {"B", 10.0, 1.0, -0.4}}, s, {3, 1});
    EXPECT_DOUBLE_EQ(weighted.f2, -(0.8 * 3 + 0.6) / 4);
    EXPECT_EQ(evaluate({{"A", 10.0, 1.0, std::nullopt}}, s, {2}).f2, 0.0);
}

TEST(PortfolioProblem, ViolationsAddUpWithTheirWeights) {
    OptimizationSettings over_margin = open_settings();
    over_margin.margin = 1950;  // two contracts of strike 10 tie up 2000
    OptimizationSettings below_minimum = open_settings();
    below_minimum.min_capital = 2001;
    OptimizationSettings too_few_tickers = open_settings();
    too_few_tickers.min_underlyings = 3;
    OptimizationSettings per_ticker = open_settings();
    per_ticker.max_invest_per_underlying = 1000;  // both tickers hold 2000

    const std::vector<OptionFields> two = {{"A", 10.0}, {"B", 20.0}};
    const struct {
        const char* name;
        OptimizationSettings settings;
        std::vector<double> row;
        double g;
    } cases[] = {
        {"50 over the margin", over_margin, {2, 0}, 50.0},
        {"1 below the capital minimum", below_minimum, {0, 1}, 10000.0},
        {"one ticker short", too_few_tickers, {2, 1}, 10000.0},
        {"two tickers 1000 over", per_ticker, {2, 1}, 2000.0},
        {"satisfied", open_settings(), {2, 1}, 0.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(evaluate(two, c.settings, c.row).g, c.g) << c.name;

    // Capital is 2 × 1000 + 2000 = 4000, so 100 over the margin, plus one missing ticker at 10000,
    // plus 1000 too much on each of two tickers. Dollars over a limit weigh 1.
    OptimizationSettings all = per_ticker;
    all.margin = 3900;
    all.min_underlyings = 3;
    EXPECT_DOUBLE_EQ(evaluate(two, all, {2, 1}).g, 100.0 + 10000.0 + 2000.0);
}

TEST(PortfolioProblem, OneBatchEqualsRowByRowEvaluation) {
    OptimizationSettings s;
    s.min_contracts = 2;
    s.min_capital = 5000;
    // Ticker A appears twice, one option has zero days and one lacks a delta, so the batch meets
    // the grouping and the fallbacks too.
    const std::vector<OptionFields> fields = {{"A", 45.0, 1.2, -0.2, 20}, {"B", 30.0, 0.8, -0.1, 40},
                                           {"A", 50.0, 1.5, -0.3, 0},  {"C", 120.0, 3.0, std::nullopt, 35}};
    // Rows two and four hold fewer than two positions and take the special case between ordinary
    // rows. A total carried over from one row to the next would show up as a difference.
    const std::vector<std::vector<double>> rows = {{1, 2, 0, 1}, {0, 0, 0, 0}, {5, 0, 3, 0}, {0, 3, 0, 0}, {1, 1, 1, 1}};
    PortfolioProblem problem(positions_of(fields), s);
    Matrix x(rows.size(), 4), f(rows.size(), 2), g(rows.size(), 1);
    for (std::size_t r = 0; r < rows.size(); ++r) std::copy(rows[r].begin(), rows[r].end(), x.row(r));
    problem.evaluate(x, f, g);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Evaluation alone = evaluate(fields, s, rows[r]);
        EXPECT_EQ(f(r, 0), alone.f1) << r;
        EXPECT_EQ(f(r, 1), alone.f2) << r;
        EXPECT_EQ(g(r, 0), alone.g) << r;
    }
}
