// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The problem NSGA-II solves for a portfolio: one whole-number variable per usable option (its
// number of contracts), two minimized objectives (minus the annualized net return on capital,
// minus the contract-weighted profit probability) and one constraint value that sums every
// violation (capital limit and minimum, number of underlyings, capital per ticker).

#include <cstddef>
#include <vector>

#include "core/model/models.h"
#include "core/nsga2/nsga2.h"
#include "core/portfolio/optimization_settings.h"

namespace velmora {

inline constexpr int MAX_CONTRACTS_PER_OPTION = 50;
// Stands in for an absent or zero dte when averaging days to expiry.
inline constexpr int DEFAULT_DTE_DAYS = 30;
// Weight of a shortfall against the capital minimum (per dollar) and the underlying minimum (per
// ticker), so that these dominate the dollar-weighted excesses.
inline constexpr double SHORTFALL_WEIGHT = 10000.0;
// Second objective of a candidate with too few positions; regular values lie between -1 and 0.
inline constexpr double TOO_FEW_POSITIONS_OBJECTIVE = 1000000.0;

// Capital that one contract ties up: strike × 100 dollars.
double contract_cost(const Option& option);
// The whole part of margin ÷ cost, kept between 1 and MAX_CONTRACTS_PER_OPTION.
int contract_upper_bound(double cost, double margin);
// The option's dte, with absent or 0 counted as DEFAULT_DTE_DAYS.
int effective_dte(const Option& option);
// premium ÷ capital × (365 ÷ average dte); 0 when the capital is not positive or the average is 0.
double return_on_capital(double total_premium, double total_capital, double average_dte);

class PortfolioProblem {
public:
    static constexpr std::size_t N_OBJ = 2;
    static constexpr std::size_t N_CONSTR = 1;

    // Only the options of the positions are read.
    PortfolioProblem(const std::vector<PositionPtr>& positions, const OptimizationSettings& settings);

    std::size_t n_var() const { return cost_.size(); }
    const std::vector<double>& lower() const { return lower_; }
    const std::vector<double>& upper() const { return upper_; }

    // One row of x per candidate, one column per option. Entries are rounded to whole numbers
    // (halves to even) first. Fills f (rows × 2) and g (rows × 1); needs no allocation.
    void evaluate(const nsga2::Matrix& x, nsga2::Matrix& f, nsga2::Matrix& g);

    // The problem as NSGA-II takes it; it refers to this object, which must outlive the run.
    nsga2::Problem nsga2_problem();

private:
    OptimizationSettings settings_;
    std::vector<double> cost_, net_premium_, dte_, profit_weight_, lower_, upper_;
    std::vector<char> has_delta_;
    std::vector<int> ticker_;
    // Per-row scratch: capital per ticker and the tickers a row touched.
    std::vector<double> ticker_capital_;
    std::vector<char> ticker_touched_;
    std::vector<int> touched_;
};

}  // namespace velmora
