// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <set>
#include <thread>

#include "core/model/data_provider.h"
#include "core/portfolio/pareto_fronts.h"
#include "core/portfolio/portfolio_optimizer.h"
#include "core/portfolio/portfolio_problem.h"
#include "core/portfolio/quick_optimization.h"
#include "core/portfolio/solution_portfolios.h"
#include "optimizer_fixtures.h"
#include "test_support.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Builds the portfolio anew on each call, with one contract per option.
Portfolio test_set() {
    Portfolio p;
    for (auto& o : get_pareto_test_options(fixture_expiry())) p.positions.push_back(make_position(o, 1));
    return p;
}

nsga2::Matrix rows(const std::vector<std::vector<double>>& values) {
    // The first row sets the column count, so the other rows must not be longer. No rows at all
    // give a matrix of 0 by 0.
    nsga2::Matrix m(values.size(), values.empty() ? 0 : values[0].size());
    for (std::size_t r = 0; r < values.size(); ++r) std::copy(values[r].begin(), values[r].end(), m.row(r));
    return m;
}

// Σ (ticker, strike, contracts) of a result, to compare two runs position by position.
std::vector<std::vector<std::tuple<std::string, double, int>>> holdings(const OptimizationResult& r) {
    // The order of portfolios and positions is kept, so two runs compare equal only if they also
    // list their results in the same order.
    std::vector<std::vector<std::tuple<std::string, double, int>>> out;
    for (const auto& p : r.portfolios) {
        out.emplace_back();
        for (const auto& pos : p->positions) out.back().emplace_back(pos->option->ticker, pos->option->strike, pos->contracts);
    }
    return out;
}

// The constraint value the problem gives the portfolio's contract counts.
double violation_of(const OptimizedPortfolio& p, const Portfolio& options, const OptimizationSettings& s) {
    // The problem has one column per usable option, so the same filter must run here to get
    // matching columns.
    const auto usable = _usable_options(options, s);
    nsga2::Matrix x(1, usable.size()), f(1, 2), g(1, 1);
    // Options are matched by pointer, which works because portfolios share the option records of
    // the input. Options that are not held must stay at 0 contracts.
    for (std::size_t j = 0; j < usable.size(); ++j)
        for (const auto& pos : p.positions)
            if (pos->option == usable[j]->option) x(0, j) = pos->contracts;
    PortfolioProblem(usable, s).evaluate(x, f, g);
    // A negative constraint value is slack, not a violation, and is lifted to 0.
    return std::max(0.0, g(0, 0));
}

// Front f holds exactly the remaining portfolios (rank f or worse, or none) that no other
// remaining portfolio beats: smaller |delta| (or equal and earlier) with at least the return.
void expect_fronts_consistent(const std::vector<OptimizedPortfolioPtr>& list) {
    // This checks the fronts by pairwise comparison rather than by a sorted sweep, so it does not
    // repeat the way _find_single_pareto_front is expected to go through the list.
    for (int f = 1; f <= MAX_PARETO_FRONTS; ++f) {
        for (std::size_t q = 0; q < list.size(); ++q) {
            const auto& Q = *list[q];
            // Members of earlier fronts are out of the contest. Rank 0 means no front, so those
            // portfolios remain candidates for each front and must be beaten in each.
            if (Q.pareto_rank != 0 && Q.pareto_rank < f) continue;
            bool beaten = false;
            for (std::size_t p = 0; p < list.size() && !beaten; ++p) {
                const auto& P = *list[p];
                if (p == q || (P.pareto_rank != 0 && P.pareto_rank < f)) continue;
                const double dp = std::abs(P.total_delta), dq = std::abs(Q.total_delta);
                // At equal |delta| only the earlier portfolio can beat, and only with at least the
                // same return. With returns 0.20 and then 0.25 at the same delta neither is
                // beaten, so both belong to the front.
                beaten = (dp < dq || (dp == dq && p < q)) && P.annualized_return_on_capital >= Q.annualized_return_on_capital;
            }
            // The equality works in both directions: it catches a beaten portfolio inside the
            // front as well as an unbeaten one left out.
            EXPECT_EQ(Q.pareto_rank == f, !beaten) << "portfolio " << q << " front " << f;
        }
    }
}

}  // namespace

