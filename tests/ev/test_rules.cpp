// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <vector>

#include "option_ev/rules.h"

using namespace velmora::ev;

namespace {

// Tests when the exit rules close an option position and at which value. Each policy is asked step
// by step with an option value V. Stop is tried first, then buyback, then holding time, and the
// first that applies names the exit. Later tests go through prepare(), which fixes the premium and
// step count once and must give the same answers as direct checks. PATH serves the direct checks
// as the spot path, with the step as index: 0 is the start, and 7 is the last valid step.
const std::vector<double> PATH = {100, 101, 102, 103, 104, 105, 106, 107};

// With the default premium of 1.0 a multiple reads as a price, so a multiple of 2.5 means 2.5. The
// spot in an expected event is 100 + step, for example 103.0 at step 3.
std::optional<ExitEvent> check(const ExitPolicy& p, int step, double V, double premium = 1.0,
                               std::optional<int> n_steps = std::nullopt) {
    return p.check(step, PATH, V, premium, n_steps);
}

}  // namespace

// The whole list is compared, so a reason added, dropped or moved in EXIT_REASONS fails here until
// the expected texts follow.
TEST(ExitRules, ReasonTextsInTheirOrder) {
    std::vector<std::string_view> texts;
    for (ExitReason r : EXIT_REASONS) texts.push_back(to_string(r));
    EXPECT_EQ(texts, (std::vector<std::string_view>{"stop", "buyback", "max_time", "expiry"}));
    EXPECT_EQ(to_string(ExitMode::HOLD_TO_EXPIRY), "hold_to_expiry");
    EXPECT_EQ(to_string(ExitMode::MAX_HOLDING_TIME), "max_holding_time");
}

