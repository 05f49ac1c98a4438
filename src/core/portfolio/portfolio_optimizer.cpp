// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/portfolio/portfolio_optimizer.h"

#include <algorithm>
#include <exception>
#include <set>

#include "core/portfolio/feasible_sampling.h"
#include "core/nsga2/nsga2.h"
#include "core/support/message_text.h"
#include "core/portfolio/pareto_fronts.h"
#include "core/portfolio/portfolio_problem.h"
#include "core/portfolio/solution_portfolios.h"

namespace velmora {

namespace {

// Reduces the offered positions to usable options, has NSGA-II search for contract counts and
// turns the resulting rows into portfolios with marked Pareto fronts. Column j of a decision row
// means usable[j] both in the problem and in the conversion, so that list must keep its order and
// length in between. Cancellation leaves the run as an exception thrown inside the evaluate
// callback, and optimize_portfolio turns it, like other failures, into an error message. The check
// for impossible settings explains an empty result afterwards; it does not stop a run from
// starting.
constexpr double CROSSOVER_PROBABILITY = 0.9;
constexpr double CROSSOVER_ETA = 15.0;
constexpr double MUTATION_PROBABILITY = 0.1;
constexpr double MUTATION_ETA = 20.0;

Message run_failed(const std::exception& e) { return {MessageCode::OptRunFailed, {{"description", message_of(e)}}}; }

// Has no std::exception base, so a handler for std::exception does not catch it and a cancelled
// run is not reported as OptRunFailed.
struct Cancelled {};

// Checks the request once per generation, before its batch is evaluated.
void stop_when_cancelled(nsga2::Problem& problem, const std::atomic<bool>* cancel) {
    if (!cancel) return;
    // The previous callback moves into the closure before the closure is assigned to the same
    // field, so the wrapper calls the original and not itself. The flag is captured as a pointer
    // and must stay alive for the whole run.
    problem.evaluate = [inner = std::move(problem.evaluate), cancel](const nsga2::Matrix& x, nsga2::Matrix& f,
                                                                     nsga2::Matrix& g) {
        if (cancel->load()) throw Cancelled{};
        inner(x, f, g);
    };
}

nsga2::Config run_config(const OptimizationSettings& settings) {
    nsga2::Config c;
    // A negative size would wrap to a huge number in the cast, so it becomes 0 instead.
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
        // Later code dereferences position->option without a check and relies on null entries
        // being dropped here.
        if (!position || !position->option) continue;
        const Option& o = *position->option;
        // Delta must be present before it is read, so an option without one drops out. The bounds
        // are signed: with -0.4 to -0.05, a delta of -0.2 passes and +0.2 does not. A strike above
        // 0 also keeps contract_cost positive, which contract_upper_bound divides by.
        if (o.delta && *o.delta >= settings.delta_min && *o.delta <= settings.delta_max && o.premium > 0.0 &&
            o.strike > 0.0)
            usable.push_back(position);
    }
    return usable;
}

std::vector<Message> _impossible_settings(const std::vector<PositionPtr>& usable, const OptimizationSettings& s) {
    double total_cost = 0.0;
    std::set<std::string> tickers;
    for (const auto& p : usable) {
        total_cost += contract_cost(*p->option);
        tickers.insert(p->option->ticker);
    }
    std::vector<Message> problems;
    if (s.min_capital > s.margin)
        problems.push_back(
            {MessageCode::OptProblemMinCapitalAboveMargin, {{"min_capital", s.min_capital}, {"margin", s.margin}}});
    if (s.min_capital > total_cost)
        problems.push_back(
            {MessageCode::OptProblemMinCapitalAboveTotal, {{"min_capital", s.min_capital}, {"total", total_cost}}});
    // min_contracts is held against the number of options, as PortfolioProblem::evaluate holds it
    // against positions. The sizes are cast to a signed type because an unsigned comparison would
    // turn a negative minimum into a huge one and report it.
    if (s.min_contracts > static_cast<long long>(usable.size()))
        problems.push_back(
            {MessageCode::OptProblemMinContracts, {{"min_contracts", s.min_contracts}, {"count", usable.size()}}});
    // The set holds each ticker once, so three strikes of the same ticker count as one underlying.
    if (s.min_underlyings > static_cast<long long>(tickers.size()))
        problems.push_back({MessageCode::OptProblemMinUnderlyings,
                            {{"min_underlyings", s.min_underlyings}, {"count", tickers.size()}}});
    return problems;
}

Message _diagnose_empty_result(const std::vector<PositionPtr>& usable, const OptimizationSettings& s) {
    std::vector<Message> problems = _impossible_settings(usable, s);
    if (problems.empty()) return {MessageCode::OptNoSolutions};
    return {MessageCode::OptNoSolutionsProblems, {{"problems", std::move(problems)}}};
}

bool is_no_options_error(const Message& error) {
    return error.code == MessageCode::OptNoPositions || error.code == MessageCode::OptNoOptionsInDeltaRange;
}

// Starts from the unfiltered portfolio and filters it again, so the reasons fit a run only when
// the same settings are passed as for that run.
std::optional<Message> empty_result_problems(const Portfolio& available_options, const OptimizationSettings& settings) {
    std::vector<Message> problems = _impossible_settings(_usable_options(available_options, settings), settings);
    if (problems.empty()) return std::nullopt;
    return Message{MessageCode::OptPossibleProblems, {{"problems", std::move(problems)}}};
}

std::string no_portfolios_text(const Portfolio& available_options, const OptimizationSettings& settings) {
    const std::optional<Message> problems = empty_result_problems(available_options, settings);
    return problems ? std::string(NO_PORTFOLIOS_TEXT) + " " + render_message(*problems) : NO_PORTFOLIOS_TEXT;
}

OptimizationResult optimize_portfolio(const Portfolio& available_options, const OptimizationSettings& settings,
                                      const std::atomic<bool>* cancel) {
    if (available_options.positions.empty()) return {{}, Message{MessageCode::OptNoPositions}};
    const std::vector<PositionPtr> usable = _usable_options(available_options, settings);
    // Ends before the problem is built, so the search has at least one variable.
    if (usable.empty())
        return {{},
                Message{MessageCode::OptNoOptionsInDeltaRange,
                        {{"delta_min", settings.delta_min}, {"delta_max", settings.delta_max}}}};

    // Declared outside the try block because the result is needed after it, while the problem,
    // which the callback refers to, lives inside the block until minimize has returned.
    nsga2::Result run;
    try {
        PortfolioProblem problem(usable, settings);
        const FeasiblePortfolioSampling sampling(usable, settings);
        // Clamped like pop_size in run_config, so the sampler is asked for as many rows as the run
        // is configured for.
        nsga2::Matrix initial = sampling.sample(static_cast<std::size_t>(std::max(settings.pop_size, 0)));
        nsga2::Problem nsga2_problem = problem.nsga2_problem();
        stop_when_cancelled(nsga2_problem, cancel);
        run = nsga2::minimize(nsga2_problem, run_config(settings), std::move(initial));
    } catch (const Cancelled&) {
        return {{}, OPTIMIZATION_CANCELLED};
    } catch (const std::exception& e) {
        return {{}, run_failed(e)};
    }
    if (run.x.rows() == 0) return {{}, _diagnose_empty_result(usable, settings)};

    try {
        // Every solution may be dropped (too few positions, far over a limit): then the list is
        // empty without a text, and the callers say "No portfolios found."
        auto portfolios = _remove_duplicate_portfolios(_portfolios_from_solutions(usable, run.x, run.violation, settings));
        // Runs after the duplicates are gone, so the fronts are marked on exactly the list that is
        // returned.
        _compute_multiple_pareto_fronts(portfolios, MAX_PARETO_FRONTS);
        return {std::move(portfolios), std::nullopt};
    } catch (const std::exception& e) {
        return {{}, run_failed(e)};
    }
}

}  // namespace velmora
