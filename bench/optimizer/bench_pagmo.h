// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Our NSGA-II against pagmo's nsga2 on the same portfolio problem, initial population,
// population size and number of generations. pagmo's nsga2 knows no constraints, so there the
// violation is added to both objectives as a penalty.

#include "core/model/models.h"
#include "core/portfolio/optimization_settings.h"

namespace velmora::bench {

struct PagmoTiming {
    double ours_ms = 0.0;
    double pagmo_ms = 0.0;
    // Hypervolume of each run's feasible final candidates, against one reference point: the worst
    // value of either objective over both sets, moved out by 1 % of its range. Speed bought with
    // less search shows up as a smaller figure.
    double ours_hypervolume = 0.0;
    double pagmo_hypervolume = 0.0;
    int pop_size = 0;  // pagmo wants a multiple of 4: the settings' size rounded up
    int n_gen = 0;     // the initial population counting as the first generation, for both
};

PagmoTiming time_against_pagmo(const Portfolio& options, OptimizationSettings settings, int repeats);

}  // namespace velmora::bench
