// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "option_ev/ev_run.h"
#include "option_ev/portfolio_risk.h"

using namespace velmora;
using namespace velmora::ev;

namespace {

// Checks the portfolio risk simulation against results obtained another way: the expected-value
// run of a single option, sums over positions, and counts made here. The helpers build the inputs;
// run goes all the way to the figures, while walk stops at the results per position and path,
// before they are summed. Expiries are counted from the fixed TODAY, so no result depends on the
// clock. Comparisons are exact, or nearly so, where both sides use the same draws, and allow three
// standard errors where the draws differ.
const Date TODAY{std::chrono::year{2025}, std::chrono::month{3}, std::chrono::day{3}};
// Also the n in the standard errors below, so a test that divides by PATHS must run with this
// default count. The tests that pass their own count to params compare without Monte Carlo limits.
constexpr int PATHS = 4000;

// The expiry is counted in calendar days from TODAY: 42 days from 3 March give 14 April, the date
// expected in an error text below. With 0 days the option expires on TODAY, which the run refuses
// as expired.
Option put(const std::string& ticker, double strike, int days, double premium, double spot, double iv) {
    Option o;
    o.ticker = ticker;
    o.strike = strike;
    o.expiry = add_days(TODAY, days);
    o.option_type = "put";
    o.premium = premium;
    o.spot_price = spot;
    o.implied_volatility = iv;
    return o;
}

// A few puts of the kind a seller writes: 5 to 10 % out of the money, 3 to 7 weeks out.
const Option KO = put("KO", 57.0, 35, 0.55, 61.0, 0.22);
const Option T = put("T", 17.0, 42, 0.21, 18.2, 0.28);
const Option MO = put("MO", 48.0, 28, 0.62, 51.5, 0.25);
const Option INTC = put("INTC", 19.0, 45, 0.48, 21.0, 0.45);

EvParams params(int n_paths = PATHS) {
    EvParams p = default_ev_params();
    p.n_paths = n_paths;
    return p;
}

// The seed stays at the default of RiskSettings. The exact comparisons with single, which passes
// EV_DEFAULT_SEED, hold only while the two seeds are equal.
RiskSettings settings(double rho, const EvParams& p = params(), int workers = 2) {
    RiskSettings s;
    s.params = p;
    s.rho = rho;
    s.workers = workers;
    return s;
}

// For input that must succeed. EXPECT_TRUE records a failure but does not end the test, so the
// caller still gets the outcome; tests of refused or stopped runs call run_portfolio_risk
// directly.
RiskOutcome run(const std::vector<RiskPosition>& positions, const RiskSettings& s) {
    RiskOutcome out = run_portfolio_risk(positions, s, TODAY);
    EXPECT_TRUE(out.ok()) << out.error;
    return out;
}

// Prepares and walks without computing figures. If the preparation fails, the error is reported
// and an empty PortfolioPaths returned, so the null result is not dereferenced.
PortfolioPaths walk(const std::vector<RiskPosition>& positions, const RiskSettings& s) {
    std::string error;
    const auto prepared = prepare_portfolio_risk(positions, s, TODAY, &error);
    EXPECT_TRUE(prepared) << error;
    return prepared ? walk_portfolio(prepared->walk) : PortfolioPaths{};
}

// The key must exist and hold a double: the lookup is dereferenced unchecked, and std::get throws
// if the value has another type.
double summary(const EvOutcome& ev, const char* key) { return std::get<double>(*find_summary_value(ev.summary, key)); }

// A fraction of the paths from 0 to 1, which the p·(1 − p) error terms below rely on.
double stop_share(const EvOutcome& ev) {
    return std::get<PerReason>(*find_summary_value(ev.summary, "prob_by_reason"))[ExitReason::STOP];
}

EvOutcome single(const Option& o, const EvParams& p = params()) {
    EvOutcome out = run_expected_value(o, p, TODAY, EV_DEFAULT_SEED, 2);
    EXPECT_TRUE(out.ok()) << out.error;
    return out;
}

}  // namespace