TEST(PortfolioOptimizer, InputErrorsComeBackAsTexts) {
    const auto empty = optimize_portfolio(Portfolio{}, OptimizationSettings{});
    EXPECT_TRUE(empty.portfolios.empty());
    EXPECT_EQ(fixed_text(empty.error),
              "Keine Optionen zum Optimieren vorhanden. (0 Positionen übergeben – ggf. alle durch "
              "Scanner-Filter ausgefiltert.)");

    // One option has no delta, one lies just below the range at -0.41 and one just above it at
    // -0.049, so the filter leaves nothing.
    const auto outside = optimize_portfolio(portfolio_of({{"KO", 60.0, 1.0, std::nullopt}, {"T", 20.0, 1.0, -0.41},
                                                          {"MO", 45.0, 1.0, -0.049}}),
                                            OptimizationSettings{});
    EXPECT_TRUE(outside.portfolios.empty());
    EXPECT_EQ(fixed_text(outside.error), "Keine Optionen im Delta-Bereich [-0.4, -0.05].");
    // The two errors by which the window tells that the scan left nothing to optimize.
    EXPECT_TRUE(is_no_options_error(*empty.error));
    EXPECT_TRUE(is_no_options_error(*outside.error));

    OptimizationSettings narrow;
    narrow.delta_min = -0.3;
    narrow.delta_max = -0.1;
    // A delta of -0.05 is inside the default range but outside this narrower one. The message must
    // show the limits of the settings in use.
    EXPECT_EQ(fixed_text(optimize_portfolio(portfolio_of({{"KO", 60.0, 1.0, -0.05}}), narrow).error),
              "Keine Optionen im Delta-Bereich [-0.3, -0.1].");
}

TEST(PortfolioOptimizer, UsableOptionsHaveDeltaInRangePremiumAndStrike) {
    // Both limits belong to the range: A at -0.05 and B at -0.4 stay, while E lies just past the
    // limit and goes. Each of the other rejected options fails a single condition.
    const Portfolio input = portfolio_of({{"A", 10.0, 1.0, -0.05},
                                          {"B", 10.0, 1.0, -0.4},
                                          {"C", 10.0, 0.0, -0.2},  // no premium
                                          {"D", 10.0, 1.0, std::nullopt},
                                          {"E", 10.0, 1.0, -0.4000001},
                                          {"F", 0.0, 1.0, -0.2},  // no strike: would tie up no capital
                                          {"G", 10.0, 1.0, -0.2}});
    std::vector<std::string> kept;
    for (const auto& p : _usable_options(input, OptimizationSettings{})) kept.push_back(p->option->ticker);
    EXPECT_EQ(kept, (std::vector<std::string>{"A", "B", "G"}));
}

TEST(PortfolioOptimizer, FailedDrawIsReportedAsNsgaError) {
    // Three options and min_contracts 3: the random-subset construction has nothing to draw.
    const auto r = optimize_portfolio(portfolio_of({{"KO", 60.0}, {"T", 20.0}, {"MO", 45.0}}), OptimizationSettings{});
    EXPECT_TRUE(r.portfolios.empty());
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->code, MessageCode::OptRunFailed);
    // A failed run must stay distinct from an input with nothing to optimize, because callers
    // react to the latter by this predicate.
    EXPECT_FALSE(is_no_options_error(*r.error));
    const std::string text = *fixed_text(r.error);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The next check requires that the cause follows the prefix.
    EXPECT_EQ(text.rfind("NSGA-II Fehler: ", 0), 0u) << text;
    EXPECT_GT(text.size(), std::string("NSGA-II Fehler: ").size());
}

TEST(PortfolioOptimizer, DiagnosisNamesEveryImpossibleSetting) {
    const auto two = positions_of({{"KO", 60.0}, {"KO", 45.0}});  // 10500 at one contract each
    // These settings can be met by the two options, so the diagnosis has no reason to add and
    // gives only the plain sentence.
    OptimizationSettings none;
    none.min_contracts = 2;
    none.min_underlyings = 1;
    OptimizationSettings all;
    all.margin = 50000;
    all.min_capital = 60000.5;
    all.min_contracts = 3;
    all.min_underlyings = 2;
    // Here only the default min_contracts of 3 is out of reach. The limit is compared with the
    // number of options, not with contracts that could be bought.
    OptimizationSettings contracts;
    contracts.min_underlyings = 1;
    const struct {
        OptimizationSettings settings;
        const char* text;
    } cases[] = {
        {none, "NSGA-II fand keine Lösungen."},
        {contracts, "NSGA-II fand keine Lösungen. Mögliche Probleme: min_contracts (3) > verfügbare Optionen (2)"},
        {all, "NSGA-II fand keine Lösungen. Mögliche Probleme: min_capital (60000.5) > margin (50000.0), "
              "min_capital (60000.5) > Gesamtkosten aller Optionen (10500), min_contracts (3) > verfügbare "
              "Optionen (2), min_underlyings (2) > verfügbare Ticker (1)"},
    };
    // The last case breaks four limits and fixes their order and number format. Both options are
    // KO, so one ticker is available where two are required.
    for (const auto& c : cases) EXPECT_EQ(render_message(_diagnose_empty_result(two, c.settings)), c.text);
}

