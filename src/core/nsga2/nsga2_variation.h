// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Variation in NSGA-II (see nsga2.h): simulated binary crossover (K. Deb, R. B. Agrawal 1995)
// and polynomial mutation (K. Deb, M. Goyal 1996) on real values, each followed by the rounding
// repair that brings a child back to whole numbers within its bounds. Internal to the NSGA-II
// module; exposed for tests.

#include <cstddef>
#include <vector>

#include "core/nsga2/nsga2.h"
#include "core/support/random.h"

namespace velmora::nsga2 {

class Variation {
public:
    // Keeps references: both must outlive the object.
    Variation(const Problem& problem, const Config& config);

    // Two children of two parents: crossover, repair of both; then mutation and repair of each.
    // Children are whole numbers within the bounds. Draws from `rng` in a fixed order.
    void breed(const double* p1, const double* p2, double* c1, double* c2, Random& rng) const;

    // SBX with probability crossover_probability per mating (otherwise copies of the parents),
    // then per differing variable with crossover_variable_probability; results stay in bounds.
    void crossover(const double* p1, const double* p2, double* c1, double* c2, Random& rng) const;
    // Polynomial mutation with probability mutation_probability per child, then per variable.
    void mutate(double* x, Random& rng) const;
    // Nearest whole number (halves to even), clamped into the bounds; -0 becomes 0.
    void repair(double* x) const;

private:
    double sbx_spread(double u, double alpha) const;

    const Problem& p_;
    const Config& c_;
    const std::size_t n_var_;
    const double mutation_variable_probability_;
};

}  // namespace velmora::nsga2