// One position is the expected-value run of its option: with ρ = 0 its underlying draws the very
// numbers of that run, so every path agrees to the last bit; with ρ > 0 its innovations are a
// mix of two draws of the same variance, and the figures agree within Monte Carlo error.
TEST(PortfolioRisk, OnePositionIsTheExpectedValueRunOfItsOption) {
    EvParams hold = params();
    hold.stop_enabled = false;
    hold.buyback_enabled = false;
    EvParams max_time = params();
    max_time.exit_mode_max_time = true;
    max_time.t_max_days = 20;
    EvParams absolute_stop = params();
    absolute_stop.stop_type_absolute = true;
    absolute_stop.stop_absolute = 1.5;
    const struct {
        const char* name;
        Option option;
        EvParams params;
    } cases[] = {
        {"page defaults", KO, params()},
        {"hold to expiry, no rules", T, hold},
        {"maximum holding time", MO, max_time},
        {"absolute stop, volatile", INTC, absolute_stop},
        {"no spot price", put("XYZ", 45.0, 30, 0.9, 0.0, 0.35), params()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Option o = c.option;
        // put takes a plain double, so the table marks a missing spot with 0.0, and the optional
        // is cleared here before either run sees the option.
        if (o.spot_price == 0.0) o.spot_price.reset();
        const EvOutcome ev = single(o, c.params);

        const RiskOutcome same = run({{o, 1}}, settings(0.0, c.params));
        EXPECT_EQ(same.pnl, ev.pnl);
        EXPECT_EQ(same.figures.ev_mean, summary(ev, "ev_mean"));
        EXPECT_EQ(same.figures.std_dev, summary(ev, "std_dev"));
        EXPECT_EQ(*same.figures.cvar_95, summary(ev, "cvar_95"));
        EXPECT_EQ(same.figures.positions.at(0).prob_stop, stop_share(ev));

        const RiskOutcome mixed = run({{o, 1}}, settings(0.5, c.params));
        // Standard error of the difference of two means, taking the runs as independent: √(se₁² +
        // se₂²).
        const double se = std::hypot(mixed.figures.ev_standard_error, same.figures.ev_standard_error);
        EXPECT_NEAR(mixed.figures.ev_mean, summary(ev, "ev_mean"), 3.0 * se);
        const double p = stop_share(ev);
        // Each share has the variance p·(1 − p)/n, and the difference of two has twice that. Where
        // no path stops, p is 0 and the root vanishes, leaving 1e-12 as the only slack.
        EXPECT_NEAR(mixed.figures.positions.at(0).prob_stop, p, 3.0 * std::sqrt(2.0 * p * (1.0 - p) / PATHS) + 1e-12);
    }
}

TEST(PortfolioRisk, ContractsScaleTheOptionsPnlAndCapital) {
    const EvOutcome ev = single(KO);
    const RiskOutcome r = run({{KO, 3}}, settings(0.0));
    ASSERT_EQ(r.pnl.size(), ev.pnl.size());
    // ASSERT_DOUBLE_EQ allows a few units in the last place, since multiplying by the contracts at
    // another point of the calculation may round differently.
    for (std::size_t i = 0; i < ev.pnl.size(); ++i) ASSERT_DOUBLE_EQ(r.pnl[i], 3.0 * ev.pnl[i]) << "path " << i;
    // Strike × 100 shares × contracts: 57 × 100 × 3 = 17,100, the divisor of ev_per_capital in the
    // next check.
    EXPECT_EQ(r.figures.capital, 57.0 * 100 * 3);
    EXPECT_DOUBLE_EQ(*r.figures.ev_per_capital, r.figures.ev_mean / 17100.0);
}

// Independent underlyings: the means add up, and so do the variances (the covariance is zero
// within its standard error σ_a·σ_b/√n).
TEST(PortfolioRisk, UncorrelatedTickersAddMeansAndVariances) {
    const struct {
        Option a, b;
    } cases[] = {{KO, T}, {MO, INTC}, {T, INTC}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.ticker + " + " + c.b.ticker);
        const EvOutcome a = single(c.a), b = single(c.b);
        const RiskOutcome both = run({{c.a, 1}, {c.b, 1}}, settings(0.0));
        const double sa = summary(a, "std_dev"), sb = summary(b, "std_dev");
        const double se = std::sqrt((sa * sa + sb * sb) / PATHS);
        EXPECT_NEAR(both.figures.ev_mean, summary(a, "ev_mean") + summary(b, "ev_mean"), 3.0 * se);
        // The variance of each single estimate counts too: var·√((kurtosis − 1)/n).
        const double ka = summary(a, "kurtosis") + 3.0, kb = summary(b, "kurtosis") + 3.0;
        // Squared error of the summed variance. The first term comes from the sample covariance,
        // which enters twice: (2·σ_a·σ_b/√n)² = 4·σ_a²·σ_b²/n. The other two are the errors of the
        // single variances. The summary holds excess kurtosis, hence the + 3 above: a normal
        // sample has 0 there, becomes 3 and contributes 2·σ⁴/n.
        const double var_error = std::sqrt(4.0 * sa * sa * sb * sb / PATHS + std::pow(sa, 4) * (ka - 1.0) / PATHS +
                                           std::pow(sb, 4) * (kb - 1.0) / PATHS);
        EXPECT_NEAR(both.figures.std_dev * both.figures.std_dev, sa * sa + sb * sb, 3.0 * var_error);
    }
}