TEST(PortfolioOptimizer, NothingFeasibleGivesTheDiagnosisButAllDroppedGivesNoText) {
    // min_contracts 1: every candidate with contracts violates a capital limit, so the result set
    // is empty and the run says why. min_contracts 2: the too-few-positions candidates count as
    // feasible and survive the run, and are then dropped: an empty list without a text.
    const struct {
        int min_contracts;
        std::optional<std::string> error_start;
    } cases[] = {
        {1, "NSGA-II fand keine Lösungen. Mögliche Probleme: min_capital (60000.0) > margin (50000.0)"},
        {2, std::nullopt},
    };
    for (const auto& c : cases) {
        OptimizationSettings s;
        // This exceeds the default margin of 50000, so no amount of capital can satisfy both
        // limits.
        s.min_capital = 60000;
        s.min_contracts = c.min_contracts;
        // A small run is enough, because the outcome follows from the settings and not from how
        // well the search does.
        s.pop_size = 30;
        s.n_gen = 10;
        const auto r = optimize_portfolio(test_set(), s);
        EXPECT_TRUE(r.portfolios.empty()) << c.min_contracts;
        const std::optional<std::string> error = fixed_text(r.error);
        // Presence is asserted before the text is read, so the check below can dereference error.
        ASSERT_EQ(error.has_value(), c.error_start.has_value()) << c.min_contracts << ": " << error.value_or("");
        if (c.error_start) {
            // Only the start is compared, which allows further problems to follow in the list.
            EXPECT_EQ(error->rfind(*c.error_start, 0), 0u) << c.min_contracts << ": " << *error;
        }
    }
}

TEST(PortfolioOptimizer, ImpossibleSettingsAreListedInOrder) {
    const auto two = positions_of({{"KO", 60.0}, {"KO", 45.0}});  // 10500 at one contract each
    OptimizationSettings fine;
    fine.min_contracts = 2;
    fine.min_underlyings = 1;
    OptimizationSettings capital;
    // The margin of 30000 leaves room for this minimum, but buying both options costs only 6000 +
    // 4500 = 10500, so exactly one problem is reported.
    capital.min_capital = 20000;
    capital.margin = 30000;
    capital.min_contracts = 1;
    capital.min_underlyings = 1;
    EXPECT_TRUE(_impossible_settings(two, fine).empty());
    Portfolio options;
    options.positions = two;
    // Without a problem the result is an empty optional, not an empty text; no_portfolios_text
    // then ends after its first sentence.
    EXPECT_FALSE(empty_result_problems(options, fine));
    EXPECT_EQ(fixed_text(empty_result_problems(options, capital)),
              "Mögliche Probleme: min_capital (20000.0) > Gesamtkosten aller Optionen (10500)");
    EXPECT_EQ(no_portfolios_text(options, capital),
              "No portfolios found. Mögliche Probleme: min_capital (20000.0) > Gesamtkosten aller Optionen (10500)");
    EXPECT_EQ(no_portfolios_text(options, fine), "No portfolios found.");
}

