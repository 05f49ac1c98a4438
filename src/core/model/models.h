// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records passed between scanner, test data, optimizer, recommendation and interface.
// They hold data only. Records are shared by reference (the manual portfolio holds the very
// Position records of the scanned set) and compare by value: equality looks through the
// shared pointers at the records they point to.

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "core/model/date.h"

namespace velmora {

inline constexpr int SHARES_PER_CONTRACT = 100;

struct Option {
    std::string ticker;
    double strike = 0.0;
    Date expiry{};
    std::string option_type;
    double premium = 0.0;
    std::optional<double> delta;
    std::optional<double> gamma;
    std::optional<double> theta;
    std::optional<double> vega;
    std::optional<double> spot_price;
    std::optional<int> dte;
    std::optional<double> annualized_return;
    std::optional<double> bid;
    std::optional<double> ask;
    std::optional<double> implied_volatility;
    std::optional<long long> open_interest;
    std::optional<std::string> delta_source;
    std::optional<std::string> data_source;
    // What a put seller screens by (option_figures.h), and the ticker's volatility context
    // (volatility.h); absent where they cannot be computed.
    std::optional<double> break_even;
    std::optional<double> cushion;
    std::optional<double> prob_otm;
    std::optional<double> prob_touch;
    std::optional<double> expected_move;
    std::optional<double> iv_rank;
    std::optional<double> iv_percentile;

    bool operator==(const Option&) const = default;
};
using OptionPtr = std::shared_ptr<Option>;

OptionPtr make_option(std::string ticker, double strike, Date expiry, std::string option_type,
                      double premium);

// The same contract: ticker, expiry, strike and option type agree (quotes may differ).
bool same_contract(const Option& a, const Option& b);

// The contract an option names as a key of sets and maps, for finding one named twice: ticker,
// expiry, strike and the option type without regard to case.
using ContractKey = std::tuple<std::string, Date, double, std::string>;
ContractKey contract_key(const Option& option);

struct Position {
    OptionPtr option;
    int contracts = 1;
    bool is_pareto = false;

    bool operator==(const Position& other) const;
};
using PositionPtr = std::shared_ptr<Position>;

PositionPtr make_position(OptionPtr option, int contracts, bool is_pareto = false);

// Element-wise value comparison of two position lists.
bool same_positions(const std::vector<PositionPtr>& a, const std::vector<PositionPtr>& b);

struct Portfolio {
    std::vector<PositionPtr> positions;

    bool operator==(const Portfolio& other) const { return same_positions(positions, other.positions); }
};
using PortfolioPtr = std::shared_ptr<Portfolio>;

struct OptimizedPortfolio {
    std::vector<PositionPtr> positions;
    double total_premium = 0.0;
    double total_capital = 0.0;
    double avg_delta = 0.0;
    double total_delta = 0.0;
    int num_contracts = 0;
    int num_underlyings = 0;
    double annualized_return = 0.0;
    double delta_efficiency = 0.0;
    double annualized_return_on_capital = 0.0;
    double max_margin = 0.0;
    int pareto_rank = 0;
    bool is_pareto = false;
    std::string name;

    bool operator==(const OptimizedPortfolio& other) const;
};
using OptimizedPortfolioPtr = std::shared_ptr<OptimizedPortfolio>;

// A portfolio choice: an optimized portfolio, or the manual portfolio ("custom").
struct CustomPortfolioChoice {
    bool operator==(const CustomPortfolioChoice&) const = default;
};
using PortfolioSelection = std::variant<CustomPortfolioChoice, OptimizedPortfolioPtr>;

}  // namespace velmora
