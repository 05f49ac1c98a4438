// SPDX-License-Identifier: GPL-3.0-or-later
// The put seller's figures: N(d2) against values computed independently (Python's math.erf),
// the first-passage probability against a Monte Carlo simulation of the price path, and the
// figures that land on an option record.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/model/option_figures.h"
#include "core/support/random.h"

using namespace velmora;

namespace {

// Share of simulated paths of S exp((r - s^2/2) t + s W_t) that reach K by T. Between two grid
// points a path may dip below K and come back: the Brownian bridge's chance of that,
// exp(-2 (x0 - b)(x1 - b) / (s^2 dt)), is drawn too, so the grid needs no extra fineness to
// see the continuous path.
double touch_by_simulation(double S, double K, double T, double r, double s, int paths, int steps, std::uint64_t seed) {
    Random rng(seed);
    const double b = std::log(K / S), dt = T / steps, mu = (r - s * s / 2.0) * dt, sd = s * std::sqrt(dt);
    int touched = 0;
    for (int p = 0; p < paths; ++p) {
        double x = 0.0;
        for (int i = 0; i < steps; ++i) {
            const double u1 = rng.uniform(), u2 = rng.uniform();
            const double z = std::sqrt(-2.0 * std::log(1.0 - u1)) * std::cos(2.0 * std::numbers::pi * u2);
            const double next = x + mu + sd * z;
            const bool crossed =
                next <= b || rng.uniform() < std::exp(-2.0 * (x - b) * (next - b) / (s * s * dt));
            x = next;
            if (crossed) {
                ++touched;
                break;
            }
        }
    }
    return static_cast<double>(touched) / paths;
}

}  // namespace

TEST(OptionFigures, ProbabilityOfExpiringOutOfTheMoney) {
    // N(d2), d2 = (ln(S/K) + (r - s^2/2) T) / (s sqrt T), worked out in Python with math.erf.
    const struct {
        double S, K, days, sigma, expected;
    } cases[] = {
        {60, 55, 30, 0.25, 0.8916797404793445},
        {100, 100, 45, 0.30, 0.5023346197826982},
        {400, 340, 14, 0.40, 0.9802946701712048},
        {20, 19.5, 56, 0.15, 0.7026710960468383},
    };
    for (const auto& c : cases) {
        const auto p = prob_otm(c.S, c.K, c.days / 365.0, RISK_FREE_RATE, c.sigma);
        ASSERT_TRUE(p) << c.S << " " << c.K;
        EXPECT_NEAR(*p, c.expected, 1e-12) << c.S << " " << c.K << " " << c.days << " " << c.sigma;
    }
}

TEST(OptionFigures, ProbabilityOfTouchAgreesWithASimulatedPath) {
    const struct {
        const char* name;
        double S, K, T, sigma;
    } cases[] = {
        {"a month, 8 % below", 60, 55, 30 / 365.0, 0.25},
        {"high volatility: the log price drifts down", 100, 80, 56 / 365.0, 0.60},
        {"one percent below, two weeks", 400, 396, 14 / 365.0, 0.20},
        {"a year, far below", 20, 15, 1.0, 0.35},
        {"five days, calm", 50, 49, 5 / 365.0, 0.10},
    };
    constexpr int PATHS = 20000;
    std::uint64_t seed = 42;
    for (const auto& c : cases) {
        const auto formula = prob_touch(c.S, c.K, c.T, RISK_FREE_RATE, c.sigma);
        ASSERT_TRUE(formula) << c.name;
        const double simulated = touch_by_simulation(c.S, c.K, c.T, RISK_FREE_RATE, c.sigma, PATHS, 200, seed++);
        const double se = std::sqrt(simulated * (1.0 - simulated) / PATHS);
        EXPECT_NEAR(*formula, simulated, 4.0 * se + 1e-3) << c.name;
        // A path that ends below the strike has touched it.
        EXPECT_GE(*formula, 1.0 - *prob_otm(c.S, c.K, c.T, RISK_FREE_RATE, c.sigma)) << c.name;
    }
}

TEST(OptionFigures, EdgesOfTheProbabilities) {
    EXPECT_EQ(prob_touch(50, 50, 0.1, RISK_FREE_RATE, 0.3), 1.0) << "at the strike";
    EXPECT_EQ(prob_touch(50, 55, 0.1, RISK_FREE_RATE, 0.3), 1.0) << "already below the strike";
    for (const auto& [S, K, T, sigma] : {std::tuple{0.0, 50.0, 0.1, 0.3}, std::tuple{60.0, 0.0, 0.1, 0.3},
                                         std::tuple{60.0, 50.0, 0.0, 0.3}, std::tuple{60.0, 50.0, 0.1, 0.0},
                                         std::tuple{60.0, 50.0, 0.1, std::nan("")}}) {
        EXPECT_FALSE(prob_otm(S, K, T, RISK_FREE_RATE, sigma)) << S << " " << K << " " << T << " " << sigma;
        EXPECT_FALSE(prob_touch(S, K, T, RISK_FREE_RATE, sigma)) << S << " " << K << " " << T << " " << sigma;
    }
    // Far away and soon: a probability, not a number beyond 0 and 1.
    EXPECT_NEAR(*prob_touch(100, 1, 1.0 / 365, RISK_FREE_RATE, 0.05), 0.0, 1e-12);
    EXPECT_NEAR(*prob_otm(100, 1, 1.0 / 365, RISK_FREE_RATE, 0.05), 1.0, 1e-12);
}

TEST(OptionFigures, FiguresOfAnOptionRecord) {
    Option o;
    o.ticker = "KO";
    o.strike = 55;
    o.premium = 1.20;
    o.spot_price = 60;
    o.dte = 30;
    o.implied_volatility = 0.25;
    TickerVolatility ko;
    ko.iv_rank = 42.0;
    ko.iv_percentile = 61.5;
    set_option_figures(o, &ko);
    EXPECT_NEAR(*o.break_even, 53.8, 1e-12);
    EXPECT_NEAR(*o.cushion, 0.10333333333333337, 1e-12);
    EXPECT_NEAR(*o.prob_otm, 0.8916797404793445, 1e-12);
    ASSERT_TRUE(o.prob_touch);
    EXPECT_GT(*o.prob_touch, 1.0 - *o.prob_otm);
    EXPECT_NEAR(*o.expected_move, 4.300366343107469, 1e-12);
    EXPECT_EQ(o.iv_rank, 42.0);
    EXPECT_EQ(o.iv_percentile, 61.5);

    // Each figure is absent exactly when what it needs is missing.
    Option no_price = o;
    no_price.premium = 0.0;
    set_option_figures(no_price, nullptr);
    EXPECT_FALSE(no_price.break_even || no_price.cushion || no_price.iv_rank || no_price.iv_percentile);
    EXPECT_TRUE(no_price.prob_otm && no_price.prob_touch && no_price.expected_move);

    Option no_iv = o;
    no_iv.implied_volatility.reset();
    set_option_figures(no_iv, &ko);
    EXPECT_FALSE(no_iv.prob_otm || no_iv.prob_touch || no_iv.expected_move);
    EXPECT_TRUE(no_iv.break_even && no_iv.cushion);

    Option expiring = o;
    expiring.dte = 0;
    set_option_figures(expiring, &ko);
    EXPECT_FALSE(expiring.prob_otm || expiring.prob_touch || expiring.expected_move);

    Option no_spot = o;
    no_spot.spot_price.reset();
    set_option_figures(no_spot, &ko);
    EXPECT_FALSE(no_spot.cushion || no_spot.prob_otm);
    EXPECT_TRUE(no_spot.break_even);
}