TEST(PortfolioOptimizer, PortfolioFiguresOfOneSolution) {
    OptimizationSettings s;
    s.fee_per_contract = 2.0;
    s.margin = 12345;
    const auto usable = positions_of({{"KO", 60.0, 1.5, -0.2, 20, 0.10},
                                      {"T", 20.0, 0.5, std::nullopt, 40, std::nullopt},
                                      {"KO", 50.0, 1.0, -0.3, 0, 0.30}});
    // One count per usable option, in the same order. The 0 for T must produce no position at all,
    // not a position with zero contracts.
    const std::vector<double> counts = {2, 0, 1};
    const auto p = _build_optimized_portfolio(usable, counts, s);
    ASSERT_EQ(p->positions.size(), 2u);
    EXPECT_EQ(p->positions[0]->option, usable[0]->option);  // the same record, not a copy
    EXPECT_EQ(p->positions[0]->contracts, 2);
    EXPECT_EQ(p->positions[1]->option, usable[2]->option);
    // A contract covers 100 shares and the fee is taken per contract: (1.5 x 100 - 2) x 2 = 296
    // and (1.0 x 100 - 2) x 1 = 98, together 394.
    EXPECT_DOUBLE_EQ(p->total_premium, (150 - 2) * 2 + (100 - 2) * 1);
    EXPECT_DOUBLE_EQ(p->total_capital, 12000 + 5000);
    // Deltas are weighted by contracts: -0.2 x 2 + -0.3 x 1.
    EXPECT_DOUBLE_EQ(p->total_delta, -0.7);
    EXPECT_EQ(p->num_contracts, 3);
    // Both positions are on KO, so two strikes count as one underlying.
    EXPECT_EQ(p->num_underlyings, 1);
    EXPECT_DOUBLE_EQ(p->avg_delta, -0.7 / 3);
    EXPECT_DOUBLE_EQ(p->delta_efficiency, 0.7 / 17000 * 1000);
    // Each option's own return is weighted by the capital it ties up, 12000 and 5000.
    EXPECT_DOUBLE_EQ(p->annualized_return, (0.10 * 12000 + 0.30 * 5000) / 17000);
    // The 25 days are the plain mean of 20 and 30 over the positions; weighting by contracts would
    // give 70 / 3 instead. An option with 0 days counts as 30.
    EXPECT_DOUBLE_EQ(p->annualized_return_on_capital, 394.0 / 17000 * (365.0 / 25));  // dte 20 and 0→30
    EXPECT_EQ(p->max_margin, 12345);
    EXPECT_EQ(p->pareto_rank, 0);
    EXPECT_TRUE(p->name.empty());

    // Without any option's own return, the annualized return is the return on capital.
    const auto no_returns = _build_optimized_portfolio(usable, std::vector<double>{0, 3, 0}, s);
    EXPECT_DOUBLE_EQ(no_returns->annualized_return, no_returns->annualized_return_on_capital);
    // T has no delta, and an absent delta adds 0 to the total.
    EXPECT_EQ(no_returns->total_delta, 0.0);
}

TEST(PortfolioOptimizer, SolutionsOverTheToleranceOrWithTooFewPositionsAreDropped) {
    OptimizationSettings s;
    s.min_contracts = 2;
    const auto usable = positions_of({{"KO", 60.0}, {"T", 20.0}, {"MO", 45.0}});
    // Row 1 goes because 120 exceeds the tolerance, while row 2 with exactly 100 stays. Row 3 has
    // no violation but holds a single position: five contracts of one option do not meet
    // min_contracts 2, which counts positions.
    const auto x = rows({{1, 1, 0}, {1, 1, 1}, {2, 1, 0}, {0, 5, 0}, {1, 0, 1}});
    const std::vector<double> violation = {80.0, 120.0, 100.0, 0.0};  // the last row has none: counts as 0
    const auto kept = _portfolios_from_solutions(usable, x, violation, s);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0]->num_contracts, 2);
    EXPECT_EQ(kept[1]->num_contracts, 3);
    EXPECT_EQ(kept[2]->num_contracts, 2);
    // The last row survives although violation has no entry for it, so the shorter vector must not
    // be read past its end.
    EXPECT_EQ(kept[2]->positions[1]->option->ticker, "MO");
}

