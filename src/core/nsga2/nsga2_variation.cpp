// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/nsga2/nsga2_variation.h"

#include <algorithm>
#include <cmath>

namespace velmora::nsga2 {

namespace {

// Parent values closer than this count as equal and are not recombined.
constexpr double SAME_VALUE_EPS = 1e-14;
// Caps the default of 1 / n_var: one variable gives 0.5 instead of 1, ten give 0.1.
constexpr double MAX_DEFAULT_MUTATION_VARIABLE_PROBABILITY = 0.5;
constexpr double COIN = 0.5;

}  // namespace

Variation::Variation(const Problem& problem, const Config& config)
    : p_(problem), c_(config), n_var_(problem.n_var),
      mutation_variable_probability_(config.mutation_variable_probability > 0.0
                                         ? config.mutation_variable_probability
                                         : std::min(MAX_DEFAULT_MUTATION_VARIABLE_PROBABILITY,
                                                    1.0 / static_cast<double>(problem.n_var))) {}

// The repair before mutation matters: mutate() measures the distance to each bound and needs
// values inside them.
void Variation::breed(const double* p1, const double* p2, double* c1, double* c2, Random& rng) const {
    crossover(p1, p2, c1, c2, rng);
    repair(c1);
    repair(c2);
    mutate(c1, rng);
    repair(c1);
    mutate(c2, rng);
    repair(c2);
}

void Variation::repair(double* x) const {
    // Clamping follows rounding, so the result is whole only where the bounds are whole.
    for (std::size_t j = 0; j < n_var_; ++j) x[j] = std::clamp(round_to_whole(x[j]), p_.lower[j], p_.upper[j]) + 0.0;
}

// Maps a uniform u to the spread around the parents' midpoint: 0 puts a child on the midpoint, 1
// on its parent, more lies outside the pair. A larger crossover_eta pulls the result towards 1.
double Variation::sbx_spread(double u, double alpha) const {
    const double e = 1.0 / (c_.crossover_eta + 1.0);
    return u <= 1.0 / alpha ? std::pow(u * alpha, e) : std::pow(1.0 / (2.0 - u * alpha), e);
}

void Variation::crossover(const double* p1, const double* p2, double* c1, double* c2, Random& rng) const {
    std::copy_n(p1, n_var_, c1);
    std::copy_n(p2, n_var_, c2);
    if (rng.uniform() >= c_.crossover_probability) return;
    for (std::size_t j = 0; j < n_var_; ++j) {
        double y1 = p1[j], y2 = p2[j];
        // Also keeps `diff` from being zero in the divisions below.
        if (std::abs(y1 - y2) <= SAME_VALUE_EPS) continue;
        if (rng.uniform() >= c_.crossover_variable_probability) continue;
        if (y1 > y2) std::swap(y1, y2);
        const double lo = p_.lower[j], hi = p_.upper[j], diff = y2 - y1;
        const double u = rng.uniform();
        // Each side has its own alpha, so that the spread ends at the bound. With y1 = 2, y2 = 6,
        // lo = 0 and eta = 1, beta_lo is 2 and alpha 1.75; u near 1 gives a spread near 2, and v1
        // nears 0.5 * (8 - 2 * 4) = 0.
        const double beta_lo = 1.0 + 2.0 * (y1 - lo) / diff;
        const double beta_hi = 1.0 + 2.0 * (hi - y2) / diff;
        const double q_lo = sbx_spread(u, 2.0 - std::pow(beta_lo, -(c_.crossover_eta + 1.0)));
        const double q_hi = sbx_spread(u, 2.0 - std::pow(beta_hi, -(c_.crossover_eta + 1.0)));
        double v1 = std::clamp(0.5 * ((y1 + y2) - q_lo * diff), lo, hi);
        double v2 = std::clamp(0.5 * ((y1 + y2) + q_hi * diff), lo, hi);
        // Without this swap the first child would get the lower value of every recombined
        // variable.
        if (rng.uniform() < COIN) std::swap(v1, v2);
        c1[j] = v1;
        c2[j] = v2;
    }
}

void Variation::mutate(double* x, Random& rng) const {
    if (rng.uniform() >= c_.mutation_probability) return;
    const double power = 1.0 / (c_.mutation_eta + 1.0);
    for (std::size_t j = 0; j < n_var_; ++j) {
        if (rng.uniform() >= mutation_variable_probability_) continue;
        const double lo = p_.lower[j], hi = p_.upper[j];
        // A fixed variable has no span to divide by; its probability draw is already used up.
        if (hi <= lo) continue;
        const double span = hi - lo, y = x[j], u = rng.uniform();
        double shift;
        // The lower half of u moves down, the upper half up. With bounds 0 and 10 and y = 4, u = 0
        // gives rest 0.6 and shift -0.4, which lands on the lower bound; u = 0.5 gives no shift.
        if (u < 0.5) {
            const double rest = 1.0 - (y - lo) / span;
            const double v = 2.0 * u + (1.0 - 2.0 * u) * std::pow(rest, c_.mutation_eta + 1.0);
            shift = std::pow(v, power) - 1.0;
        } else {
            const double rest = 1.0 - (hi - y) / span;
            const double v = 2.0 * (1.0 - u) + 2.0 * (u - 0.5) * std::pow(rest, c_.mutation_eta + 1.0);
            shift = 1.0 - std::pow(v, power);
        }
        x[j] = std::clamp(y + shift * span, lo, hi);
    }
}

}  // namespace velmora::nsga2
