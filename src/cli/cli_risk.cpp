// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <stdexcept>

#include "cli/cli_args.h"
#include "cli/cli_commands.h"
#include "cli/cli_ev_options.h"
#include "cli/cli_risk_input.h"
#include "core/io/json_writer.h"
#include "core/session/book_json.h"
#include "option_ev/portfolio_risk.h"

namespace velmora::cli {

namespace {

// Calculates the risk of one portfolio of options and prints the settings, the figures of the
// whole, the underlyings and the single positions as one JSON object. run_risk checks the options,
// takes the positions from a file or from the test optimization, runs the calculation and lets the
// helpers write a section each into the object it holds open. The text is printed in one go at the
// end, so a fault that throws earlier leaves standard output empty.
void write_settings(JsonWriter& out, const ev::RiskSettings& s) {
    out.begin_object().member("rho", s.rho).member("seed", static_cast<long long>(s.seed));
    write_ev_param_members(out, s.params);
    out.end_object();
}

// Adds to the object already open instead of nesting a new one, so the figures sit at the top
// level beside settings and positions.
void write_figures(JsonWriter& out, const ev::PortfolioRiskFigures& f) {
    out.member("ev_mean", f.ev_mean)
        .member("ev_standard_error", f.ev_standard_error)
        .member("ev_median", f.ev_median)
        .member("std_dev", f.std_dev)
        .member("prob_profit", f.prob_profit)
        .member("var_95", f.var_95)
        .member("var_99", f.var_99)
        .member("cvar_95", f.cvar_95)
        .member("cvar_99", f.cvar_99)
        .member("worst_case", f.worst_case)
        .member("best_case", f.best_case)
        .member("capital", f.capital)
        .member("ev_per_capital", f.ev_per_capital)
        .member("expected_stops", f.expected_stops)
        .member("prob_half_stopped", f.prob_half_stopped);
}

void write_underlyings(JsonWriter& out, const std::vector<ev::RiskUnderlyingInfo>& underlyings) {
    out.key("underlyings").begin_array();
    for (const auto& u : underlyings)
        out.begin_object()
            .member("ticker", u.ticker)
            .member("spot", u.spot)
            .member("volatility", u.volatility)
            .member("positions", u.positions)
            .end_object();
    out.end_array();
}

void write_positions(JsonWriter& out, const std::vector<ev::RiskPosition>& positions,
                     const std::vector<ev::PositionRiskFigures>& figures) {
    out.key("positions").begin_array();
    // positions[j] and figures[j] belong together by index alone, so both lists must keep the same
    // order. The loop stops at the shorter one: 3 positions with 2 figures give 2 entries.
    for (std::size_t j = 0; j < positions.size() && j < figures.size(); ++j) {
        const Option& o = positions[j].option;
        out.begin_object()
            .member("ticker", o.ticker)
            .member("strike", o.strike)
            .member("expiry", format_date(o.expiry))
            .member("contracts", positions[j].contracts)
            .member("premium", o.premium)
            .member("ev_mean", figures[j].ev_mean)
            .member("prob_stop", figures[j].prob_stop)
            .member("tail_mean_pnl", figures[j].tail_mean_pnl)
            .end_object();
    }
    out.end_array();
}

}  // namespace

int run_risk(const CommandArgs& argv) {
    Args args(argv, {"test"});
    // An option read further down must also be in this set, or reject_unknown refuses it first.
    std::set<std::string> known = ev_param_flag_names();
    known.insert({"positions", "test", "portfolio", "rho", "seed", "pnl"});
    args.reject_unknown(known);

    const bool test = args.flag("test");
    // Equal values mean both sources or neither, so past this line exactly one of them is given.
    if (test == args.has("positions")) throw UsageError("give either --positions FILE|- or --test [--portfolio NAME]");
    if (!test && args.has("portfolio")) throw UsageError("--portfolio names a portfolio of the test data (--test)");

    // The settings are read ahead of the positions, so a rho outside its limits ends the command
    // before a file is read or the test optimization runs.
    ev::RiskSettings settings;
    settings.params = ev_params_option(args);
    settings.rho = args.number("rho", ev::RISK_DEFAULT_RHO, 0.0, ev::RISK_MAX_RHO);
    settings.seed = seed_option(args);

    NamedPositions input;
    if (test) input = test_portfolio(args.text("portfolio", ""));
    else input.positions = risk_positions_from_json(read_input(*args.text("positions"), "positions"), "positions");

    const ev::RiskOutcome outcome = ev::run_portfolio_risk(input.positions, settings, today_local());
    if (!outcome.ok()) throw std::runtime_error(outcome.error);
    // Comes before the JSON output: if writing this file throws, nothing has been printed.
    if (auto path = args.text("pnl")) write_sorted_pnl(*path, outcome.pnl);

    JsonWriter out;
    out.begin_object();
    out.key("portfolio");
    // Positions from a file leave the name empty, which becomes null.
    if (input.name.empty()) out.null();
    else out.value(input.name);
    out.key("settings");
    write_settings(out, settings);
    write_figures(out, outcome.figures);
    write_underlyings(out, outcome.underlyings);
    // The same list that went into the calculation, as the pairing by index requires.
    write_positions(out, input.positions, outcome.figures.positions);
    out.end_object();
    std::cout << out.str() << "\n";
    return 0;
}

}  // namespace velmora::cli
