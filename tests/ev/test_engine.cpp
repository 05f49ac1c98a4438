// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/support/number_format.h"
#include "option_ev/engine.h"
#include "option_ev/pricers.h"

using namespace velmora::ev;

namespace {

// The grid step in years. Terms are given in calendar days and divided by 365, so steps and days
// do not line up: 45 days are 45/365 × 252 = 31.07 steps, rounded to 31.
constexpr double DT = 1.0 / 252;

std::shared_ptr<TStudentGBMModel> model(double sigma = 0.3, double nu = 5) {
    return std::make_shared<TStudentGBMModel>(0.0, sigma, nu, DT);
}

OptionContract put(double K, double T_days, double iv = 0.3) { return {"put", K, T_days, 0.05, iv}; }

// The pricer works on whole vectors; one-element vectors turn it into a scalar function for the
// reference walk.
double bs(const OptionContract& c, double S, double tau) {
    const BlackScholesPricer pricer;
    const std::vector<double> s{S}, t{tau};
    return (c.type == "put" ? pricer.put_price(s, c.K, c.r, c.iv, t) : pricer.call_price(s, c.K, c.r, c.iv, t))[0];
}

// The run written out step by step over the full path matrix, one scalar price at a time:
// the reference that the block-wise, multi-threaded engine must reproduce.
Results straightforward_run(const MarketModel& m, const SimulationConfig& cfg, double S0, const OptionContract& c,
                            const StrategyConfig& st) {
    const double T_years = c.T_days / 365.0;
    // A term gets at least one step, even when it rounds to zero. 30 days are 20.7 steps and
    // become 21, which puts the last step slightly after expiry.
    const int n = std::max(1, static_cast<int>(velmora::round_half_even(T_years / cfg.dt, 0)));
    // With the engine's own seed and path count, row i here is the path behind result i there;
    // without that no comparison path by path would be possible.
    const PathMatrix paths = m.simulate_paths(S0, n, cfg.n_paths, cfg.seed);
    // Can be zero or negative at the last step, because the number of steps is rounded. For 30
    // days it is 30/365 − 21/252 = −0.0011.
    auto tau = [&](int k) { return T_years - k * cfg.dt; };
    const double premium = st.premium_fill.value_or(bs(c, S0, T_years));
    std::optional<int> t_max;
    // The holding limit is scaled to the grid and capped at its end: 10 of 45 days over 31 steps
    // give 6.9, so step 7; 40 of 30 days over 21 steps give 28, cut to 21.
    if (st.exit_mode == ExitMode::MAX_HOLDING_TIME && st.t_max_days)
        t_max = std::min(n, static_cast<int>(velmora::round_half_even(*st.t_max_days / c.T_days * n, 0)));
    // A rule applies only when its flag is on and its settings are present, so either one missing
    // passes an empty optional.
    const ExitPolicy policy(st.stop_enabled ? st.stop_spec : std::nullopt,
                            st.buyback_enabled ? st.buyback_spec : std::nullopt, st.exit_mode, t_max);
    Results r;
    // Both vectors are optional in Results and must be created before anything is appended.
    r.exit_steps.emplace();
    r.S_exit.emplace();
    for (int i = 0; i < cfg.n_paths; ++i) {
        const auto row = paths.row(i);
        std::optional<ExitEvent> event;
        // The walk begins at step 1, so the starting price can never trigger an exit, and it ends
        // with the first event.
        for (int step = 1; step <= n && !event; ++step) {
            // Once no time is left there is nothing to price by the model, and the path goes on to
            // the settlement below without a check.
            if (tau(step) <= 0) break;
            // The policy sees the price without slippage; slippage changes only what the exit
            // costs, not when it happens.
            event = policy.check(step, row, bs(c, row[step], tau(step)), premium, n);
        }
        ExitEvent e;
        if (event) {
            e = *event;
            // A stop pays the stress rate and a buyback the normal one. A holding-limit exit found
            // during the scan is left as it is, unlike the one settled after the scan.
            if (e.reason == ExitReason::STOP) e.exit_value *= 1 + st.slippage_stress;
            if (e.reason == ExitReason::BUYBACK) e.exit_value *= 1 + st.slippage_normal;
        } else if (st.exit_mode == ExitMode::HOLD_TO_EXPIRY || !st.t_max_days) {
            const double S = row[n];
            // Expiry is settled at intrinsic value without slippage, since nothing has to be
            // bought back.
            e = {ExitReason::EXPIRY, n, S, c.type == "put" ? std::max(c.K - S, 0.0) : std::max(S - c.K, 0.0)};
        } else {
            // Reached only under a holding limit when the last step had no time left; here normal
            // slippage is added.
            e = {ExitReason::MAX_TIME, n, row[n], bs(c, row[n], tau(n)) * (1 + st.slippage_normal)};
        }
        // Quotes are per share and a contract covers 100. Fees are taken off once per contract,
        // after the multiplication.
        r.pnl.push_back((premium - e.exit_value) * 100 - st.fees_per_contract);
        r.reasons.push_back(e.reason);
        r.exit_steps->push_back(e.step);
        r.S_exit->push_back(e.S_exit);
    }
    return r;
}

// Apart from the premium, these are the settings that the default parameters must turn into in the
// EvRun tests, here as fractions instead of percent.
StrategyConfig page_rules(double premium) {
    StrategyConfig s;
    s.premium_fill = premium;
    s.stop_enabled = true;
    s.stop_spec = StopLossSpec{std::nullopt, 2.5};
    s.buyback_enabled = true;
    s.buyback_spec = BuybackSpec{0.5, 0.25};
    s.fees_per_contract = 2.0;
    s.slippage_normal = 0.01;
    s.slippage_stress = 0.03;
    return s;
}

// Sets neither stop nor buyback, so the holding limit is the only rule that can close a path.
StrategyConfig max_time(double t_max_days, double slippage_normal = 0.0) {
    StrategyConfig s;
    s.premium_fill = 1.0;
    s.exit_mode = ExitMode::MAX_HOLDING_TIME;
    s.t_max_days = t_max_days;
    s.slippage_normal = slippage_normal;
    return s;
}

}  // namespace

