// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Black-Scholes prices of European puts and calls without dividends.

#include <span>
#include <vector>

namespace velmora::ev {

// At or below this time to expiry (years) an option is worth its intrinsic value.
inline constexpr double BS_MIN_TAU = 1e-10;
// Added to sigma·√tau in the denominator of d1 so that sigma = 0 stays finite.
inline constexpr double BS_D1_GUARD = 1e-20;

enum class OptionKind { PUT, CALL };

// The parts of the formula that depend only on the time to expiry, so that a caller pricing
// many spots at the same tau (the engine: every path at one grid step) computes them once.
struct BsTimeTerms {
    double carry;              // (r + sigma²/2)·tau
    double vol_time;           // sigma·√tau
    double inv_denominator;    // 1 / (sigma·√tau + BS_D1_GUARD)
    double discounted_strike;  // K·e^(−r·tau)

    static BsTimeTerms at(double K, double r, double sigma, double tau);
};

// Prices of live elements (tau > BS_MIN_TAU) in one vectorisable pass: element i has log
// moneyness ln(S_i/K), spot S_i and the time terms terms[i]. The arrays are of equal length.
void bs_live_prices(OptionKind kind, const double* log_moneyness, const double* spot,
                    const double* carry, const double* vol_time, const double* inv_denominator,
                    const double* discounted_strike, double* out, std::size_t n);

double intrinsic_value(OptionKind kind, double S, double K);

// Φ is evaluated through erfc, accurate to double precision in both tails.
class BlackScholesPricer {
public:
    // S and tau are paired element by element and must have the same length
    // (std::invalid_argument otherwise). Elements with tau <= BS_MIN_TAU get their intrinsic value.
    std::vector<double> put_price(std::span<const double> S, double K, double r, double sigma,
                                  std::span<const double> tau) const;
    std::vector<double> call_price(std::span<const double> S, double K, double r, double sigma,
                                   std::span<const double> tau) const;
    std::vector<double> price(OptionKind kind, std::span<const double> S, double K, double r,
                              double sigma, std::span<const double> tau) const;
};

}  // namespace velmora::ev
