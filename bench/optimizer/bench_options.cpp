// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_options.h"

#include <algorithm>
#include <string>

#include "core/model/data_provider.h"
#include "core/model/date.h"
#include "core/support/random.h"

namespace velmora::bench {

namespace {
// Builds the portfolios the optimizer is timed on. The scaled set comes from a fixed seed, so its
// draws repeat from run to run, while the expiry dates count from today.
constexpr int SCALED_TICKERS = 20;
constexpr std::uint64_t SCALED_SEED = 7;
}  // namespace

Portfolio test_options() {
    Portfolio p;
    for (auto& o : get_pareto_test_options()) p.positions.push_back(make_position(std::move(o), 1));
    return p;
}

Portfolio scaled_options(std::size_t count) {
    Random rng(SCALED_SEED);
    std::vector<double> spots;
    for (int t = 0; t < SCALED_TICKERS; ++t) spots.push_back(rng.uniform(15.0, 400.0));
    const Date today = today_local();
    Portfolio p;
    for (std::size_t i = 0; i < count; ++i) {
        // The draws share one generator, so adding or reordering any changes all later options.
        const auto t = static_cast<std::size_t>(rng.integer(0, SCALED_TICKERS - 1));
        const double strike = spots[t] * rng.uniform(0.85, 0.98);
        const int dte = static_cast<int>(rng.integer(14, 56));
        const double r = rng.uniform(0.08, 0.40);
        // Before the noise of up to 6% either way, a return of 0.08 gives -0.05, 0.24 gives -0.30
        // and 0.40 gives -0.55.
        const double delta = std::clamp((-0.05 - 0.5 * (r - 0.08) / 0.32) * (1 + (rng.uniform() - 0.5) * 0.12), -0.55, -0.05);
        // A strike of 100, 30 days and a return of 0.24 give 1.97.
        const double bid = std::max(r * strike * dte / 365.0, 0.20);
        auto o = make_option("S" + std::to_string(t), strike, add_days(today, dte), "put", bid);
        o->delta = delta;
        o->dte = dte;
        o->annualized_return = r;
        o->bid = bid;
        p.positions.push_back(make_position(std::move(o), 1));
    }
    return p;
}

}  // namespace velmora::bench
