// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "option_ev/pricers.h"

using namespace velmora::ev;

namespace {

// Tests Black-Scholes put and call prices against reference values, put-call parity and the limits
// of no time and no volatility. put1 and call1 wrap one spot and one time in arrays of length one
// and read back element 0; the tests with longer arrays check that each element is priced with its
// own S and tau. Times are in years, and at 1e-10 or below the price is the intrinsic value.
double put1(double S, double K, double r, double sigma, double tau) {
    return BlackScholesPricer{}.put_price(std::vector{S}, K, r, sigma, std::vector{tau})[0];
}
double call1(double S, double K, double r, double sigma, double tau) {
    return BlackScholesPricer{}.call_price(std::vector{S}, K, r, sigma, std::vector{tau})[0];
}

}  // namespace

TEST(BlackScholes, MatchesPublishedAndHighPrecisionValues) {
    // Published rows carry the book's four decimals; the others were computed with 40-digit
    // arithmetic and test the tails of Φ, where a short approximation of the normal
    // distribution would be off by orders of magnitude.
    struct Row {
        const char* source;
        double S, K, r, sigma, tau;
        // NAN marks a row without a reference put.
        double call, put;
        double tolerance;  // relative
    };
    const Row rows[] = {
        {"Hull, S=42 K=40 r=10% sigma=20% T=0.5", 42, 40, 0.10, 0.20, 0.5, 4.7594, 0.8086, 2e-5},
        {"Haug, S=60 K=65 r=8% sigma=30% T=0.25", 60, 65, 0.08, 0.30, 0.25, 2.1334, NAN, 3e-5},
        {"at the money, 0.0797 K", 100, 100, 0.0, 0.20, 1.0, 7.9655674554057967, 7.9655674554057967, 1e-14},
        {"deep OTM put", 100, 50, 0.0, 0.20, 0.25, 50.000000000002041, 2.041483315793941e-12, 1e-9},
        {"deep OTM put, r>0", 100, 60, 0.05, 0.25, 0.1, 40.299251248469579, 3.0517500510451884e-11, 1e-9},
        {"deep OTM call", 50, 100, 0.03, 0.20, 0.25, 3.481728896051075e-12, 49.252805481917325, 1e-9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        // Scaled by the price, because an absolute limit fit for 50 would accept 0 for a price
        // near 1e-12. For the Hull call the limit is 2e-5 × 4.7594 ≈ 0.0001, enough for a value
        // rounded to four decimals.
        EXPECT_NEAR(call1(row.S, row.K, row.r, row.sigma, row.tau), row.call, row.tolerance * row.call);
        // A comparison with NaN is never true, so EXPECT_NEAR would fail on such a row.
        if (!std::isnan(row.put)) {
            EXPECT_NEAR(put1(row.S, row.K, row.r, row.sigma, row.tau), row.put, row.tolerance * row.put);
        }
    }
}

TEST(BlackScholes, PutCallParityHoldsElementByElement) {
    std::vector<double> S, tau;
    // Five spots and four times give 20 different pairs, so a price computed with a neighbour's S
    // or tau breaks parity.
    for (double s : {40.0, 95.0, 100.0, 130.0, 400.0})
        for (double t : {1.0 / 252, 0.1, 0.5, 2.0}) {
            S.push_back(s);
            tau.push_back(t);
        }
    const double K = 100.0, r = 0.05, sigma = 0.35;
    const BlackScholesPricer pricer;
    const auto calls = pricer.call_price(S, K, r, sigma, tau);
    const auto puts = pricer.put_price(S, K, r, sigma, tau);
    ASSERT_EQ(calls.size(), S.size());
    for (std::size_t i = 0; i < S.size(); ++i)
        EXPECT_NEAR(calls[i] - puts[i], S[i] - K * std::exp(-r * tau[i]), 1e-12 * S[i]) << S[i] << " " << tau[i];
}

TEST(BlackScholes, TauAtOrBelowTheBoundaryGivesIntrinsicValue) {
    const double K = 100.0, r = 0.05, sigma = 0.3;
    // Exactly at the boundary, below it and negative: intrinsic value, element by element.
    const std::vector<double> S = {90.0, 110.0, 90.0, 100.0, 100.0};
    const std::vector<double> tau = {1e-10, 1e-10, -0.01, 0.0, 1e-9};
    const auto puts = BlackScholesPricer{}.put_price(S, K, r, sigma, tau);
    const auto calls = BlackScholesPricer{}.call_price(S, K, r, sigma, tau);
    // Exactly 100 − 90: strike and spot enter undiscounted at the boundary, hence EXPECT_EQ.
    EXPECT_EQ(puts[0], 10.0);
    EXPECT_EQ(puts[1], 0.0);
    EXPECT_EQ(calls[1], 10.0);
    EXPECT_EQ(puts[2], 10.0);
    EXPECT_EQ(puts[3], 0.0);
    // Just above it the formula applies: at the money it is worth about S·sigma·√(tau/2π), not 0.
    const double expected = 100.0 * sigma * std::sqrt(1e-9 / (2 * M_PI));
    EXPECT_GT(puts[4], 0.0);
    // The expected value is 30 × √(1e-9 / 2π) ≈ 0.00038. The approximation leaves out the rate,
    // whose effect at so short a time is far below the 0.1 % allowed.
    EXPECT_NEAR(puts[4], expected, 1e-3 * expected);
}

TEST(BlackScholes, ZeroVolatilityGivesDiscountedIntrinsicValue) {
    const double K = 100.0, r = 0.05, tau = 0.5;
    // About 97.53, which lies between the spots 97 and 99: at 99 the put is worth 0 although the
    // spot is below the strike, and the call about 1.47.
    const double discounted = K * std::exp(-r * tau);
    for (double S : {80.0, 97.0, 99.0, 120.0}) {
        SCOPED_TRACE(S);
        const double put = put1(S, K, r, 0.0, tau);
        const double call = call1(S, K, r, 0.0, tau);
        // The usual formula divides by sigma·√tau, which is 0 here, so infinity or NaN is ruled
        // out first.
        ASSERT_TRUE(std::isfinite(put) && std::isfinite(call));
        EXPECT_NEAR(put, std::max(discounted - S, 0.0), 1e-12);
        EXPECT_NEAR(call, std::max(S - discounted, 0.0), 1e-12);
    }
}

TEST(BlackScholes, RefusesArraysOfDifferentLengths) {
    EXPECT_THROW(BlackScholesPricer{}.put_price(std::vector{100.0, 90.0}, 100, 0.05, 0.2, std::vector{0.5}),
                 std::invalid_argument);
    // Two empty arrays have equal lengths, so the result is empty and nothing is thrown.
    EXPECT_TRUE(BlackScholesPricer{}.put_price({}, 100, 0.05, 0.2, {}).empty());
}