// All positions on a ticker move on its one path: puts of the same expiry end on the same price
// on every path, and with equal volatilities and ρ = 0 each repeats its own single run.
TEST(PortfolioRisk, PositionsOnOneTickerShareItsPath) {
    // Without stop and buyback both KO puts are held to their common expiry. With the rules on,
    // they could close on different days and S_exit would differ although the path is shared.
    EvParams hold = params(2000);
    hold.stop_enabled = false;
    hold.buyback_enabled = false;
    const Option near = put("KO", 59.0, 35, 0.95, 61.0, 0.22);
    const Option far = put("KO", 55.0, 35, 0.30, 61.0, 0.22);
    for (double rho : {0.0, 0.6}) {
        const PortfolioPaths paths = walk({{near, 1}, {far, 2}, {T, 1}}, settings(rho, hold));
        ASSERT_EQ(paths.S_exit.size(), 3u);
        EXPECT_EQ(paths.S_exit[0], paths.S_exit[1]) << "rho " << rho;
        EXPECT_NE(paths.S_exit[0], paths.S_exit[2]) << "rho " << rho;
    }
    // The rules are on again here, so the two puts may close on different days. Equality with the
    // single runs shows that the closing of one leaves the other's path and exit unchanged.
    const PortfolioPaths paths = walk({{near, 1}, {far, 1}}, settings(0.0, params(2000)));
    EXPECT_EQ(paths.pnl[0], single(near, params(2000)).pnl);
    EXPECT_EQ(paths.pnl[1], single(far, params(2000)).pnl);
}

// Correlation matters between tickers only: a diversified portfolio gets a worse tail and more
// joint stops from ρ = 0 to 0.9, a portfolio on one ticker keeps its figures within Monte Carlo
// error (its innovations keep their variance; only their mix of draws changes).
TEST(PortfolioRisk, CorrelationWorsensTheTailOfADiversifiedPortfolioOnly) {
    const std::vector<RiskPosition> diversified = {{KO, 2}, {T, 5}, {MO, 2}, {INTC, 4}};
    // The volatilities differ, but weighted by contracts they give (2 × 0.22 + 0.21 + 0.23) / 4 =
    // 0.22 for the shared path.
    const std::vector<RiskPosition> one_ticker = {
        {KO, 2}, {put("KO", 55.0, 42, 0.40, 61.0, 0.21), 1}, {put("KO", 58.0, 28, 0.70, 61.0, 0.23), 1}};

    const RiskOutcome d0 = run(diversified, settings(0.0)), d9 = run(diversified, settings(0.9));
    // cvar_95 averages the worst 5 % of the paths, 0.05 × 4000 = 200 of them, so the error divides
    // by √200 instead of √4000. The standard deviation of the whole sample serves as a rough
    // measure of the spread within the tail.
    const double tail_error = 3.0 * std::hypot(d0.figures.std_dev, d9.figures.std_dev) / std::sqrt(0.05 * PATHS);
    // CVaR is expressed as P&L, so a worse tail is a lower number.
    EXPECT_LT(*d9.figures.cvar_95, *d0.figures.cvar_95 - tail_error);
    const double p0 = d0.figures.prob_half_stopped, p9 = d9.figures.prob_half_stopped;
    EXPECT_GT(p9, p0 + 3.0 * std::sqrt((p0 * (1.0 - p0) + p9 * (1.0 - p9)) / PATHS));
    // Correlation changes how positions move together, not what each earns on average, so the mean
    // must stay put while the tail moves.
    EXPECT_NEAR(d9.figures.ev_mean, d0.figures.ev_mean, 3.0 * std::hypot(d0.figures.ev_standard_error,
                                                                       d9.figures.ev_standard_error));

    const RiskOutcome s0 = run(one_ticker, settings(0.0)), s9 = run(one_ticker, settings(0.9));
    EXPECT_NEAR(s9.figures.ev_mean, s0.figures.ev_mean,
                3.0 * std::hypot(s0.figures.ev_standard_error, s9.figures.ev_standard_error));
    const double p = s0.figures.prob_half_stopped;
    EXPECT_NEAR(s9.figures.prob_half_stopped, p, 3.0 * std::sqrt(2.0 * p * (1.0 - p) / PATHS));
    EXPECT_NEAR(*s9.figures.cvar_95, *s0.figures.cvar_95,
                3.0 * std::hypot(s0.figures.std_dev, s9.figures.std_dev) / std::sqrt(0.05 * PATHS));
}

