// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/portfolio/portfolio_optimizer.h"

#include <algorithm>
#include <exception>
#include <set>

#include "core/portfolio/feasible_sampling.h"
#include "core/nsga2/nsga2.h"
#include "core/support/number_format.h"
#include "core/portfolio/pareto_fronts.h"
#include "core/portfolio/portfolio_problem.h"
#include "core/portfolio/solution_portfolios.h"

namespace velmora {

namespace {

constexpr double CROSSOVER_PROBABILITY = 0.9;
constexpr double CROSSOVER_ETA = 15.0;
constexpr double MUTATION_PROBABILITY = 0.1;
constexpr double MUTATION_ETA = 20.0;

const char* const NO_POSITIONS_TEXT =
    "Keine Optionen zum Optimieren vorhanden. (0 Positionen übergeben – ggf. alle durch Scanner-Filter ausgefiltert.)";
const char* const RUN_FAILED_PREFIX = "NSGA-II Fehler: ";

struct Cancelled {};

// Checks the request once per generation, before its batch is evaluated.
void stop_when_cancelled(nsga2::Problem& problem, const std::atomic<bool>* cancel) {
    if (!cancel) return;
    problem.evaluate = [inner = std::move(problem.evaluate), cancel](const nsga2::Matrix& x, nsga2::Matrix& f,
                                                                     nsga2::Matrix& g) {
        if (cancel->load()) throw Cancelled{};
        inner(x, f, g);
    };
}

nsga2::Config run_config(const OptimizationSettings& settings) {
    nsga2::Config c;
    c.pop_size = settings.pop_size > 0 ? static_cast<std::size_t>(settings.pop_size) : 0;
    c.n_gen = settings.n_gen;
    c.seed = settings.seed;
    c.crossover_probability = CROSSOVER_PROBABILITY;
    c.crossover_eta = CROSSOVER_ETA;
    c.mutation_probability = MUTATION_PROBABILITY;
    c.mutation_eta = MUTATION_ETA;
    return c;
}

}  // namespace

std::vector<PositionPtr> _usable_options(const Portfolio& available_options, const OptimizationSettings& settings) {
    std::vector<PositionPtr> usable;
    for (const auto& position : available_options.positions) {
        if (!position || !position->option) continue;
        const Option& o = *position->option;
        if (o.delta && *o.delta >= settings.delta_min && *o.delta <= settings.delta_max && o.premium > 0.0 &&
            o.strike > 0.0)
            usable.push_back(position);
    }
    return usable;
}

std::vector<std::string> _impossible_settings(const std::vector<PositionPtr>& usable, const OptimizationSettings& s) {
    double total_cost = 0.0;
    std::set<std::string> tickers;
    for (const auto& p : usable) {
        total_cost += contract_cost(*p->option);
        tickers.insert(p->option->ticker);
    }
    std::vector<std::string> problems;
    if (s.min_capital > s.margin)
        problems.push_back("min_capital (" + format_short(s.min_capital) + ") > margin (" + format_short(s.margin) + ")");
    if (s.min_capital > total_cost)
        problems.push_back("min_capital (" + format_short(s.min_capital) + ") > Gesamtkosten aller Optionen (" +
                           format_fixed(total_cost, 0) + ")");
    if (s.min_contracts > static_cast<long long>(usable.size()))
        problems.push_back("min_contracts (" + std::to_string(s.min_contracts) + ") > verfügbare Optionen (" +
                           std::to_string(usable.size()) + ")");
    if (s.min_underlyings > static_cast<long long>(tickers.size()))
        problems.push_back("min_underlyings (" + std::to_string(s.min_underlyings) + ") > verfügbare Ticker (" +
                           std::to_string(tickers.size()) + ")");
    return problems;
}

std::string _possible_problems_text(const std::vector<std::string>& problems) {
    std::string text;
    for (std::size_t i = 0; i < problems.size(); ++i) text += (i == 0 ? "Mögliche Probleme: " : ", ") + problems[i];
    return text;
}

std::string _diagnose_empty_result(const std::vector<PositionPtr>& usable, const OptimizationSettings& s) {
    const std::string problems = _possible_problems_text(_impossible_settings(usable, s));
    return problems.empty() ? "NSGA-II fand keine Lösungen." : "NSGA-II fand keine Lösungen. " + problems;
}

std::string empty_result_problems(const Portfolio& available_options, const OptimizationSettings& settings) {
    return _possible_problems_text(_impossible_settings(_usable_options(available_options, settings), settings));
}

std::string no_portfolios_text(const Portfolio& available_options, const OptimizationSettings& settings) {
    const std::string problems = empty_result_problems(available_options, settings);
    return problems.empty() ? NO_PORTFOLIOS_TEXT : std::string(NO_PORTFOLIOS_TEXT) + " " + problems;
}

OptimizationResult optimize_portfolio(const Portfolio& available_options, const OptimizationSettings& settings,
                                      const std::atomic<bool>* cancel) {
    if (available_options.positions.empty()) return {{}, NO_POSITIONS_TEXT};
    const std::vector<PositionPtr> usable = _usable_options(available_options, settings);
    if (usable.empty())
        return {{}, "Keine Optionen im Delta-Bereich [" + format_short(settings.delta_min) + ", " +
                        format_short(settings.delta_max) + "]."};

    nsga2::Result run;
    try {
        PortfolioProblem problem(usable, settings);
        const FeasiblePortfolioSampling sampling(usable, settings);
        nsga2::Matrix initial = sampling.sample(static_cast<std::size_t>(std::max(settings.pop_size, 0)));
        nsga2::Problem nsga2_problem = problem.nsga2_problem();
        stop_when_cancelled(nsga2_problem, cancel);
        run = nsga2::minimize(nsga2_problem, run_config(settings), std::move(initial));
    } catch (const Cancelled&) {
        return {{}, OPTIMIZATION_CANCELLED_TEXT};
    } catch (const std::exception& e) {
        return {{}, RUN_FAILED_PREFIX + std::string(e.what())};
    }
    if (run.x.rows() == 0) return {{}, _diagnose_empty_result(usable, settings)};

    try {
        // Every solution may be dropped (too few positions, far over a limit): then the list is
        // empty without a text, and the callers say "No portfolios found."
        auto portfolios = _remove_duplicate_portfolios(_portfolios_from_solutions(usable, run.x, run.violation, settings));
        _compute_multiple_pareto_fronts(portfolios, MAX_PARETO_FRONTS);
        return {std::move(portfolios), std::nullopt};
    } catch (const std::exception& e) {
        return {{}, RUN_FAILED_PREFIX + std::string(e.what())};
    }
}

}  // namespace velmora
