// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

#include "core/model/models.h"
#include "option_ev/ev_run.h"

using namespace velmora;
using namespace velmora::ev;

namespace {

// Checks how an option record and the page's EV parameters turn into a simulation, and what comes
// back from running it. The setup tests stop at prepare_ev_run and compare the contract, strategy
// and model numbers it fills in; the others go through run_expected_value and look at the error
// text, the P&L list and the summary. All of them build on one sample option dated from a fixed
// day, so the days to expiry do not depend on the clock. A run that fails or is stopped must hand
// back neither P&L nor summary.
const Date TODAY{std::chrono::year{2025}, std::chrono::month{3}, std::chrono::day{3}};

// A put 5 below the spot price. Zero or negative days_left puts the expiry on or before TODAY,
// which the expiry test relies on.
Option option(int days_left = 45) {
    Option o;
    o.ticker = "KO";
    o.strike = 95.0;
    o.expiry = add_days(TODAY, days_left);
    o.option_type = "put";
    o.premium = 1.2;
    o.spot_price = 100.0;
    o.implied_volatility = 0.3;
    return o;
}

// EXPECT_TRUE does not end the test, so a refused setup is reported with its error text and the
// caller goes on with an empty EvRunSetup instead of dereferencing an empty optional.
EvRunSetup setup(const Option& o, const EvParams& p) {
    std::string error;
    auto s = prepare_ev_run(o, p, TODAY, 42, &error);
    EXPECT_TRUE(s) << error;
    return s.value_or(EvRunSetup{});
}

}  // namespace

// The option supplies spot, strike, premium and volatility; the parameters supply the rest. The
// whole strategy is compared at once, so a field set by mistake fails too.
TEST(EvRun, PageDefaultsBecomeTheEngineConfiguration) {
    const EvRunSetup s = setup(option(), default_ev_params());
    EXPECT_EQ(s.S0, 100.0);
    EXPECT_EQ(s.contract, (OptionContract{"put", 95.0, 45.0, 0.05, 0.3}));
    StrategyConfig expected;
    expected.premium_fill = 1.2;
    expected.stop_enabled = true;
    expected.stop_spec = StopLossSpec{std::nullopt, 2.5};
    expected.buyback_enabled = true;
    expected.buyback_spec = BuybackSpec{0.5, 0.25};
    expected.fees_per_contract = 2.0;
    expected.slippage_normal = 0.01;
    expected.slippage_stress = 0.03;
    EXPECT_EQ(s.strategy, expected);
    EXPECT_EQ(s.mu, 0.0);
    EXPECT_EQ(s.sigma, 0.3);
    EXPECT_EQ(s.nu, 7);
    EXPECT_EQ(s.simulation, (SimulationConfig{10000, 1.0 / 252, 42, 0}));
}

TEST(EvRun, ParametersAreConvertedFromPercent) {
    EvParams p = default_ev_params();
    p.exit_mode_max_time = true;
    p.t_max_days = 12;
    p.stop_type_absolute = true;
    p.stop_absolute = 3.5;
    p.tp_multiple = 40;
    p.tp_window_pct = 30;
    p.slippage_normal = 0.5;
    p.slippage_stress = 10.0;
    p.drift_pct = -12.5;
    p.nu = 12;
    p.n_paths = 2000;
    const EvRunSetup s = setup(option(), p);
    EXPECT_EQ(s.strategy.exit_mode, ExitMode::MAX_HOLDING_TIME);
    EXPECT_EQ(s.strategy.t_max_days, 12.0);
    EXPECT_EQ(s.strategy.stop_spec, (StopLossSpec{3.5, std::nullopt}));
    EXPECT_EQ(s.strategy.buyback_spec, (BuybackSpec{0.4, 0.3}));
    EXPECT_DOUBLE_EQ(s.strategy.slippage_normal, 0.005);
    EXPECT_DOUBLE_EQ(s.strategy.slippage_stress, 0.1);
    EXPECT_DOUBLE_EQ(s.mu, -0.125);
    EXPECT_EQ(s.nu, 12);
    EXPECT_EQ(s.simulation.n_paths, 2000);

    // The stop and buyback numbers are still in p; with the switches off they must not reach the
    // strategy as specs.
    p.stop_enabled = false;
    p.buyback_enabled = false;
    const EvRunSetup off = setup(option(), p);
    EXPECT_FALSE(off.strategy.stop_enabled);
    EXPECT_FALSE(off.strategy.stop_spec);
    EXPECT_FALSE(off.strategy.buyback_spec);
}

// An EvParams with nothing filled in differs from the page defaults: fees are 0 rather than 2, and
// the stop is off.
TEST(EvRun, MissingKeysTakeTheirDefaults) {
    EvParams p;
    p.buyback_enabled = true;
    const EvRunSetup s = setup(option(), p);
    EXPECT_EQ(s.strategy.buyback_spec, (BuybackSpec{0.5, 0.25}));
    EXPECT_EQ(s.strategy.fees_per_contract, 0.0);
    EXPECT_DOUBLE_EQ(s.strategy.slippage_normal, 0.01);
    EXPECT_DOUBLE_EQ(s.strategy.slippage_stress, 0.03);
    EXPECT_EQ(s.mu, 0.0);
    EXPECT_EQ(s.nu, 7);
    EXPECT_FALSE(s.strategy.stop_enabled);
    EXPECT_EQ(s.strategy.exit_mode, ExitMode::HOLD_TO_EXPIRY);
}

