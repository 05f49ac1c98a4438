// SPDX-License-Identifier: GPL-3.0-or-later
#include "option_ev/portfolio_risk.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <thread>

#include "core/support/i18n.h"
#include "core/support/number_format.h"

namespace velmora::ev {

namespace {

// A missing, infinite, NaN, zero or negative spot does not count as the position's own price.
bool usable_spot(const Option& o) { return o.spot_price && std::isfinite(*o.spot_price) && *o.spot_price > 0.0; }

// "KO 55.0 2025-03-21", as error texts name a position.
std::string position_name(const Option& o) {
    return o.ticker + " " + format_short(o.strike) + " " + format_date(o.expiry);
}

std::string tr_text(const char* key, const char* text) { return i18n::tr(key, text).toStdString(); }

// The first figure that is not a finite number, by its name in the command line's output.
std::optional<std::string> first_unusable(const PortfolioRiskFigures& f) {
    // Plain doubles become engaged optionals here, so one test covers both absent and non-finite
    // figures. When several are bad, the earliest in this list is named.
    const std::pair<const char*, std::optional<double>> figures[] = {
        {"ev_mean", f.ev_mean},   {"ev_median", f.ev_median}, {"std_dev", f.std_dev},
        {"var_95", f.var_95},     {"var_99", f.var_99},       {"cvar_95", f.cvar_95},
        {"cvar_99", f.cvar_99},   {"worst_case", f.worst_case}, {"best_case", f.best_case},
        {"prob_profit", f.prob_profit}, {"expected_stops", f.expected_stops}};
    for (const auto& [name, value] : figures)
        if (!value || !std::isfinite(*value)) return name;
    // A bad figure of any position is reported under the one name "positions", without telling
    // which position it was.
    for (const auto& p : f.positions)
        if (!std::isfinite(p.ev_mean) || !std::isfinite(p.tail_mean_pnl)) return std::string("positions");
    return std::nullopt;
}

}  // namespace

// Null entries and positions without an option are dropped, so indices in the result can differ
// from those in the input.
std::vector<RiskPosition> risk_positions(const std::vector<PositionPtr>& positions) {
    std::vector<RiskPosition> out;
    for (const auto& p : positions)
        if (p && p->option) out.push_back({*p->option, p->contracts});
    return out;
}

// A strike of 55 with 2 contracts ties up 55 × 100 × 2 = 11,000 dollars.
double portfolio_capital(const std::vector<RiskPosition>& positions) {
    double capital = 0.0;
    for (const auto& p : positions) capital += p.option.strike * CONTRACT_MULTIPLIER * p.contracts;
    return capital;
}

// Checks the input, prepares every position on its own, then groups them by ticker into shared
// underlyings and fills the walk plan. The first problem ends the preparation: the reason goes to
// `error` and nothing is returned, so one bad position rejects the whole portfolio.
std::optional<PreparedRisk> prepare_portfolio_risk(const std::vector<RiskPosition>& positions,
                                                   const RiskSettings& settings, Date today, std::string* error) {
    // `error` may be null, in which case the caller learns only that preparation failed.
    auto fail = [&](std::string text) -> std::optional<PreparedRisk> {
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    if (positions.empty()) return fail(tr_text("risk.error_no_positions", "The portfolio has no positions."));
    // Written as a negated range so that a NaN correlation is refused as well.
    if (!(settings.rho >= 0.0 && settings.rho <= RISK_MAX_RHO))
        return fail(tr_text("risk.error_rho", "The correlation must be from 0 to 0.95.") + " (" +
                    format_short(settings.rho) + ")");

    PreparedRisk out;
    PortfolioWalkPlan& walk = out.walk;
    // Tickers in alphabetical order, so that the order of the positions never changes a figure.
    std::map<std::string, std::vector<std::size_t>> by_ticker;
    // setups[j] belongs to positions[j]. The indices stay aligned because a position without a
    // setup returns at once instead of being skipped.
    std::vector<EvRunSetup> setups;
    for (std::size_t j = 0; j < positions.size(); ++j) {
        const RiskPosition& p = positions[j];
        if (p.contracts < 1)
            return fail(position_name(p.option) + ": " +
                        tr_text("risk.error_contracts", "the number of contracts must be at least 1."));
        std::string why;
        auto setup = prepare_ev_run(p.option, settings.params, today, settings.seed, &why);
        if (!setup) return fail(position_name(p.option) + ": " + why);
        setups.push_back(*setup);
        by_ticker[p.option.ticker].push_back(j);
    }
    out.capital = portfolio_capital(positions);

    walk.positions.resize(positions.size());
    for (const auto& [ticker, members] : by_ticker) {
        // Taken before the push_back below, so u is the index this ticker's underlying is about to
        // get.
        const std::size_t u = walk.underlyings.size();
        // Starts from the first member's figures. The list cannot be empty, since a ticker enters
        // the map only together with a position.
        RiskUnderlyingInfo info{ticker, setups[members.front()].S0, setups[members.front()].sigma,
                                static_cast<int>(members.size())};
        // The first member that carries a usable spot sets the price for the whole ticker; if none
        // does, the first member's S0 stays.
        const auto with_spot = std::find_if(members.begin(), members.end(),
                                            [&](std::size_t j) { return usable_spot(positions[j].option); });
        if (with_spot != members.end()) info.spot = setups[*with_spot].S0;
        // The contract-weighted mean; equal volatilities stay exactly what they were.
        double weighted = 0.0, contracts = 0.0;
        // Comparing each volatility with the first one avoids the rounding that a multiplication
        // and division could bring to equal values.
        bool all_equal = true;
        for (std::size_t j : members) {
            weighted += setups[j].sigma * positions[j].contracts;
            contracts += positions[j].contracts;
            all_equal = all_equal && setups[j].sigma == info.volatility;
        }
        // For example, 0.20 on 1 contract and 0.30 on 3 give (0.20 + 0.90) / 4 = 0.275. The
        // divisor is at least 1, as every position was checked to have a contract.
        if (!all_equal) info.volatility = weighted / contracts;

        walk.underlyings.push_back({info.spot, setups[members.front()].mu, info.volatility});
        out.underlyings.push_back(info);
        for (std::size_t j : members) {
            const EvRunSetup& s = setups[j];
            // Planned from the ticker's shared spot, not the position's own S0, so that all
            // positions on one underlying start from the same price. Writing to slot j keeps the
            // caller's order although the loop runs by ticker.
            walk.positions[j] = {plan_position(info.spot, s.contract, s.strategy, EV_DT), u, positions[j].contracts};
        }
    }
    // The check for an empty portfolio above guarantees that a first setup exists.
    const EvRunSetup& first = setups.front();
    walk.nu = first.nu;
    walk.dt = EV_DT;
    walk.rho = settings.rho;
    walk.seed = settings.seed;
    walk.n_paths = first.simulation.n_paths;
    // hardware_concurrency may return 0 when the count is unknown, so at least one worker is used.
    walk.workers = settings.workers > 0 ? settings.workers
                                        : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Only the pointer is passed on, so the caller's flag must live until the walk ends.
    walk.stop = settings.stop;
    return out;
}

// Prepares, walks and evaluates the portfolio, turning failures into an outcome with an error
// text. Callers must look at `error` before using the figures.
RiskOutcome run_portfolio_risk(const std::vector<RiskPosition>& positions, const RiskSettings& settings, Date today) {
    RiskOutcome out;
    try {
        auto prepared = prepare_portfolio_risk(positions, settings, today, &out.error);
        // The preparation has already written its reason into out.error.
        if (!prepared) return out;
        const PortfolioPaths paths = walk_portfolio(prepared->walk);
        out.figures = portfolio_risk_figures(paths, prepared->capital);
        if (const auto name = first_unusable(out.figures)) {
            // Clears the figures already stored, so an outcome with an error never carries partial
            // results. The name points into a separate string and survives the reset.
            out = RiskOutcome{};
            out.error = i18n::tr("ev.error_not_finite", "The simulation gave no finite value for %1.")
                            .arg(QString::fromStdString(*name))
                            .toStdString();
            return out;
        }
        out.pnl = portfolio_pnl(paths);
        out.underlyings = std::move(prepared->underlyings);
    } catch (const RunStopped& e) {
        // Placed before the general handler so that a stopped run is marked as stopped and can be
        // told apart from a failure.
        out = RiskOutcome{};
        out.error = e.what();
        out.stopped = true;
    } catch (const std::exception& e) {
        out = RiskOutcome{};
        out.error = e.what();
    }
    return out;
}

}  // namespace velmora::ev
