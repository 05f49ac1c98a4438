// SPDX-License-Identifier: GPL-3.0-or-later
#include "option_ev/portfolio_metrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "option_ev/metrics.h"

namespace velmora::ev {

namespace {

// Without paths a share is undefined, so the result is NaN, not 0.
double share(std::size_t count, std::size_t n) {
    return n ? static_cast<double>(count) / static_cast<double>(n) : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

// Element i of every position belongs to the same simulated path, so adding by index keeps the
// positions' joint behaviour. Each position needs n_paths values; without positions every total is
// 0.
std::vector<double> portfolio_pnl(const PortfolioPaths& paths) {
    std::vector<double> total(static_cast<std::size_t>(paths.n_paths), 0.0);
    for (const auto& position : paths.pnl)
        for (std::size_t i = 0; i < total.size(); ++i) total[i] += position[i];
    return total;
}

PortfolioRiskFigures portfolio_risk_figures(const PortfolioPaths& paths, double capital) {
    const std::vector<double> pnl = portfolio_pnl(paths);
    const std::size_t n = pnl.size();
    PortfolioRiskFigures f;

    Results results;
    results.pnl = pnl;
    // Only the copy inside results is moved away; pnl itself is read again below for the best case
    // and the tail.
    const MetricsReporter reporter(std::move(results));
    f.ev_mean = reporter.ev_mean();
    f.ev_median = reporter.ev_median();
    f.std_dev = reporter.std_dev();
    // The population deviation over √(n−1) equals the sample deviation over √n. A std_dev of 10 on
    // 101 paths gives 10 / √100 = 1. A single path gives 0 here.
    f.ev_standard_error = n > 1 ? f.std_dev / std::sqrt(static_cast<double>(n - 1)) : 0.0;
    f.prob_profit = reporter.prob_profit();
    f.var_95 = reporter.var_95();
    f.var_99 = reporter.var_99();
    f.cvar_95 = reporter.cvar_95();
    f.cvar_99 = reporter.cvar_99();
    f.worst_case = reporter.worst_case();
    // On an empty vector max_element returns end(), which must not be dereferenced, so best_case
    // stays absent.
    if (n) f.best_case = *std::max_element(pnl.begin(), pnl.end());
    f.capital = capital;
    if (capital > 0.0) f.ev_per_capital = f.ev_mean / capital;

    // Counts the stopped positions of each path, adding 1 for every position whose reason there is
    // STOP.
    std::vector<int> stops(n, 0);
    for (const auto& reasons : paths.reasons)
        for (std::size_t i = 0; i < n; ++i) stops[i] += reasons[i] == ExitReason::STOP;
    double stop_sum = 0.0;
    std::size_t half_stopped = 0;
    const auto positions = static_cast<int>(paths.reasons.size());
    for (int s : stops) {
        stop_sum += s;
        // Doubling s avoids rounding half of an odd count: with 3 positions, 2 stops count (4 >=
        // 3) and 1 does not (2 < 3).
        half_stopped += positions > 0 && 2 * s >= positions;
    }
    f.expected_stops = n ? stop_sum / static_cast<double>(n) : std::numeric_limits<double>::quiet_NaN();
    f.prob_half_stopped = share(half_stopped, n);

    // The tail is the set CVaR 95 % averages over, so the positions' tail means add up to it.
    const double tail_level = f.var_95.value_or(std::numeric_limits<double>::quiet_NaN());
    // Holds path indices, so each position can be averaged over the portfolio's worst paths and
    // not over its own. Paths tied with the level are included. If var_95 is absent the level is
    // NaN, every comparison fails, and the tail means become NaN.
    std::vector<std::size_t> tail;
    for (std::size_t i = 0; i < n; ++i)
        if (pnl[i] <= tail_level) tail.push_back(i);
    // Relies on paths.reasons having the same position and path order as paths.pnl.
    for (std::size_t j = 0; j < paths.pnl.size(); ++j) {
        const auto& x = paths.pnl[j];
        PositionRiskFigures p;
        double sum = 0.0;
        std::size_t stopped = 0;
        for (std::size_t i = 0; i < n; ++i) {
            sum += x[i];
            stopped += paths.reasons[j][i] == ExitReason::STOP;
        }
        p.ev_mean = n ? sum / static_cast<double>(n) : std::numeric_limits<double>::quiet_NaN();
        p.prob_stop = share(stopped, n);
        double tail_sum = 0.0;
        for (std::size_t i : tail) tail_sum += x[i];
        p.tail_mean_pnl = tail.empty() ? std::numeric_limits<double>::quiet_NaN()
                                       : tail_sum / static_cast<double>(tail.size());
        f.positions.push_back(p);
    }
    return f;
}

}  // namespace velmora::ev
