// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Figures of a portfolio simulation: the portfolio's P&L per path (the sum of its positions'),
// with the figures of the single-option run where one exists (mean, median, standard deviation,
// probability of profit, VaR and CVaR as levels of the P&L, worst case), and what only a
// portfolio has: the capital it ties up, how many positions end by stop, and what each position
// contributes on average and in the portfolio's worst paths.

#include <optional>
#include <vector>

#include "option_ev/portfolio_walk.h"

namespace velmora::ev {

struct PositionRiskFigures {
    double ev_mean = 0.0;        // dollars, all contracts
    double prob_stop = 0.0;      // share of paths ended by the stop-loss
    // Mean over the portfolio's worst 5 % of paths: those at or below its 5th percentile, the
    // paths CVaR 95 % averages over. The positions' tail means add up to cvar_95.
    double tail_mean_pnl = 0.0;

    bool operator==(const PositionRiskFigures&) const = default;
};

struct PortfolioRiskFigures {
    double ev_mean = 0.0;
    double ev_standard_error = 0.0;  // sample standard deviation / √n
    double ev_median = 0.0;
    double std_dev = 0.0;  // population, as in the single-option run
    double prob_profit = 0.0;
    std::optional<double> var_95, var_99, cvar_95, cvar_99, worst_case, best_case;
    double capital = 0.0;                 // Σ strike × 100 × contracts
    std::optional<double> ev_per_capital;  // absent without capital
    double expected_stops = 0.0;          // positions ended by stop, per path on average
    double prob_half_stopped = 0.0;       // share of paths on which at least half the positions stop
    std::vector<PositionRiskFigures> positions;

    bool operator==(const PortfolioRiskFigures&) const = default;
};

// Σ over positions of their P&L, per path.
std::vector<double> portfolio_pnl(const PortfolioPaths& paths);

// `capital` is the portfolio's, in dollars.
PortfolioRiskFigures portfolio_risk_figures(const PortfolioPaths& paths, double capital);

}  // namespace velmora::ev
