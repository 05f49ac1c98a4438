// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/io/portfolio_json.h"

namespace velmora {

// Writes settings, criterion weights and optimized portfolios as complete JSON objects. Each
// function opens and closes its own object on the caller's writer, so the writer must stand where
// a value may come, such as after a key or inside an array. The order of the member calls is the
// order in the output.
void write_settings(JsonWriter& out, const OptimizationSettings& s) {
    out.begin_object()
        .member("margin", s.margin)
        .member("min_capital", s.min_capital)
        .member("fee_per_contract", s.fee_per_contract)
        .member("delta_max", s.delta_max)
        .member("delta_min", s.delta_min)
        .member("min_contracts", s.min_contracts)
        .member("min_underlyings", s.min_underlyings)
        .member("max_invest_per_underlying", s.max_invest_per_underlying)
        .member("pop_size", s.pop_size)
        .member("n_gen", s.n_gen)
        .member("seed", static_cast<long long>(s.seed))
        .end_object();
}

// The member names come from the criterion constants, so changing a constant also changes the
// JSON.
void write_weights(JsonWriter& out, const TopsisWeights& w) {
    out.begin_object()
        .member(CRITERION_RETURN, w.return_weight)
        .member(CRITERION_PROFIT_PROBABILITY, w.profit_probability_weight)
        .member(CRITERION_DIVERSIFICATION, w.diversification_weight)
        .end_object();
}

void write_optimized_portfolio(JsonWriter& out, const OptimizedPortfolio& p, const OptionNumber& option_number) {
    out.begin_object()
        .member("name", p.name)
        .member("pareto_rank", p.pareto_rank)
        .member("is_pareto", p.is_pareto)
        .member("total_premium", p.total_premium)
        .member("total_capital", p.total_capital)
        .member("avg_delta", p.avg_delta)
        .member("total_delta", p.total_delta)
        .member("num_contracts", p.num_contracts)
        .member("num_underlyings", p.num_underlyings)
        .member("annualized_return", p.annualized_return)
        .member("delta_efficiency", p.delta_efficiency)
        .member("annualized_return_on_capital", p.annualized_return_on_capital)
        .member("max_margin", p.max_margin);
    // JsonWriter has no overload for a list of positions, so the array is opened under its key and
    // filled by hand.
    out.key("positions").begin_array();
    for (const auto& pos : p.positions) {
        out.begin_object();
        // An empty std::function tests false, so the default argument leaves this member out.
        // Calling it without the test would throw std::bad_function_call.
        if (option_number) out.member("option", option_number(pos->option));
        out.member("ticker", pos->option->ticker)
            .member("strike", pos->option->strike)
            .member("expiry", format_date(pos->option->expiry))
            .member("contracts", pos->contracts)
            .end_object();
    }
    // The array must close before the object, because end_object throws while an array is open.
    out.end_array().end_object();
}

}  // namespace velmora