TEST(PortfolioOptimizer, RealRunOnTheTestSetKeepsItsPromises) {
    const Portfolio options = test_set();
    // The default settings and the quick settings for a capital of 10000 go through the same
    // checks.
    for (const auto& s : {OptimizationSettings{}, quick_optimization_settings(10000)}) {
        const auto r = optimize_portfolio(options, s);
        ASSERT_FALSE(r.error.has_value()) << *r.error;
        ASSERT_FALSE(r.portfolios.empty());
        std::set<std::vector<std::tuple<std::string, double, int>>> distinct;
        for (const auto& p : r.portfolios) {
            // The violation is recomputed from the contract counts of the finished portfolio, so
            // the check does not depend on a value the optimizer reports about itself.
            EXPECT_LE(violation_of(*p, options, s), MAX_ACCEPTED_VIOLATION);
            EXPECT_GE(static_cast<int>(p->positions.size()), s.min_contracts);
            EXPECT_EQ(p->max_margin, s.margin);
            std::vector<std::tuple<std::string, double, int>> key;
            for (const auto& pos : p->positions) key.emplace_back(pos->option->ticker, pos->option->strike, pos->contracts);
            distinct.insert(key);
        }
        // The set merges equal holdings, so fewer keys than portfolios would mean that a duplicate
        // came through.
        EXPECT_EQ(distinct.size(), r.portfolios.size());
        EXPECT_TRUE(std::any_of(r.portfolios.begin(), r.portfolios.end(), [](const auto& p) { return p->is_pareto; }));
        expect_fronts_consistent(r.portfolios);
    }
}

TEST(PortfolioOptimizer, QuickCapitalKeepsEveryPortfolioBetweenNinetyAndHundredPercent) {
    const auto r = optimize_portfolio(test_set(), quick_optimization_settings(10000));
    ASSERT_FALSE(r.portfolios.empty());
    for (const auto& p : r.portfolios) {
        // A shortfall is multiplied by SHORTFALL_WEIGHT before it counts as a violation, so the
        // accepted tolerance is divided by it to get back to money. An excess over the capital
        // counts one to one, hence the undivided tolerance on the next line.
        EXPECT_GE(p->total_capital, 9000.0 - MAX_ACCEPTED_VIOLATION / SHORTFALL_WEIGHT);
        EXPECT_LE(p->total_capital, 10000.0 + MAX_ACCEPTED_VIOLATION);
    }
}

TEST(PortfolioOptimizer, SameInputsGiveSamePortfoliosAlsoOnParallelThreads) {
    const Portfolio options = test_set();
    OptimizationSettings s;
    const auto alone = optimize_portfolio(options, s);
    OptimizationResult a, b;
    // Both runs read the same options and settings by reference and write only to their own
    // result. The seed is changed only after both threads have joined.
    std::thread ta([&] { a = optimize_portfolio(options, s); });
    std::thread tb([&] { b = optimize_portfolio(options, s); });
    ta.join();
    tb.join();
    ASSERT_FALSE(alone.portfolios.empty());
    EXPECT_EQ(holdings(a), holdings(alone));
    EXPECT_EQ(holdings(b), holdings(alone));
    // The records are compared by value, so the computed figures must match too and not just the
    // holdings. The index is valid for both lists because equal holdings imply equal lengths.
    for (std::size_t i = 0; i < alone.portfolios.size(); ++i) EXPECT_EQ(*a.portfolios[i], *alone.portfolios[i]);

    s.seed = 7;
    // A different seed must change the outcome; otherwise the equalities above could hold simply
    // because the seed is ignored.
    EXPECT_NE(holdings(optimize_portfolio(options, s)), holdings(alone));
}

TEST(PortfolioOptimizer, ACancelRequestEndsTheRunWithItsText) {
    const Portfolio options = test_set();
    OptimizationSettings long_run;
    long_run.pop_size = 500;
    long_run.n_gen = 100000;  // far beyond any test's patience unless cancelled
    // The flag is atomic because this thread sets it while the run reads it. The run gets its
    // address, so it must live until the join.
    std::atomic<bool> cancel{false};
    OptimizationResult result;
    std::thread run([&] { result = optimize_portfolio(options, long_run, &cancel); });
    // Gives the run time to get into its work, so the request is meant to reach it midway.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto asked = std::chrono::steady_clock::now();
    cancel = true;
    run.join();
    // The time includes the join, so it measures how long the run takes to notice the flag and
    // return, with a wide margin for slow machines.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
    EXPECT_EQ(result.error, OPTIMIZATION_CANCELLED);
    EXPECT_EQ(fixed_text(result.error), "Optimierung abgebrochen");
    // A cancelled run hands back no partial list.
    EXPECT_TRUE(result.portfolios.empty());

    // A flag that stays false changes nothing.
    const std::atomic<bool> never{false};
    // Passing a flag must not disturb the random draws or the order of the results, so this run
    // has to match one started without a flag.
    EXPECT_EQ(holdings(optimize_portfolio(options, OptimizationSettings{}, &never)),
              holdings(optimize_portfolio(options, OptimizationSettings{})));
}