TEST(PortfolioRisk, SameSeedSameFiguresOnAnyNumberOfThreads) {
    // The two KO puts share an underlying, so the thread check covers shared paths as well as
    // separate ones.
    const std::vector<RiskPosition> positions = {{KO, 1}, {T, 3}, {INTC, 2}, {put("KO", 55.0, 49, 0.45, 61.0, 0.2), 1}};
    const RiskOutcome one = run(positions, settings(0.5, params(2500), 1));
    for (int workers : {2, 8}) {
        const RiskOutcome other = run(positions, settings(0.5, params(2500), workers));
        // Exact equality: neither the draws nor the order of summation may depend on how the paths
        // are divided among threads.
        EXPECT_EQ(other.pnl, one.pnl) << workers << " threads";
        EXPECT_EQ(other.figures, one.figures) << workers << " threads";
    }
    RiskSettings other_seed = settings(0.5, params(2500), 1);
    // Shows that the seed reaches the draws; a run that ignored it would pass the comparisons
    // above.
    other_seed.seed = 7;
    EXPECT_NE(run(positions, other_seed).pnl, one.pnl);
}

// The order of the positions in the list changes no figure, only the order of the table's rows.
TEST(PortfolioRisk, TheOrderOfThePositionsDoesNotMatter) {
    const std::vector<RiskPosition> forward = {{KO, 1}, {T, 3}, {MO, 2}};
    const std::vector<RiskPosition> backward = {{MO, 2}, {T, 3}, {KO, 1}};
    const RiskOutcome a = run(forward, settings(0.5)), b = run(backward, settings(0.5));
    EXPECT_EQ(a.underlyings, b.underlyings);
    // Sums taken over the positions in another order may differ in the last bits, so these two
    // checks allow for rounding.
    EXPECT_DOUBLE_EQ(a.figures.ev_mean, b.figures.ev_mean);
    EXPECT_DOUBLE_EQ(*a.figures.cvar_95, *b.figures.cvar_95);
    // Row j of one table is row 2 − j of the other: KO is row 0 forward and row 2 backward.
    for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(a.figures.positions[j], b.figures.positions[2 - j]) << j;
}

TEST(PortfolioRisk, PortfolioFiguresAddUpFromThePositions) {
    const std::vector<RiskPosition> positions = {{KO, 2}, {T, 5}, {MO, 1}, {INTC, 3}};
    const RiskOutcome r = run(positions, settings(0.5));
    const auto& f = r.figures;
    double ev = 0.0, tail = 0.0, stops = 0.0, capital = 0.0;
    for (const auto& p : f.positions) {
        ev += p.ev_mean;
        // These add up to the portfolio's CVaR only if each is averaged over the portfolio's worst
        // paths, not over the position's own worst paths.
        tail += p.tail_mean_pnl;
        stops += p.prob_stop;
    }
    for (const auto& p : positions) capital += p.option.strike * 100 * p.contracts;
    // The absolute 1e-9 keeps the limit usable when the mean is close to zero.
    EXPECT_NEAR(ev, f.ev_mean, 1e-9 * std::abs(f.ev_mean) + 1e-9);
    EXPECT_NEAR(tail, *f.cvar_95, 1e-9 * std::abs(*f.cvar_95));
    EXPECT_NEAR(stops, f.expected_stops, 1e-12);
    EXPECT_EQ(f.capital, capital);
    // All of these are P&L values, so they must rise from the worst path through the tail means
    // and quantiles to the median and the best path.
    EXPECT_LE(*f.worst_case, *f.cvar_99);
    EXPECT_LE(*f.cvar_99, *f.var_99);
    EXPECT_LE(*f.var_99, *f.var_95);
    EXPECT_LE(*f.var_95, f.ev_median);
    EXPECT_LE(f.ev_median, *f.best_case);
    EXPECT_GE(f.prob_half_stopped, 0.0);
    EXPECT_LE(f.prob_half_stopped, 1.0);

    // Half of four positions is two: the share of paths with two or more stops, counted here.
    const PortfolioPaths paths = walk(positions, settings(0.5));
    std::size_t two_or_more = 0;
    for (int i = 0; i < paths.n_paths; ++i) {
        int s = 0;
        // The outer index of reasons is the position and the inner one the path, so s counts the
        // positions stopped on path i.
        for (const auto& reasons : paths.reasons) s += reasons[i] == ExitReason::STOP;
        two_or_more += s >= 2;
    }
    EXPECT_DOUBLE_EQ(f.prob_half_stopped, double(two_or_more) / paths.n_paths);
    EXPECT_EQ(f.ev_standard_error, f.std_dev / std::sqrt(PATHS - 1.0));
}

