// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings of one portfolio optimization run. The record does not check its values: the
// settings panel limits them, and the quick optimization derives its own from one capital figure.

#include <cstdint>

namespace velmora {

struct OptimizationSettings {
    double margin = 50000.0;                      // dollars: the capital limit of a portfolio
    double min_capital = 0.0;                     // dollars: the least capital a portfolio should tie up
    double fee_per_contract = 2.0;                // dollars per contract, deducted from the premium
    double delta_max = -0.05;                     // upper end of the admitted option deltas (inclusive)
    double delta_min = -0.4;                      // lower end (inclusive)
    int min_contracts = 3;                        // fewest contracts, and fewest distinct options
    int min_underlyings = 2;                      // fewest distinct tickers
    double max_invest_per_underlying = 15000.0;   // dollars per ticker
    int pop_size = 80;                            // NSGA-II population size
    int n_gen = 50;                               // NSGA-II generations, the initial population counting as the first
    std::uint64_t seed = 42;                      // seed of the initial sampling and of NSGA-II

    bool operator==(const OptimizationSettings&) const = default;
};

}  // namespace velmora
