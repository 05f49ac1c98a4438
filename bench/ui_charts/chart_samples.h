// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Data for the chart timings and the chart gallery.

#include <vector>

#include "core/model/models.h"

namespace velmora::bench {

// `count` options with their return/risk front marked: the 100 test options for 100, else the
// scaled synthetic set.
PortfolioPtr marked_options(int count);

// `per_front` portfolios on each of three fronts, interleaved in list order as an optimizer
// returns them, with five positions each.
std::vector<OptimizedPortfolioPtr> three_fronts(int per_front);

// A real run over the test options with the default settings, its recommendation over front 1,
// and a manual portfolio of three options.
struct OptimizerSample {
    PortfolioPtr options;
    std::vector<OptimizedPortfolioPtr> portfolios;
    OptimizedPortfolioPtr recommendation;
    OptimizedPortfolioPtr custom;
};
OptimizerSample optimizer_sample();

}  // namespace velmora::bench
