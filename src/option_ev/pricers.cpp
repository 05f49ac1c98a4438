// SPDX-License-Identifier: GPL-3.0-or-later
#include "option_ev/pricers.h"

#include <algorithm>
#include <stdexcept>

#include "option_ev/vector_math.h"

namespace velmora::ev {

// With r = 0.04, sigma = 0.2 and tau = 0.25, carry is (0.04 + 0.02) · 0.25 = 0.015, vol_time is
// 0.1 and the inverse about 10. At tau = 0 the guard keeps the inverse finite; a negative tau
// makes vol_time NaN.
BsTimeTerms BsTimeTerms::at(double K, double r, double sigma, double tau) {
    const double vol_time = sigma * std::sqrt(tau);
    return {(r + sigma * sigma / 2.0) * tau, vol_time, 1.0 / (vol_time + BS_D1_GUARD), K * std::exp(-r * tau)};
}

void bs_live_prices(OptionKind kind, const double* x, const double* S, const double* carry,
                    const double* vol_time, const double* inv_den, const double* kd, double* out,
                    std::size_t n) {
    // Φ(z) = erfc(−z/√2)/2.
    constexpr double INV_SQRT2 = 0.70710678118654752440;
    // The kind is tested outside the loops, so that each loop body stays free of branches and can
    // be vectorised.
    if (kind == OptionKind::PUT) {
#pragma omp simd
        for (std::size_t i = 0; i < n; ++i) {
            const double d1 = (x[i] + carry[i]) * inv_den[i];
            const double d2 = d1 - vol_time[i];
            // erfc(d/√2)/2 is Φ(−d), which gives K·e^(−r·tau)·Φ(−d2) − S·Φ(−d1).
            out[i] = 0.5 * (kd[i] * std::erfc(d2 * INV_SQRT2) - S[i] * std::erfc(d1 * INV_SQRT2));
        }
    } else {
#pragma omp simd
        for (std::size_t i = 0; i < n; ++i) {
            const double d1 = (x[i] + carry[i]) * inv_den[i];
            const double d2 = d1 - vol_time[i];
            // Here the minus signs give Φ(d1) and Φ(d2).
            out[i] = 0.5 * (S[i] * std::erfc(-d1 * INV_SQRT2) - kd[i] * std::erfc(-d2 * INV_SQRT2));
        }
    }
}

double intrinsic_value(OptionKind kind, double S, double K) {
    return kind == OptionKind::PUT ? std::max(K - S, 0.0) : std::max(S - K, 0.0);
}

std::vector<double> BlackScholesPricer::put_price(std::span<const double> S, double K, double r, double sigma,
                                                  std::span<const double> tau) const {
    return price(OptionKind::PUT, S, K, r, sigma, tau);
}

std::vector<double> BlackScholesPricer::call_price(std::span<const double> S, double K, double r, double sigma,
                                                   std::span<const double> tau) const {
    return price(OptionKind::CALL, S, K, r, sigma, tau);
}

std::vector<double> BlackScholesPricer::price(OptionKind kind, std::span<const double> S, double K, double r,
                                              double sigma, std::span<const double> tau) const {
    if (S.size() != tau.size()) throw std::invalid_argument("S and tau must have the same length");
    const std::size_t n = S.size();
    std::vector<double> x(n), carry(n), vol_time(n), inv_den(n), kd(n), out(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Computed per element, because each spot comes with its own tau.
        const BsTimeTerms t = BsTimeTerms::at(K, r, sigma, tau[i]);
        x[i] = std::log(S[i] / K);
        carry[i] = t.carry;
        vol_time[i] = t.vol_time;
        inv_den[i] = t.inv_denominator;
        kd[i] = t.discounted_strike;
    }
    bs_live_prices(kind, x.data(), S.data(), carry.data(), vol_time.data(), inv_den.data(), kd.data(),
                   out.data(), n);
    // All elements went through the formula above, including those with no time left, whose
    // results may be NaN; they are replaced here. The negated test also catches a tau that is NaN.
    for (std::size_t i = 0; i < n; ++i)
        if (!(tau[i] > BS_MIN_TAU)) out[i] = intrinsic_value(kind, S[i], K);
    return out;
}

}  // namespace velmora::ev
