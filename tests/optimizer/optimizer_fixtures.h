// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small option sets and portfolios for the optimizer tests.

#include <optional>
#include <string>
#include <vector>

#include "core/model/models.h"

namespace velmora::test {

// Builds put options, positions and portfolios for the optimizer tests from a ticker, a strike and
// a few optional figures. portfolio_of calls positions_of, which calls option_of for each
// OptionFields; figures builds a finished record directly, without going through options.
struct OptionFields {
    std::string ticker;
    double strike;
    // Members are filled by position: {"KO", 45.0} sets ticker and strike and leaves these
    // defaults, so a new member belongs at the end.
    double premium = 1.0;
    std::optional<double> delta = -0.2;
    std::optional<int> dte = 30;
    std::optional<double> annualized_return = std::nullopt;
};

inline Date fixture_expiry() { return Date{std::chrono::year{2025}, std::chrono::month{1}, std::chrono::day{17}}; }

inline OptionPtr option_of(const OptionFields& s) {
    auto o = make_option(s.ticker, s.strike, fixture_expiry(), "put", s.premium);
    o->delta = s.delta;
    // Taken from the fields, not worked out from the fixed expiry, so it does not change with the
    // day of the run.
    o->dte = s.dte;
    o->annualized_return = s.annualized_return;
    return o;
}

inline std::vector<PositionPtr> positions_of(const std::vector<OptionFields>& fields) {
    std::vector<PositionPtr> out;
    for (const auto& s : fields) out.push_back(make_position(option_of(s), 1));
    return out;
}

inline Portfolio portfolio_of(const std::vector<OptionFields>& fields) { return Portfolio{positions_of(fields)}; }

// A portfolio record with just the figures the fronts and TOPSIS read.
inline OptimizedPortfolioPtr figures(double total_delta, double return_on_capital,
                                     std::vector<PositionPtr> positions = {}, double total_capital = 0.0) {
    auto p = std::make_shared<OptimizedPortfolio>();
    p->total_delta = total_delta;
    p->annualized_return_on_capital = return_on_capital;
    p->positions = std::move(positions);
    p->total_capital = total_capital;
    return p;
}

}  // namespace velmora::test
