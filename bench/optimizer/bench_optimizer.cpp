// SPDX-License-Identifier: GPL-3.0-or-later
// Wall time of optimize_portfolio against its speed targets, and (when pagmo is installed) our
// NSGA-II against pagmo's on the same problem. Run it on a quiet machine:
//   build/bin/bench_optimizer [repeats]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_options.h"
#include "core/portfolio/portfolio_optimizer.h"
#include "core/portfolio/quick_optimization.h"
#include "timing.h"
#ifdef VELMORA_BENCH_PAGMO
#include "bench_pagmo.h"
#endif

using namespace velmora;

namespace {

// Times optimize_portfolio on a fixed set of cases, holds each time against its target and turns
// the outcome into the exit code, so a script can notice a missed target. The second loop,
// compiled only with VELMORA_BENCH_PAGMO, goes over the same cases and only informs: its figures
// do not touch the exit code.
constexpr int DEFAULT_REPEATS = 15;
constexpr double QUICK_CAPITAL = 50000.0;
constexpr std::size_t SCALED_OPTION_COUNT = 500;

struct Case {
    const char* name;
    Portfolio options;
    OptimizationSettings settings;
    double target_ms;
};

}  // namespace

int main(int argc, char** argv) {
    // std::atoi gives 0 for text that is not a number, and the max lifts that and negative values
    // to one run.
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : DEFAULT_REPEATS;
    const Portfolio test = bench::test_options();
    OptimizationSettings panel;  // the panel's defaults: population 80, 50 generations

    // The option sets are built here, outside the timed calls.
    const Case cases[] = {
        {"quick settings 250x150, 100 test options", test, quick_optimization_settings(QUICK_CAPITAL), 150.0},
        {"panel defaults 80x50, 100 test options", test, panel, 20.0},
        {"quick settings 250x150, 500 options", bench::scaled_options(SCALED_OPTION_COUNT),
         quick_optimization_settings(QUICK_CAPITAL), 1000.0},
    };

    std::printf("optimize_portfolio, median of %d runs\n", repeats);
    std::printf("%-44s %10s %10s %12s  %s\n", "case", "median ms", "target ms", "portfolios", "");
    bool all_met = true;
    for (const auto& c : cases) {
        // Set anew by each run, so the row shows the count from the last one.
        std::size_t found = 0;
        const double ms = bench::median_ms([&] { found = optimize_portfolio(c.options, c.settings).portfolios.size(); },
                                           repeats);
        // Strictly below: a median of exactly 20 ms misses a 20 ms target.
        const bool met = ms < c.target_ms;
        all_met = all_met && met;
        std::printf("%-44s %10.2f %10.0f %12zu  %s\n", c.name, ms, c.target_ms, found, met ? "ok" : "MISSED");
    }

#ifdef VELMORA_BENCH_PAGMO
    std::printf("\nNSGA-II alone against pagmo's nsga2 (same problem, initial population and generations)\n");
    std::printf("(hypervolume of the feasible final candidates, one reference point per row; larger is better)\n");
    std::printf("%-44s %10s %10s %12s %12s %12s\n", "case", "ours ms", "pagmo ms", "pagmo/ours", "ours hv",
                "pagmo hv");
    for (const auto& c : cases) {
        const auto t = bench::time_against_pagmo(c.options, c.settings, repeats);
        const std::string name = std::to_string(t.pop_size) + "x" + std::to_string(t.n_gen) + ", " +
                                 std::to_string(c.options.positions.size()) + " options";
        // The ratio is pagmo's time over ours, so above 1 ours is faster: 30 ms against 20 ms
        // prints 1.50.
        std::printf("%-44s %10.2f %10.2f %12.2f %12.6f %12.6f\n", name.c_str(), t.ours_ms, t.pagmo_ms,
                    t.pagmo_ms / t.ours_ms, t.ours_hypervolume, t.pagmo_hypervolume);
    }
#else
    std::printf("\n(pagmo not found at configure time: no comparison row)\n");
#endif
    return all_met ? 0 : 1;
}