TEST(ExitRules, StopFiresAtItsThresholdAndFillsThere) {
    struct Case {
        const char* what;
        StopLossSpec spec;
        double V;
        std::optional<double> exit_value;  // absent: no exit
    };
    // The spec holds the absolute level first and the multiple second. With {4.0, 2.5} the
    // absolute 4.0 counts, so V = 2.5 does not exit although the multiple alone would. The
    // comparison includes equality, and an absolute 0.0 counts as set, which a plain truth test on
    // the number would miss.
    const Case cases[] = {
        {"multiple 2.5 below", {std::nullopt, 2.5}, 2.49, std::nullopt},
        {"multiple 2.5 at", {std::nullopt, 2.5}, 2.5, 2.5},
        {"jump above fills at the threshold", {5.0, std::nullopt}, 7.3, 5.0},
        {"absolute wins over multiple", {4.0, 2.5}, 2.5, std::nullopt},
        {"absolute wins over multiple, at 4", {4.0, 2.5}, 4.0, 4.0},
        {"absolute 0 is a real threshold", {0.0, std::nullopt}, 0.0, 0.0},
        {"no level at all", {std::nullopt, std::nullopt}, 1e9, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto e = check(ExitPolicy(c.spec), 3, c.V);
        // ASSERT ends the test on a mismatch, so the dereferences of e and exit_value below cannot
        // meet an empty optional.
        ASSERT_EQ(e.has_value(), c.exit_value.has_value());
        if (e) {
            EXPECT_EQ(*e, (ExitEvent{ExitReason::STOP, 3, 103.0, *c.exit_value}));
        }
    }
}

TEST(ExitRules, StopBeatsBuybackAndBuybackBeatsMaxTime) {
    // At step 2 with V = 0.3 all three rules apply: 0.3 >= 0.2, 0.3 <= 0.5 and 2 >= 1. Only their
    // order decides the reason.
    const ExitPolicy all(StopLossSpec{0.2, std::nullopt}, BuybackSpec{0.5, std::nullopt},
                         ExitMode::MAX_HOLDING_TIME, 1);
    EXPECT_EQ(check(all, 2, 0.3)->reason, ExitReason::STOP);  // 0.3 is above the stop and below the take-profit
    const ExitPolicy no_stop(std::nullopt, BuybackSpec{0.5, std::nullopt}, ExitMode::MAX_HOLDING_TIME, 1);
    // Buyback and holding time close at V itself (0.3, then 0.8), whereas a stop fills at its
    // threshold. At 0.8 the buyback level of 0.5 is not reached, which leaves the holding time.
    EXPECT_EQ(*check(no_stop, 2, 0.3), (ExitEvent{ExitReason::BUYBACK, 2, 102.0, 0.3}));
    EXPECT_EQ(*check(no_stop, 2, 0.8), (ExitEvent{ExitReason::MAX_TIME, 2, 102.0, 0.8}));
}

TEST(ExitRules, BuybackWindowRoundsHalfToEven) {
    struct Case {
        std::optional<double> window;
        std::optional<int> n_steps;
        int last_step;
    };
    // The last step is window times steps, with ties going to the even number: 0.25 x 6 = 1.5
    // gives 2, but 0.25 x 10 = 2.5 also gives 2. Without a window, or with an absent or zero step
    // count, the result is INT_MAX, meaning no limit.
    const Case cases[] = {
        {0.25, 2, 0}, {0.25, 6, 2}, {0.5, 5, 2}, {0.5, 3, 2}, {0.25, 10, 2}, {0.3, 10, 3},
        {std::nullopt, 6, INT_MAX}, {0.25, std::nullopt, INT_MAX}, {0.25, 0, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.value_or(-1) << " x " << c.n_steps.value_or(-1));
        EXPECT_EQ(buyback_window_last_step(c.window, c.n_steps), c.last_step);
        // The rule itself: fires at the last window step, never after it.
        const ExitPolicy p(std::nullopt, BuybackSpec{0.5, c.window});
        // V = 0.4 is below the level of 0.5 at every step, so the window alone decides. For 0.25 x
        // 2 the last step is 0, and the buyback fires at none of the steps.
        for (int step = 1; step <= 7; ++step)
            EXPECT_EQ(check(p, step, 0.4, 1.0, c.n_steps).has_value(), step <= c.last_step) << step;
    }
}

TEST(ExitRules, BuybackNeedsItsMultipleAndAPriceAtOrBelowIt) {
    EXPECT_FALSE(check(ExitPolicy(std::nullopt, BuybackSpec{std::nullopt, 0.5}), 1, 0.0));
    // With premium 1.2 the level is 0.5 x 1.2 = 0.6. Halving a double is exact, so testing V = 0.6
    // for equality does not hang on rounding.
    const ExitPolicy p(std::nullopt, BuybackSpec{0.5, std::nullopt});
    EXPECT_TRUE(check(p, 1, 0.6, 1.2));
    EXPECT_FALSE(check(p, 1, 0.61, 1.2));
}

TEST(ExitRules, MaxHoldingTimeOnlyInItsMode) {
    // A holding time of 0 closes at step 1, the first step checked here.
    const ExitPolicy zero(std::nullopt, std::nullopt, ExitMode::MAX_HOLDING_TIME, 0);
    EXPECT_EQ(*check(zero, 1, 2.0), (ExitEvent{ExitReason::MAX_TIME, 1, 101.0, 2.0}));
    const ExitPolicy zero_with_stop(StopLossSpec{1.0, std::nullopt}, std::nullopt, ExitMode::MAX_HOLDING_TIME, 0);
    EXPECT_EQ(check(zero_with_stop, 1, 2.0)->reason, ExitReason::STOP);

    const ExitPolicy four(std::nullopt, std::nullopt, ExitMode::MAX_HOLDING_TIME, 4);
    EXPECT_FALSE(check(four, 3, 1.0));
    EXPECT_EQ(check(four, 4, 1.0)->reason, ExitReason::MAX_TIME);
    // The same limit of 0 has no effect in hold mode, and the holding mode without a limit does
    // not fire either.
    EXPECT_FALSE(check(ExitPolicy(std::nullopt, std::nullopt, ExitMode::HOLD_TO_EXPIRY, 0), 5, 1.0));
    EXPECT_FALSE(check(ExitPolicy(std::nullopt, std::nullopt, ExitMode::MAX_HOLDING_TIME, std::nullopt), 5, 1.0));
    EXPECT_FALSE(check(ExitPolicy(), 5, 1e9));
}

// The answer is the highest scanned step at which a rule could still close the position, or 0 if
// there is none. A holding time caps the others: a stop alone needs all 30 steps, but together
// with a holding time of 12 nothing is open after step 12.
TEST(ExitRules, LastDecidingStepBoundsTheStepsWorthPricing) {
    struct Case {
        const char* what;
        ExitPolicy policy;
        int last;
    };
    // Fewer than the 40 steps given to prepare(), and the two must not be mixed up: the 25 %
    // window counts from 40 and ends at step 10, where 30 would give 7.5, rounded to 8.
    const int scanned = 30;  // steps with time left
    const Case cases[] = {
        {"no rule", ExitPolicy(), 0},
        {"stop", ExitPolicy(StopLossSpec{std::nullopt, 2.0}), 30},
        {"stop without a level", ExitPolicy(StopLossSpec{}), 0},
        {"buyback in the first 25 % of 40 steps", ExitPolicy(std::nullopt, BuybackSpec{0.5, 0.25}), 10},
        {"buyback without window", ExitPolicy(std::nullopt, BuybackSpec{0.5, std::nullopt}), 30},
        {"max time 12", ExitPolicy(std::nullopt, std::nullopt, ExitMode::MAX_HOLDING_TIME, 12), 12},
        {"max time 0 closes at step 1", ExitPolicy(std::nullopt, std::nullopt, ExitMode::MAX_HOLDING_TIME, 0), 1},
        {"max time after the scan", ExitPolicy(std::nullopt, std::nullopt, ExitMode::MAX_HOLDING_TIME, 31), 0},
        {"stop and max time 12",
         ExitPolicy(StopLossSpec{1.0, std::nullopt}, std::nullopt, ExitMode::MAX_HOLDING_TIME, 12), 12},
        {"hold mode ignores max time", ExitPolicy(std::nullopt, std::nullopt, ExitMode::HOLD_TO_EXPIRY, 12), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.policy.prepare(1.0, 40).last_deciding_step(scanned), c.last) << c.what;
}

TEST(ExitRules, StepOutsideThePathIsRefused) {
    // PATH has eight entries, so 8 is the first index past its end. V = 2.0 is over the stop at
    // 1.0, so an exit event would need the spot of that step.
    EXPECT_THROW(check(ExitPolicy(StopLossSpec{1.0, std::nullopt}), 8, 2.0), std::out_of_range);
}

TEST(ExitRules, StepLimitsScreenExactlyWhatTheRulesFire) {
    // The engine screens a whole step's values against the limits and asks check() only where
    // the screen fires, so the two must agree on every value, including not-a-number values and
    // thresholds, at, before and after the buyback window and the holding time.
    struct Case {
        const char* what;
        ExitPolicy policy;
        double premium;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"stop and buyback", ExitPolicy(StopLossSpec{std::nullopt, 2.5}, BuybackSpec{0.5, 0.5}), 1.0},
        {"stop only", ExitPolicy(StopLossSpec{3.0, std::nullopt}), 1.0},
        {"buyback without a window", ExitPolicy(std::nullopt, BuybackSpec{0.5, std::nullopt}), 1.0},
        {"holding time", ExitPolicy(std::nullopt, std::nullopt, ExitMode::MAX_HOLDING_TIME, 3), 1.0},
        {"all rules", ExitPolicy(StopLossSpec{std::nullopt, 2.0}, BuybackSpec{0.3, 0.25}, ExitMode::MAX_HOLDING_TIME, 5),
         1.0},
        {"premium not a number", ExitPolicy(StopLossSpec{std::nullopt, 2.5}, BuybackSpec{0.5, 0.5}), nan},
        {"stop at zero", ExitPolicy(StopLossSpec{0.0, std::nullopt}), 1.0},
        {"no rules", ExitPolicy(), 1.0},
    };
    // The values sit on and right beside the thresholds: 0.5 and 0.5000001 for the buyback,
    // 2.4999999 and 2.5 for the stop.
    const double values[] = {-1.0, 0.0, 0.3, 0.5, 0.5000001, 1.0, 2.0, 2.4999999, 2.5, 3.0, 7.0, inf, -inf, nan};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Seven steps put the window ends inside the loop: 0.5 x 7 = 3.5 rounds to 4, and 0.25 x 7
        // = 1.75 rounds to 2.
        const auto prepared = c.policy.prepare(c.premium, 7);
        for (int step = 1; step <= 7; ++step) {
            const auto limits = prepared.limits_at(step);
            for (double V : values) {
                // Comparisons with NaN are false, so a NaN value or limit fires nothing here
                // except through time_up. An infinite limit could not stand for a missing stop,
                // because V = inf would satisfy inf >= inf while check() reports no exit.
                const bool screened = limits.time_up || V >= limits.stop_at || V <= limits.buyback_at;
                EXPECT_EQ(screened, prepared.check(step, 100.0, V).has_value()) << "step " << step << ", V " << V;
            }
        }
    }
}