// An absent, zero, NaN or negative figure counts as unusable; only the last case keeps its own
// values.
TEST(EvRun, StartPriceAndVolatilityFallBack) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::optional<double> spot, iv;
        double S0, sigma;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 100.0, 0.22}, {0.0, 0.0, 100.0, 0.22}, {NaN, NaN, 100.0, 0.22},
        {-5.0, -0.1, 100.0, 0.22},                 {103.0, 0.41, 103.0, 0.41},
    };
    for (const Case& c : cases) {
        Option o = option();
        o.strike = 90.0;
        o.spot_price = c.spot;
        o.implied_volatility = c.iv;
        o.option_type = "call";  // simulated as a put whatever the record says
        const EvRunSetup s = setup(o, default_ev_params());
        EXPECT_DOUBLE_EQ(s.S0, c.S0);
        EXPECT_EQ(s.sigma, c.sigma);
        // One volatility serves both the simulated paths and the option pricing, so the fallback
        // has to reach both.
        EXPECT_EQ(s.contract.iv, c.sigma);
        EXPECT_EQ(s.contract.type, "put");
    }
}

// Expiring today already counts as expired; one day left is the shortest term that runs.
TEST(EvRun, ExpiredOptionsAreRefused) {
    for (int days : {0, -1, -400}) {
        const EvOutcome out = run_expected_value(option(days), default_ev_params(), TODAY);
        EXPECT_FALSE(out.ok());
        EXPECT_EQ(out.error, "Option has already expired.");
        EXPECT_TRUE(out.summary.empty());
    }
    EXPECT_TRUE(run_expected_value(option(1), default_ev_params(), TODAY).ok());
}

// A Student t distribution has finite variance only above 2 degrees of freedom, so exactly 2 is
// refused.
TEST(EvRun, ModelFailuresComeBackAsText) {
    EvParams p = default_ev_params();
    p.nu = 2;
    const EvOutcome out = run_expected_value(option(), p, TODAY);
    EXPECT_EQ(out.error, "nu must be > 2 for finite variance");
    EXPECT_TRUE(out.pnl.empty());
}

TEST(EvRun, FiguresThatAreNotFiniteFailTheRun) {
    Option huge = option();
    huge.strike = 1e306;  // P&L per contract = premium × 100 overflows
    huge.premium = 1e305;
    const EvOutcome out = run_expected_value(huge, default_ev_params(), TODAY);
    EXPECT_EQ(out.error, "The simulation gave no finite value for ev_mean.");
    EXPECT_TRUE(out.summary.empty());
    EXPECT_TRUE(out.pnl.empty());
}

// The comparison is exact, without tolerance, so the thread count may not change even the last bit
// of a figure.
TEST(EvRun, SameInputsSameFiguresOnAnyThreadCount) {
    EvParams p = default_ev_params();
    p.n_paths = 3000;
    const EvOutcome a = run_expected_value(option(), p, TODAY, 42, 1);
    const EvOutcome b = run_expected_value(option(), p, TODAY, 42, 2);
    ASSERT_TRUE(a.ok()) << a.error;
    ASSERT_EQ(a.pnl.size(), 3000u);
    EXPECT_EQ(a.pnl, b.pnl);
    ASSERT_EQ(a.summary.size(), 21u);
    for (std::size_t i = 0; i < a.summary.size(); ++i) EXPECT_EQ(a.summary[i].value, b.summary[i].value) << a.summary[i].key;
}

// With no stop, no buyback and no holding limit, the last of the four shares, expiry, takes every
// path.
TEST(EvRun, WithoutRulesEveryPathExpires) {
    EvParams p = default_ev_params();
    p.stop_enabled = false;
    p.buyback_enabled = false;
    p.n_paths = 2000;
    const EvOutcome out = run_expected_value(option(), p, TODAY);
    ASSERT_TRUE(out.ok()) << out.error;
    EXPECT_EQ(std::get<PerReason>(*find_summary_value(out.summary, "prob_by_reason")), (PerReason{{0, 0, 0, 1}}));
}

TEST(EvRun, StopFlagEndsTheRunWithoutFigures) {
    EvParams p = default_ev_params();
    p.n_paths = 3000;
    const EvOutcome plain = run_expected_value(option(), p, TODAY, 42, 2);
    ASSERT_TRUE(plain.ok()) << plain.error;

    struct Case {
        const char* name;
        bool stop;
        int workers;
    };
    const Case cases[] = {{"flag clear, 1 thread", false, 1}, {"flag clear, 2 threads", false, 2},
                          {"flag set, 1 thread", true, 1},    {"flag set, 2 threads", true, 2}};
    // The flag is set before the run starts, so the result does not depend on timing. A clear flag
    // must leave the P&L identical to a run given no flag.
    for (const Case& c : cases) {
        const std::atomic<bool> stop{c.stop};
        const EvOutcome out = run_expected_value(option(), p, TODAY, 42, c.workers, &stop);
        EXPECT_EQ(out.stopped, c.stop) << c.name;
        EXPECT_EQ(out.ok(), !c.stop) << c.name;
        if (c.stop) {
            EXPECT_TRUE(out.pnl.empty()) << c.name;
            EXPECT_TRUE(out.summary.empty()) << c.name;
        } else {
            EXPECT_EQ(out.pnl, plain.pnl) << c.name;
        }
    }
}