TEST(MonteCarloEngine, ReproducesTheStraightforwardWalk) {
    struct Case {
        const char* what;
        OptionContract contract;
        StrategyConfig strategy;
    };
    StrategyConfig call_stop;
    call_stop.stop_enabled = true;
    call_stop.stop_spec = StopLossSpec{4.0, std::nullopt};
    call_stop.fees_per_contract = 1.0;
    StrategyConfig buyback_only = page_rules(1.5);
    buyback_only.stop_enabled = false;
    StrategyConfig spec_off = page_rules(1.5);
    spec_off.stop_spec.reset();  // enabled without settings: no stop
    // Built here rather than by a lambda inside the table, which g++ 12 cannot compile at -O3.
    StrategyConfig model_premium = page_rules(0);
    model_premium.premium_fill.reset();
    const Case cases[] = {
        {"page rules, 45 days", put(95, 45), page_rules(1.2)},
        {"page rules, one year", put(90, 365), page_rules(2.5)},
        {"page rules, premium from the model", put(95, 45), model_premium},
        {"hold to expiry, no rules", put(100, 31), StrategyConfig{}},
        {"max time inside the grid", put(95, 45), max_time(10, 0.2)},
        {"max time beyond the grid", put(95, 30), max_time(40, 0.2)},
        {"buyback only", put(97, 60), buyback_only},
        {"stop enabled without a level", put(97, 20), spec_off},
        {"call with absolute stop", {"call", 105, 45, 0.05, 0.3}, call_stop},
    };
    const auto m = model();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SimulationConfig cfg{700, DT, 2024, 2};
        const Results fast = MonteCarloEngine(m, cfg).run(100.0, c.contract, c.strategy);
        const Results slow = straightforward_run(*m, cfg, 100.0, c.contract, c.strategy);
        ASSERT_EQ(fast.pnl.size(), 700u);
        EXPECT_EQ(fast.reasons, slow.reasons);
        EXPECT_EQ(fast.exit_steps, slow.exit_steps);
        for (std::size_t i = 0; i < fast.pnl.size(); ++i) {
            ASSERT_NEAR(fast.pnl[i], slow.pnl[i], 1e-9) << i;
            ASSERT_NEAR((*fast.S_exit)[i], (*slow.S_exit)[i], 1e-12 * (*slow.S_exit)[i]) << i;
        }
    }
}

