// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/portfolio/portfolio_problem.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace velmora {

// Scores candidate portfolios for NSGA-II. The constructor flattens the options into parallel
// vectors in which index j stands for the same option, and evaluate works on these numbers alone.
// The per-ticker scratch members are shared by all rows and calls and must be zero again after
// each row, so one object cannot evaluate on two threads at once. The free functions also serve
// the conversion into portfolios, which keeps capital, days and return consistent between search
// and result.
double contract_cost(const Option& option) { return option.strike * SHARES_PER_CONTRACT; }

int contract_upper_bound(double cost, double margin) {
    const double whole = std::trunc(margin / cost);
    // A margin of 20000 and a cost of 5000 give 4; a margin of 3000 gives 0, raised to 1; a margin
    // of 1000000 gives 200, cut to 50. An option dearer than the margin can thus still be chosen,
    // and evaluate then adds the excess as a violation. Clamping before the cast keeps a huge
    // quotient from overflowing int.
    const double bounded = std::max(1.0, std::min(std::max(whole, 0.0), double{MAX_CONTRACTS_PER_OPTION}));
    return static_cast<int>(bounded);
}

int effective_dte(const Option& option) {
    return option.dte && *option.dte != 0 ? *option.dte : DEFAULT_DTE_DAYS;
}

double return_on_capital(double total_premium, double total_capital, double average_dte) {
    // The negated comparison also catches a NaN capital.
    if (!(total_capital > 0.0) || average_dte == 0.0) return 0.0;
    return total_premium / total_capital * (DAYS_PER_YEAR / average_dte);
}

PortfolioProblem::PortfolioProblem(const std::vector<PositionPtr>& positions, const OptimizationSettings& settings)
    : settings_(settings) {
    std::unordered_map<std::string, int> ticker_index;
    for (const auto& position : positions) {
        const Option& o = *position->option;
        const double cost = contract_cost(o);
        cost_.push_back(cost);
        net_premium_.push_back(o.premium * SHARES_PER_CONTRACT - settings.fee_per_contract);
        dte_.push_back(effective_dte(o));
        has_delta_.push_back(o.delta.has_value());
        profit_weight_.push_back(o.delta ? 1.0 - std::abs(*o.delta) : 0.0);
        lower_.push_back(0.0);
        upper_.push_back(contract_upper_bound(cost, settings.margin));
        // A known ticker keeps its number and a new one gets the current count, so tickers A, B, A
        // become 0, 1, 0.
        const auto [it, added] = ticker_index.emplace(o.ticker, static_cast<int>(ticker_index.size()));
        ticker_.push_back(it->second);
    }
    ticker_capital_.assign(ticker_index.size(), 0.0);
    ticker_touched_.assign(ticker_index.size(), 0);
    touched_.reserve(ticker_index.size());
}

void PortfolioProblem::evaluate(const nsga2::Matrix& x, nsga2::Matrix& f, nsga2::Matrix& g) {
    const std::size_t n = n_var();
    const double min_contracts = settings_.min_contracts;
    for (std::size_t r = 0; r < x.rows(); ++r) {
        const double* row = x.row(r);
        int positions = 0;
        double contracts = 0, capital = 0, premium = 0, dte_sum = 0, profit_sum = 0, profit_contracts = 0;
        touched_.clear();
        for (std::size_t j = 0; j < n; ++j) {
            const double c = nsga2::round_to_whole(row[j]);
            if (!(c > 0.0)) continue;
            ++positions;
            contracts += c;
            const double position_capital = cost_[j] * c;
            capital += position_capital;
            premium += net_premium_[j] * c;
            // Added once per position, not per contract: ten contracts at 20 days and one at 40
            // average 30.
            dte_sum += dte_[j];
            if (has_delta_[j]) {
                profit_sum += profit_weight_[j] * c;
                profit_contracts += c;
            }
            const int t = ticker_[j];
            if (!ticker_touched_[t]) {
                ticker_touched_[t] = 1;
                touched_.push_back(t);
            }
            ticker_capital_[t] += position_capital;
        }

        double violation = 0.0;
        auto add = [&violation](double v) {
            if (v > 0.0) violation += v;
        };
        if (positions < settings_.min_contracts) {
            f(r, 0) = 0.0;
            f(r, 1) = TOO_FEW_POSITIONS_OBJECTIVE;
            g(r, 0) = min_contracts - contracts;
        } else {
            // With no positions, possible when min_contracts is 0 or less, the average is 0 / 0,
            // but return_on_capital returns 0 for the zero capital before using it.
            f(r, 0) = -return_on_capital(premium, capital, dte_sum / positions);
            f(r, 1) = -(profit_contracts > 0.0 ? profit_sum / profit_contracts : 0.0);
            add(capital - settings_.margin);
            add(SHORTFALL_WEIGHT * (settings_.min_capital - capital));
            // One missing ticker adds 10000, as does a capital shortfall of one dollar, while one
            // dollar above the margin adds 1.
            add(SHORTFALL_WEIGHT * (settings_.min_underlyings - static_cast<double>(touched_.size())));
            for (int t : touched_) add(ticker_capital_[t] - settings_.max_invest_per_underlying);
            g(r, 0) = violation;
        }
        // Clears just the entries this row used; left in place, their capital would count towards
        // the next row.
        for (int t : touched_) {
            ticker_capital_[t] = 0.0;
            ticker_touched_[t] = 0;
        }
    }
}

nsga2::Problem PortfolioProblem::nsga2_problem() {
    nsga2::Problem p;
    p.n_var = n_var();
    p.n_obj = N_OBJ;
    p.n_constr = N_CONSTR;
    p.lower = lower_;
    p.upper = upper_;
    p.evaluate = [this](const nsga2::Matrix& x, nsga2::Matrix& f, nsga2::Matrix& g) { evaluate(x, f, g); };
    return p;
}

}  // namespace velmora
