// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The initial population of a portfolio optimization. Instead of uniform contract counts it
// builds portfolios that look like what a trader would pick: a few tickers with one option each,
// sized to reach a capital target without passing the capital limit and topped up to the
// contract minimum; three in ten attempts take a random handful of options instead. Each
// candidate is then repaired towards the constraints and kept when it passes a loose check.

#include <cstddef>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/model/models.h"
#include "core/nsga2/nsga2.h"
#include "core/portfolio/optimization_settings.h"
#include "core/support/message.h"
#include "core/support/random.h"

namespace velmora {

// The random-subset construction cannot draw when there are no more options than min_contracts.
struct SamplingError : MessageError {
    using MessageError::MessageError;
};

class FeasiblePortfolioSampling {
public:
    // Only the options of the positions are read, in the order of the problem's variables.
    FeasiblePortfolioSampling(const std::vector<PositionPtr>& positions, const OptimizationSettings& settings);

    // n_samples rows of whole contract counts, equal for equal inputs. Throws SamplingError.
    nsga2::Matrix sample(std::size_t n_samples) const;

    // A copy of x moved towards the capital limit, the capital minimum and the limit per ticker.
    // It does not guarantee that every constraint holds.
    std::vector<double> _repair_solution(std::span<const double> x, Random& generator) const;

    // At least one contract and a capital of at most 1.1 × margin.
    bool _is_basic_feasible(std::span<const double> x) const;

    const std::vector<int>& upper_bounds() const { return upper_; }

    // The two constructions, filling an all-zero x; open to tests. The ticker-based one returns
    // false when it gives up (fewer tickers than min_underlyings); the random subset throws
    // SamplingError when there are no more options than min_contracts.
    bool _build_from_tickers(std::vector<double>& x, Random& rng) const;
    void _build_from_random_subset(std::vector<double>& x, Random& rng) const;

private:
    void _top_up_contracts(std::vector<double>& x, double& capital, long long& added, Random& rng) const;
    double _capital(std::span<const double> x) const;

    OptimizationSettings settings_;
    std::vector<double> cost_;
    std::vector<int> upper_;
    std::vector<std::vector<std::size_t>> ticker_groups_;
};

}  // namespace velmora