TEST(MonteCarloEngine, StepCountsAndTheLastGridPoint) {
    // With the holding time at (or beyond) the term every path closes at the last step. When that
    // step still has time left it is priced inside the scan (model price, no slippage); when it
    // has none (30 days: tau < 0; 365 days: tau = 0) the path is settled after the scan at
    // intrinsic value plus normal slippage. One day has no step with time left at all.
    struct Case {
        double days;
        int steps;
        bool last_step_priced;
    };
    // Steps are days × 252 / 365, rounded: 0.69 → 1, 20.7 → 21, 21.4 → 21, 31.07 → 31 and 252.
    // Time is left over only where rounding went down, as at 31 and 45 days.
    const Case cases[] = {{1, 1, false}, {30, 21, false}, {31, 21, true}, {45, 31, true}, {365, 252, false}};
    // Any value above zero would do: it makes the two ways of closing at the last step give
    // different amounts.
    const double slippage = 0.1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(grid_steps(c.days / 365.0, DT), c.steps);
        const OptionContract contract = put(100, c.days);
        const double tau_last = c.days / 365.0 - c.steps * DT;
        for (double t_max : {c.days, c.days + 10}) {
            const Results r =
                MonteCarloEngine(model(), {300, DT, 5, 2}).run(100.0, contract, max_time(t_max, slippage));
            ASSERT_EQ(r.n_steps, c.steps);
            for (std::size_t i = 0; i < r.pnl.size(); ++i) {
                ASSERT_EQ(r.reasons[i], ExitReason::MAX_TIME);
                ASSERT_EQ((*r.exit_steps)[i], c.steps);
                const double S = (*r.S_exit)[i];
                const double expected =
                    c.last_step_priced ? bs(contract, S, tau_last) : std::max(100.0 - S, 0.0) * (1 + slippage);
                ASSERT_NEAR(r.pnl[i], (1.0 - expected) * 100, 1e-9) << i;
            }
        }
        // A stop that fires at any price only fires where a step is evaluated.
        StrategyConfig stop;
        stop.premium_fill = 1.0;
        stop.stop_enabled = true;
        stop.stop_spec = StopLossSpec{0.0, std::nullopt};
        const Results r = MonteCarloEngine(model(), {50, DT, 5, 1}).run(100.0, contract, stop);
        // Every price reaches a stop level of zero, so the first evaluated step closes the path.
        // For one day, 1/365 − 1/252 is negative, no step is evaluated and the path expires.
        EXPECT_EQ(r.reasons[0], c.days == 1 ? ExitReason::EXPIRY : ExitReason::STOP);
    }
}

TEST(MonteCarloEngine, StepWithAlmostNoTimeLeftIsWorthItsIntrinsicValue) {
    // A grid whose only step keeps 5e-11 years: still scanned (tau > 0), but priced at its
    // intrinsic value (tau <= 1e-10), and closed there without slippage.
    const double dt = 1.0 / 365 - 5e-11;
    const OptionContract contract = put(100, 1);
    // The slippage of 0.5 would raise each exit that costs something by half, so applying it by
    // mistake would break the comparison below.
    const Results r = MonteCarloEngine(model(), {200, dt, 9, 2}).run(100.0, contract, max_time(1, 0.5));
    for (std::size_t i = 0; i < r.pnl.size(); ++i) {
        ASSERT_EQ(r.reasons[i], ExitReason::MAX_TIME);
        ASSERT_NEAR(r.pnl[i], (1.0 - std::max(100.0 - (*r.S_exit)[i], 0.0)) * 100, 1e-9) << i;
    }
}

TEST(MonteCarloEngine, PnlArithmetic) {
    // Premium 1.20, a put far out of the money expires worthless, fee 2.00: 118.00.
    StrategyConfig hold;
    hold.premium_fill = 1.20;
    hold.fees_per_contract = 2.0;
    // With the strike at 1 and the price starting at 100, no path comes near the money within 45
    // days.
    const Results expired = MonteCarloEngine(model(0.2), {20, DT, 1, 1}).run(100.0, put(1.0, 45), hold);
    for (std::size_t i = 0; i < expired.pnl.size(); ++i) {
        ASSERT_EQ(expired.reasons[i], ExitReason::EXPIRY);
        ASSERT_NEAR(expired.pnl[i], 118.0, 1e-9);
    }
    // A stop at 3.00 (the put is deep in the money, so it fires at step 1), 3 % stress
    // slippage, fee 2.00: (1.20 − 3.09) × 100 − 2.00 = −191.00.
    StrategyConfig stop = hold;
    // The copy keeps the premium and the fee of the first run, so only the stop is new.
    stop.stop_enabled = true;
    stop.stop_spec = StopLossSpec{3.0, std::nullopt};
    stop.slippage_stress = 0.03;
    // The put is worth almost 100 at step 1, yet the loss is counted from the stop level of 3.00:
    // an absolute stop closes at its level, not at the model price.
    const Results stopped = MonteCarloEngine(model(0.2), {20, DT, 1, 1}).run(100.0, put(200.0, 45), stop);
    for (std::size_t i = 0; i < stopped.pnl.size(); ++i) {
        ASSERT_EQ(stopped.reasons[i], ExitReason::STOP);
        ASSERT_EQ((*stopped.exit_steps)[i], 1);
        ASSERT_NEAR(stopped.pnl[i], -191.0, 1e-9);
    }
}

