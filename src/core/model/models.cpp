// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/model/models.h"

#include <cctype>

namespace velmora {

// Creates the shared records and defines when they are equal. Comparison runs from the portfolio
// through its positions to the options, following the pointers, so two separately built records
// with the same contents are equal. Contract identity is a narrower question that leaves quotes
// out.
OptionPtr make_option(std::string ticker, double strike, Date expiry, std::string option_type,
                      double premium) {
    auto o = std::make_shared<Option>();
    o->ticker = std::move(ticker);
    o->strike = strike;
    o->expiry = expiry;
    o->option_type = std::move(option_type);
    o->premium = premium;
    return o;
}

// The position shares the option rather than copying it, so a later change to that option shows
// through the position.
PositionPtr make_position(OptionPtr option, int contracts, bool is_pareto) {
    return std::make_shared<Position>(Position{std::move(option), contracts, is_pareto});
}

namespace {
template <typename T>
bool same_pointee(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
    // Covers the same record and two nulls; past the next line both pointers can be dereferenced.
    if (a == b) return true;
    if (!a || !b) return false;
    return *a == *b;
}
}  // namespace

bool Position::operator==(const Position& other) const {
    return contracts == other.contracts && is_pareto == other.is_pareto &&
           same_pointee(option, other.option);
}

// Strikes must match exactly, and the option type is compared with regard to case, unlike in
// contract_key.
bool same_contract(const Option& a, const Option& b) {
    return a.ticker == b.ticker && a.expiry == b.expiry && a.strike == b.strike && a.option_type == b.option_type;
}

ContractKey contract_key(const Option& o) {
    std::string type = o.option_type;
    // tolower is undefined for negative values other than EOF, which a plain char may hold, hence
    // the unsigned cast.
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return {o.ticker, o.expiry, o.strike, type};
}

// Order matters: the same positions in another sequence are unequal.
bool same_positions(const std::vector<PositionPtr>& a, const std::vector<PositionPtr>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_pointee(a[i], b[i])) return false;
    return true;
}

// A defaulted comparison would compare the position pointers, not the records. A field added to
// the struct must be added here by hand.
bool OptimizedPortfolio::operator==(const OptimizedPortfolio& o) const {
    return same_positions(positions, o.positions) && total_premium == o.total_premium &&
           total_capital == o.total_capital && avg_delta == o.avg_delta &&
           total_delta == o.total_delta && num_contracts == o.num_contracts &&
           num_underlyings == o.num_underlyings && annualized_return == o.annualized_return &&
           delta_efficiency == o.delta_efficiency &&
           annualized_return_on_capital == o.annualized_return_on_capital &&
           max_margin == o.max_margin && pareto_rank == o.pareto_rank && is_pareto == o.is_pareto &&
           name == o.name;
}

}  // namespace velmora