// The path's volatility is the contract-weighted mean of its positions' (3 × 0.2 and 1 × 0.4
// give 0.25); the spot is the first usable one, strike / 0.9 without any.
TEST(PortfolioRisk, UnderlyingsAreSortedWithWeightedVolatility) {
    // Without a spot, 90 / 0.9 = 100 is the value expected for AAA below.
    Option no_spot = put("AAA", 90.0, 30, 1.0, 0.0, 0.3);
    no_spot.spot_price.reset();
    const std::vector<RiskPosition> positions = {
        {put("KO", 57.0, 35, 0.55, 61.0, 0.2), 3}, {no_spot, 1}, {put("KO", 55.0, 35, 0.35, 61.0, 0.4), 1}};
    std::string error;
    const auto prepared = prepare_portfolio_risk(positions, settings(0.5), TODAY, &error);
    ASSERT_TRUE(prepared) << error;
    ASSERT_EQ(prepared->underlyings.size(), 2u);
    EXPECT_EQ(prepared->underlyings[0], (RiskUnderlyingInfo{"AAA", 100.0, 0.3, 1}));
    EXPECT_EQ(prepared->underlyings[1].ticker, "KO");
    EXPECT_DOUBLE_EQ(prepared->underlyings[1].volatility, 0.25);
    EXPECT_EQ(prepared->underlyings[1].spot, 61.0);
    // Positions keep the order of the list, while underlyings are sorted by ticker. The index
    // joins the two: KO comes first in the list but points to entry 1, after AAA.
    EXPECT_EQ(prepared->walk.positions[0].underlying, 1u);
    EXPECT_EQ(prepared->walk.positions[1].underlying, 0u);
    EXPECT_EQ(prepared->walk.n_paths, PATHS);
}

TEST(PortfolioRisk, BadInputEndsWithAClearTextAndNoFigures) {
    EvParams bad_nu = params();
    // The limit itself is refused: the variance nu/(nu − 2) is finite only above 2.
    bad_nu.nu = 2;
    const Option expired = put("KO", 57.0, 0, 0.55, 61.0, 0.22);
    const struct {
        const char* name;
        std::vector<RiskPosition> positions;
        RiskSettings settings;
        const char* fragment;
    } cases[] = {
        {"no positions", {}, settings(0.5), "The portfolio has no positions."},
        {"no contracts", {{KO, 1}, {T, 0}}, settings(0.5), "T 17.0 2025-04-14: the number of contracts must be at least 1."},
        {"expired", {{KO, 1}, {expired, 1}}, settings(0.5), "KO 57.0 2025-03-03: Option has already expired."},
        {"correlation above 0.95", {{KO, 1}}, settings(0.96), "The correlation must be from 0 to 0.95. (0.96)"},
        {"negative correlation", {{KO, 1}}, settings(-0.1), "The correlation must be from 0 to 0.95."},
        {"nu", {{KO, 1}}, settings(0.5, bad_nu), "nu must be > 2 for finite variance"},
    };
    // One bad position refuses the whole portfolio, even when the others are valid, and the text
    // names it by ticker, strike and expiry.
    for (const auto& c : cases) {
        const RiskOutcome r = run_portfolio_risk(c.positions, c.settings, TODAY);
        EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.name << ": " << r.error;
        EXPECT_TRUE(r.pnl.empty()) << c.name;
        EXPECT_TRUE(r.figures.positions.empty()) << c.name;
    }
}

TEST(PortfolioRisk, AStopFlagEndsTheRunWithoutFigures) {
    // Set before the run starts, so the result does not depend on timing. The settings hold only a
    // pointer, so the flag must outlive the run.
    std::atomic<bool> stop{true};
    RiskSettings s = settings(0.5);
    s.stop = &stop;
    const RiskOutcome r = run_portfolio_risk({{KO, 1}, {T, 1}}, s, TODAY);
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.pnl.empty());
}