TEST(MonteCarloEngine, HoldingTimeBelowTheTermClosesEverySurvivorAtItsStep) {
    // 10 of 45 days: 10/45 × 31 = 6.9 → step 7, priced by the model, no slippage.
    const OptionContract contract = put(95, 45);
    const Results r = MonteCarloEngine(model(), {400, DT, 3, 2}).run(100.0, contract, max_time(10, 0.5));
    for (std::size_t i = 0; i < r.pnl.size(); ++i) {
        ASSERT_EQ(r.reasons[i], ExitReason::MAX_TIME);
        ASSERT_EQ((*r.exit_steps)[i], 7);
        // The time left after seven steps is 45/365 − 7/252 = 0.0955 years.
        const double V = bs(contract, (*r.S_exit)[i], 45 / 365.0 - 7 * DT);
        ASSERT_NEAR(r.pnl[i], (1.0 - V) * 100, 1e-9);
    }
}

TEST(MonteCarloEngine, PremiumDefaultsToTheModelPriceAtTheStart) {
    StrategyConfig s;
    // The contract's volatility of 0.25 differs on purpose from the model's 0.3: the premium must
    // be priced with the contract's.
    const OptionContract contract = put(95, 45, 0.25);
    const Results r = MonteCarloEngine(model(), {10, DT, 1, 1}).run(100.0, contract, s);
    EXPECT_NEAR(*r.premium_fill, bs(contract, 100.0, 45 / 365.0), 1e-14);
    EXPECT_EQ(r.T_days, 45.0);
    EXPECT_EQ(r.K, 95.0);
    EXPECT_EQ(r.option_type, "put");
    s.premium_fill = 0.7;
    // A premium that is given comes back unchanged and is not replaced by the model price.
    EXPECT_EQ(MonteCarloEngine(model(), {10, DT, 1, 1}).run(100.0, contract, s).premium_fill, 0.7);
}

TEST(MonteCarloEngine, SameSeedSameResultsOnAnyNumberOfThreads) {
    // Blocks go to whichever thread is free, in any order; every figure must come out the same.
    // The path counts give more blocks than threads and a partial last block, and the rules close
    // paths in the middle of blocks at different steps.
    struct Case {
        const char* what;
        int n_paths;
        OptionContract contract;
        StrategyConfig strategy;
    };
    const Case cases[] = {
        {"page rules, 60 days", 4300, put(95, 60), page_rules(1.4)},
        {"hold to expiry, 45 days", 4100, put(100, 45), StrategyConfig{}},
        {"max time inside the grid", 4700, put(95, 45), max_time(10, 0.2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = [&](int workers, std::uint64_t seed) {
            return MonteCarloEngine(model(), {c.n_paths, DT, seed, workers}).run(100.0, c.contract, c.strategy);
        };
        const Results one = run(1, 42);
        ASSERT_EQ(one.pnl.size(), static_cast<std::size_t>(c.n_paths));
        // The whole result is compared, not just the P&L. The second run on one thread shows that
        // repeating a run changes nothing either.
        for (int workers : {2, 8, 1}) EXPECT_EQ(one, run(workers, 42)) << workers << " threads";
        // Another seed must give other figures, or the equality above would say nothing about the
        // seed.
        EXPECT_NE(one.pnl, run(2, 43).pnl);
    }
}

TEST(MonteCarloEngine, EmptyRunsAndInvalidTerms) {
    // Zero paths are a valid run: the vectors stay empty, but the step count is still worked out
    // from the term.
    const Results empty = MonteCarloEngine(model(), {0, DT, 1, 0}).run(100.0, put(95, 45), StrategyConfig{});
    EXPECT_TRUE(empty.pnl.empty());
    EXPECT_TRUE(empty.reasons.empty());
    EXPECT_EQ(empty.n_steps, 31);
    const MonteCarloEngine engine(model(), {10, DT, 1, 0});
    // A term of zero or less is refused with an exception, although the step count alone would be
    // lifted to 1.
    EXPECT_THROW(engine.run(100.0, put(95, 0), StrategyConfig{}), std::invalid_argument);
    EXPECT_THROW(engine.run(100.0, put(95, -3), StrategyConfig{}), std::invalid_argument);
    // The number of steps is the term divided by the step length, so a length of zero has no
    // meaningful grid.
    EXPECT_THROW(MonteCarloEngine(model(), {10, 0.0, 1, 0}).run(100.0, put(95, 45), StrategyConfig{}),
                 std::invalid_argument);
}
